export type DetailEntity = 'products' | 'warehouses';

export type FieldFormat = 'money' | 'quantity' | 'identifier' | 'text';

/** The record fields of the detail panel, in order, with how each is shown. */
export const detailFields: Record<DetailEntity, [string, FieldFormat][]> = {
  products: [
    ['sku', 'identifier'],
    ['barcode', 'identifier'],
    ['category', 'text'],
    ['unit', 'text'],
    ['purchase_price', 'money'],
    ['sale_price', 'money'],
    ['minimum_stock', 'quantity'],
    ['reorder_threshold', 'quantity'],
    ['notes', 'text'],
  ],
  warehouses: [
    ['code', 'identifier'],
    ['address', 'text'],
    ['notes', 'text'],
  ],
};

export const DETAIL_PAGE_SIZE = 100;
export const detailStockColumns = ['sku', 'name', 'warehouse', 'quantity', 'minimum_stock', 'reorder_threshold', 'alert'];
export const detailMovementColumns = ['date', 'reference', 'product', 'warehouse', 'quantity', 'after_quantity'];
