/** The kinds that have a list of their own inside their operation page. */
export type DocumentKind = 'entry' | 'exit' | 'transfer' | 'adjustment';

export const PAGE_SIZE = 50;
/** Rows asked per request when one kind is filtered here from all documents. */
export const KIND_BATCH = 100;

export function listColumns(kind: DocumentKind | undefined): string[] {
  switch (kind) {
    case 'transfer':
      return ['reference', 'date', 'warehouse', 'destination', 'reason', 'status'];
    case 'entry':
      return ['reference', 'date', 'warehouse', 'supplier', 'reason', 'status'];
    case 'exit':
      return ['reference', 'date', 'warehouse', 'client', 'reason', 'status'];
    case 'adjustment':
      return ['reference', 'date', 'warehouse', 'reason', 'status'];
    default:
      return ['reference', 'date', 'kind', 'warehouse', 'status'];
  }
}

/** Headings that differ from a column's usual one. */
export const transferHeadings: Record<string, string> = { warehouse: 'polish.source', destination: 'polish.destination' };

/** Name columns of a one-kind list: the list of names and the document's key into it. */
export const nameColumns: Record<string, { list: NameList; key: string }> = {
  destination: { list: 'warehouses', key: 'destination_id' },
  supplier: { list: 'suppliers', key: 'supplier_id' },
  client: { list: 'clients', key: 'client_id' },
};

export type NameList = 'warehouses' | 'suppliers' | 'clients';
export const nameLists: NameList[] = ['warehouses', 'suppliers', 'clients'];

export const lineColumns = ['sku', 'name', 'warehouse', 'unit', 'quantity', 'before_quantity', 'after_quantity', 'unit_cost'];
