import type { ReactNode } from 'react';

export function FilterGroup({ label, children }: { label: ReactNode; children: ReactNode }) {
  return (
    <fieldset className="analysis-filter-group">
      <legend>{label}</legend>
      <div className="filter-bar analysis-filter-grid">{children}</div>
    </fieldset>
  );
}
