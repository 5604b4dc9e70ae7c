// The printed form of one stock document: its lines, the company's other settings
// and the header's facts as detail lines.
import type { TFunction } from 'i18next';
import { formatMoney, formatQuantity } from '../../shell/formats';
import { companyDetails } from '../print/companyDetails';
import type { PrintTable } from '../print/PrintActions';
import { printColumnKinds } from '../print/printDocument';
import { textOf, type OpenDocument } from './document';
import { shownNotes, shownReason } from './engineTexts';

const sheetColumns = ['sku', 'name', 'warehouse', 'unit', 'quantity', 'unit_cost'];

const headerFacts = ['kind', 'reason', 'date', 'warehouse', 'destination', 'supplier', 'client', 'external_reference', 'operator', 'notes'];
/** How a fact's stored value reads on paper, where it is not the value itself. */
const shownFacts: Record<string, (value: string, t: TFunction) => string> = {
  kind: (value, t) => t(value, { defaultValue: value }),
  reason: shownReason,
  notes: shownNotes,
};

const fileStems: Record<string, string> = { entry: 'Entree', exit: 'Sortie', transfer: 'Transfert', adjustment: 'Ajustement' };

export function documentSheet({ header, lines, company }: OpenDocument, t: TFunction, language: string): PrintTable {
  const kind = textOf(header.kind);
  const reference = textOf(header.reference);
  const facts = headerFacts
    .filter((key) => textOf(header[key]) !== '')
    .map((key) => {
      const value = textOf(header[key]);
      return `${t(key)}: ${shownFacts[key]?.(value, t) ?? value}`;
    });
  return {
    title: `${t(kind, { defaultValue: kind })} · ${reference}`,
    headers: sheetColumns.map((column) => t(column)),
    columnKinds: printColumnKinds(sheetColumns),
    rows: lines.map((line) => [
      textOf(line.sku),
      textOf(line.name),
      textOf(line.warehouse),
      textOf(line.unit),
      formatQuantity(line.quantity as number, language),
      line.unit_cost === null || line.unit_cost === undefined ? '' : formatMoney(line.unit_cost as number, language),
    ]),
    details: [...companyDetails(company, t), ...facts],
    fileName: `${fileStems[kind] ?? 'Document'}_${reference}.pdf`,
  };
}
