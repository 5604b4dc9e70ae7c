import { parseScaled } from '../../shell/formats';
import { showsClient, showsSupplier, type LineDraft, type OperationHeader, type OperationKind } from './model';

export interface DocumentLine {
  product_id: string;
  quantity: number;
  unit_cost: number | null;
}

export interface StockDocument {
  kind: OperationKind;
  date: string;
  reference: string;
  external_reference: string;
  request_id: string;
  warehouse_id: string;
  reason: string;
  notes: string;
  destination_id: string | null;
  supplier_id: string | null;
  client_id: string | null;
  lines: DocumentLine[];
}

function invalid(): Error {
  return new Error('INVALID_INPUT');
}

/** A chosen party only when its field is shown; a hidden field's value is never sent. */
function party(shown: boolean, value: string): string | null {
  return shown && value !== '' ? value : null;
}

/**
 * The document posted by the form. Throws INVALID_INPUT for an unreadable number,
 * a quantity of 0 or a product on two lines: nothing is sent then.
 */
export function buildDocument(kind: OperationKind, header: OperationHeader, lines: LineDraft[], requestId: string): StockDocument {
  const documentLines = lines.map((line) => ({
    product_id: line.product_id,
    quantity: parseScaled(line.quantity, 3, kind === 'adjustment'),
    unit_cost: line.unit_cost.trim() === '' ? null : parseScaled(line.unit_cost, 2),
  }));
  if (documentLines.some((line) => line.quantity === 0)) throw invalid();
  if (new Set(documentLines.map((line) => line.product_id)).size !== documentLines.length) throw invalid();
  return {
    kind,
    date: header.date,
    // Always empty: the back end numbers the document.
    reference: '',
    external_reference: header.reference,
    request_id: requestId,
    warehouse_id: header.warehouse_id,
    reason: header.reason,
    notes: header.notes,
    destination_id: kind === 'transfer' ? header.destination_id : null,
    supplier_id: party(showsSupplier(kind, header.reason), header.supplier_id),
    client_id: party(showsClient(kind, header.reason), header.client_id),
    lines: documentLines,
  };
}
