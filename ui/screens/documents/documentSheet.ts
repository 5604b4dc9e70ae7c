// The printed form of one stock document: its lines, the company's other settings
// and the header's facts as detail lines.
import type { TFunction } from 'i18next';
import { formatMoney, formatQuantity } from '../../shell/formats';
import { companyDetails } from '../print/companyDetails';
import type { PrintTable } from '../print/PrintActions';
import { printColumnKinds } from '../print/printDocument';
import { textOf, type OpenDocument } from './document';
import { reversedReference, shownNotes, shownReason } from './engineTexts';

const sheetColumns = ['sku', 'name', 'warehouse', 'unit', 'quantity', 'unit_cost'];

const headerFacts = ['kind', 'reason', 'date', 'warehouse', 'destination', 'supplier', 'client', 'external_reference', 'operator', 'notes'];
/** How a fact's stored value reads on paper, where it is not the value itself. */
const shownFacts: Record<string, (value: string, opened: OpenDocument, t: TFunction) => string> = {
  kind: (value, _opened, t) => t(value, { defaultValue: value }),
  reason: (value, opened, t) => shownReason(value, textOf(opened.header.kind), t),
  notes: (value, opened, t) => shownNotes(value, reversedReference(opened), t),
};

const fileStems: Record<string, string> = { entry: 'Entree', exit: 'Sortie', transfer: 'Transfert', adjustment: 'Ajustement' };

export function documentSheet(opened: OpenDocument, t: TFunction, language: string): PrintTable {
  const { header, lines, company } = opened;
  const kind = textOf(header.kind);
  const reference = textOf(header.reference);
  const facts = headerFacts
    .filter((key) => textOf(header[key]) !== '')
    .map((key) => {
      const value = textOf(header[key]);
      return `${t(key)}: ${shownFacts[key]?.(value, opened, t) ?? value}`;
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
