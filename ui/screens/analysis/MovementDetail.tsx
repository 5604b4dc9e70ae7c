import { X } from 'lucide-react';
import { useEffect, useRef } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../../shell/components/Button';
import { CutText } from '../../shell/components/CutText';
import type { Row } from '../../shell/components/cells';
import { formatDate, formatDateTime, formatQuantity, localeFor } from '../../shell/formats';
import { shownNotes } from '../documents/engineTexts';

type FieldFormat = 'kind' | 'date' | 'timestamp' | 'quantity' | 'identifier' | 'text' | 'notes';

const fields: { key: string; title?: string; format: FieldFormat }[] = [
  { key: 'kind', format: 'kind' },
  { key: 'date', format: 'date' },
  { key: 'created_at', title: 'analysis.timestamp', format: 'timestamp' },
  { key: 'sku', format: 'identifier' },
  { key: 'product', format: 'text' },
  { key: 'warehouse', format: 'text' },
  { key: 'quantity', format: 'quantity' },
  { key: 'before_quantity', format: 'quantity' },
  { key: 'after_quantity', format: 'quantity' },
  { key: 'reference', format: 'identifier' },
  { key: 'operator', format: 'text' },
  { key: 'notes', format: 'notes' },
];

export interface MovementDetailProps {
  movement: Row;
  /** The reference of the document that the movement's document reverses, when it is a reversal. */
  reversed: string | null;
  onClose(): void;
}

/** The detail of one ledger row; it is drawn above the filters, so it comes into view with the focus when opened. */
export function MovementDetail({ movement, reversed, onClose }: MovementDetailProps) {
  const { t, i18n } = useTranslation();
  const locale = localeFor(i18n.language);
  const panel = useRef<HTMLElement>(null);
  useEffect(() => {
    panel.current?.scrollIntoView?.({ block: 'start' });
    panel.current?.querySelector<HTMLButtonElement>('button')?.focus({ preventScroll: true });
  }, [movement]);
  const shown = (key: string, format: FieldFormat) => {
    const value = movement[key];
    if (value === null || value === undefined || value === '') return '—';
    if (format === 'kind') return t(String(value));
    if (format === 'date') return formatDate(String(value), locale);
    if (format === 'timestamp') return formatDateTime(String(value), locale);
    if (format === 'quantity') return <bdi dir="ltr">{formatQuantity(value as number, i18n.language)}</bdi>;
    // Codes stay whole on one line, cut at their end when too long, with their text as a tooltip.
    if (format === 'identifier') return <CutText text={String(value)} dir="ltr" />;
    // User text reads in its own direction, whatever the page's; the document's notes may be the engine's.
    return <bdi dir="auto">{format === 'notes' ? shownNotes(String(value), reversed, t) : String(value)}</bdi>;
  };
  return (
    <section ref={panel} className="analysis-movement-detail" aria-label={t('polish.movementDetail')}>
      <header>
        <h2>{t('polish.movementDetail')}</h2>
        <Button variant="ghost" icon={<X aria-hidden="true" size={16} />} onClick={onClose}>
          {t('common.close')}
        </Button>
      </header>
      <dl>
        {fields.map(({ key, title, format }) => (
          <div key={key}>
            <dt>{t(title ?? key)}</dt>
            <dd>{shown(key, format)}</dd>
          </div>
        ))}
      </dl>
    </section>
  );
}
