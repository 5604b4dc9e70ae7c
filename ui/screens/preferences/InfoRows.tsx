import type { ReactNode } from 'react';

/** Label and value pairs; values are fixed technical texts, kept left to right. */
export function InfoRows({ rows }: { rows: Array<[label: ReactNode, value: string]> }) {
  return (
    <dl className="info-rows">
      {rows.map(([label, value]) => (
        <div className="info-row" key={value}>
          <dt>{label}</dt>
          <dd>
            <bdi dir="ltr">{value}</bdi>
          </dd>
        </div>
      ))}
    </dl>
  );
}
