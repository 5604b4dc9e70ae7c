import { useEffect, useState } from 'react';
import type { Row } from '../../shell/components/cells';
import { useSession } from '../../shell/SessionContext';
import { nameLists, type DocumentKind, type NameList } from './columns';

export type NameTables = Record<NameList, Row[]>;

const none = (): NameTables => ({ warehouses: [], suppliers: [], clients: [] });

/** The warehouse, supplier and client names a one-kind list shows, loaded once per kind. */
export function useNameLists(kind: DocumentKind | undefined): NameTables {
  const { call, can, fail } = useSession();
  const [tables, setTables] = useState<NameTables>(none);
  useEffect(() => {
    if (!kind) return;
    let current = true;
    for (const list of nameLists) {
      // Without the right to see a list its names stay unknown, shown as "—".
      if (!can(`${list}.view`)) continue;
      call<Row[]>('catalog.list', { entity: list }).then(
        (rows) => current && setTables((previous) => ({ ...previous, [list]: rows })),
        (reason) => current && fail(reason),
      );
    }
    return () => {
      current = false;
    };
  }, [call, can, fail, kind]);
  return tables;
}

export function nameById(rows: Row[], id: unknown): string | undefined {
  if (id === null || id === undefined || id === '') return undefined;
  const found = rows.find((row) => row.id === id);
  return found ? String(found.name ?? '') || undefined : undefined;
}
