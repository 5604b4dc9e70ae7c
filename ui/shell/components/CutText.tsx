/**
 * A text cut with an ellipsis at its own end when the room is short, shown
 * whole as its tooltip. User text takes the direction of its first letters, so
 * a Latin name on an Arabic page keeps its beginning and reads as typed; codes
 * pass `dir="ltr"`.
 */
export function CutText({ text, dir = 'auto', className }: { text: string; dir?: 'auto' | 'ltr'; className?: string }) {
  return (
    <bdi dir={dir} className={className ? `truncate ${className}` : 'truncate'} title={text}>
      {text}
    </bdi>
  );
}
