import { useEffect, useState } from 'react';
import { useSession } from '../../shell/SessionContext';
import type { NamedRow, ProductRow } from './model';

export interface RecordLists {
  products: ProductRow[];
  warehouses: NamedRow[];
  suppliers: NamedRow[];
  clients: NamedRow[];
}

const EMPTY: RecordLists = { products: [], warehouses: [], suppliers: [], clients: [] };
const LIST_LIMIT = 100;

/** The records the form offers; a list the user may not view stays empty. */
export function useRecordLists(): [RecordLists, (update: (lists: RecordLists) => RecordLists) => void] {
  const { call, can, fail } = useSession();
  const [lists, setLists] = useState<RecordLists>(EMPTY);

  useEffect(() => {
    let current = true;
    const load = <K extends keyof RecordLists>(key: K, permission: string, operation: string, args: Record<string, unknown>) => {
      if (!can(permission)) return;
      call<RecordLists[K]>(operation, args)
        .then((rows) => {
          if (current) setLists((previous) => ({ ...previous, [key]: rows }));
        })
        .catch((reason) => {
          if (current) fail(reason);
        });
    };
    load('products', 'products.view', 'products.search', { entity: 'products', limit: LIST_LIMIT });
    for (const entity of ['warehouses', 'suppliers', 'clients'] as const)
      load(entity, `${entity}.view`, 'catalog.list', { entity, limit: LIST_LIMIT });
    return () => {
      current = false;
    };
  }, [call, can, fail]);

  return [lists, setLists];
}
