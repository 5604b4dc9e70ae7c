import type { ReactNode } from 'react';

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
