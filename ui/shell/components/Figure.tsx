import type { CSSProperties, ReactNode } from 'react';

/**
 * A number, an amount or a signed quantity, kept left to right inside Arabic
 * text: without it "+1,5" would read "1,5+" and "5,00 MAD" would read "MAD 5,00".
 */
export function Figure({ children }: { children: ReactNode }) {
  return (
    <bdi dir="ltr" className="figure">
      {children}
    </bdi>
  );
}

// Widths in em of the widest common faces' bold digits and separators, rounded up.
const DIGIT_EMS = 0.7;
const SEPARATOR_EMS = 0.4;

/** About how wide a figure is, in em: enough for its digits in any of the interface's faces. */
function figureEms(figure: string): number {
  let ems = 0;
  for (const character of figure) ems += /\d/.test(character) ? DIGIT_EMS : SEPARATOR_EMS;
  return Math.round(ems * 100) / 100;
}

/**
 * An amount in a value tile: the figure and its currency, each never broken.
 * Short of room, the currency goes under the figure, and a tile that sets its
 * own width shrinks the type of a long figure to fit it (`--figure-ems`), so a
 * figure is never cut.
 */
export function Amount({ text }: { text: string }) {
  const cut = text.lastIndexOf(' ');
  if (cut < 0) return <Figure>{text}</Figure>;
  const figure = text.slice(0, cut);
  return (
    <bdi dir="ltr" className="amount" style={{ '--figure-ems': figureEms(figure) } as CSSProperties}>
      <span className="figure">{figure}</span> <span className="figure">{text.slice(cut + 1)}</span>
    </bdi>
  );
}
