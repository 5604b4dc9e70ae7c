import { Copy } from 'lucide-react';
import { useEffect, useRef, type ReactNode } from 'react';
import { Figure } from '../../shell/components/Figure';
import { useTranslation } from 'react-i18next';
import { labelSeparator } from '../../i18n';
import { BackButton, Button } from '../../shell/components/Button';
import { DataTable } from '../../shell/components/DataTable';
import { StatusBadge } from '../../shell/components/StatusBadge';
import { formatDate, formatQuantity, localeFor } from '../../shell/formats';
import { useSession } from '../../shell/SessionContext';
import { PrintActions } from '../print/PrintActions';
import { lineColumns } from './columns';
import { documentSheet } from './documentSheet';
import { documentFacts, reversible, textOf, type OpenDocument } from './document';
import { reversedReference, shownNotes, shownReason } from './engineTexts';

// A date or a reference is read whole: the line wraps around it, never inside it.
const oneLineFacts = new Set(['date', 'external_reference']);

export interface DocumentCardProps {
  document: OpenDocument;
  onClose(): void;
  onOpenRelated(id: string): void;
  onStartReversal(): void;
  /** The reversal form, shown under the card while it is open. */
  reversal?: ReactNode;
}

export function DocumentCard({ document: openDocument, onClose, onOpenRelated, onStartReversal, reversal }: DocumentCardProps) {
  const { t, i18n } = useTranslation();
  const { can, done, fail } = useSession();
  const { header, lines, related } = openDocument;
  const card = useRef<HTMLElement>(null);
  const reference = textOf(header.reference);
  const kind = textOf(header.kind);

  // Each document opened, a related one included, starts with the focus on the card.
  useEffect(() => {
    card.current?.querySelector<HTMLButtonElement>('button')?.focus();
  }, [header.id]);

  const facts = documentFacts(header).map(([labelKey, value]) => [
    labelKey,
    labelKey === 'date' ? formatDate(value, localeFor(i18n.language)) : labelKey === 'reason' ? shownReason(value, kind, t) : value,
  ]);
  const people: [string, string][] = [['operator', textOf(header.operator)]];
  if (textOf(header.notes)) people.push(['notes', shownNotes(textOf(header.notes), reversedReference(openDocument), t)]);
  const labelledLine = (entries: string[][]) => (
    <p className="document-facts">
      {entries.map(([labelKey, value], index) => (
        <span key={labelKey} className="document-fact">
          {index > 0 && ' · '}
          {t(labelKey)}
          {labelSeparator(i18n.language)}
          {value ? (
            <bdi
              dir={labelKey === 'external_reference' ? 'ltr' : 'auto'}
              className={oneLineFacts.has(labelKey) ? 'document-fact-code' : undefined}
              title={labelKey === 'external_reference' ? value : undefined}
            >
              {value}
            </bdi>
          ) : (
            '—'
          )}
        </span>
      ))}
    </p>
  );
  const copyReference = () => navigator.clipboard.writeText(reference).then(() => done('copied'), fail);

  return (
    <article ref={card} className="document-card" aria-label={reference}>
      <div className="document-card-top">
        <BackButton onClick={onClose}>{t('workflow.list.back')}</BackButton>
        <p className="form-help">{t(header.status === 'cancelled' ? 'documentCard.cancelledReadOnly' : 'polish.readOnly')}</p>
      </div>
      <h2 className="document-title">
        <bdi dir="ltr">{reference}</bdi>
        {` · ${t(kind, { defaultValue: kind })} · `}
        <StatusBadge value={textOf(header.status)} />
      </h2>
      {labelledLine(facts)}
      <div className="document-links">
        <Button variant="outline" icon={<Copy aria-hidden="true" size={16} />} onClick={copyReference}>
          {t('copy')}
        </Button>
        {related.map((other) => (
          <Button key={other.id} variant="ghost" onClick={() => onOpenRelated(other.id)}>
            {`${t('documents')} `}
            <bdi dir="ltr">{other.reference}</bdi>
          </Button>
        ))}
      </div>
      {labelledLine(people)}
      <DataTable
        rows={lines}
        columns={lineColumns}
        label={t('polish.documentLines')}
        emptyKey="polish.emptyMovements"
        // The unit has its own column here, so quantities stand alone.
        renderCell={(row, column) => (column === 'quantity' ? <Figure>{formatQuantity(row.quantity as number, i18n.language)}</Figure> : undefined)}
      />
      {can('reports.export') && (
        <div className="print-actions">
          <PrintActions table={() => documentSheet(openDocument, t, i18n.language)} />
        </div>
      )}
      {can('stock.reverse') && reversible(header) && !reversal && (
        <Button variant="danger" className="document-reverse" onClick={onStartReversal}>
          {t('reverse')}
        </Button>
      )}
      {reversal}
      <div>
        <BackButton onClick={onClose}>{t('workflow.list.back')}</BackButton>
      </div>
    </article>
  );
}
