import { useEffect, useRef, useState, type KeyboardEvent } from 'react';
import { Figure } from '../../shell/components/Figure';
import { useTranslation } from 'react-i18next';
import { labelSeparator } from '../../i18n';
import { BackButton, Button } from '../../shell/components/Button';
import { ConfirmDialog } from '../../shell/components/ConfirmDialog';
import { useLeaveGuard, useLeaveQuestion } from '../../shell/components/useLeaveGuard';
import { FilterBar } from '../../shell/components/FilterBar';
import { Pagination } from '../../shell/components/Pagination';
import { Badge, StatusBadge } from '../../shell/components/StatusBadge';
import { formatDateTime, formatExactQuantity, localeFor } from '../../shell/formats';
import { useRefocusAfterBusy } from '../../shell/focus';
import { useSession } from '../../shell/SessionContext';
import { PrintActions } from '../print/PrintActions';
import { MAX_PRINTED_LINES, countSheet } from './countSheet';
import { InventoryLinesTable, countFieldId } from './InventoryLinesTable';
import { InventoryProgress } from './InventoryProgress';
import {
  LINE_FILTERS,
  LINES_PER_PAGE,
  countElements,
  countTexts,
  differenceOf,
  linePasses,
  noteTexts,
  readCount,
  reviewOf,
  storeCounts,
  type InventoryLine,
  type InventoryRow,
  type LineFilter,
  type Texts,
} from './model';

interface Props {
  inventory: InventoryRow;
  onClose(): void;
  onValidated(): void;
}

export function InventoryCounting({ inventory, onClose, onValidated }: Props) {
  const { t, i18n } = useTranslation();
  const { call, can, fail, done } = useSession();
  const [lines, setLines] = useState<InventoryLine[]>([]);
  const [counts, setCounts] = useState<Texts>({});
  const [notes, setNotes] = useState<Texts>({});
  const [unsaved, setUnsaved] = useState(false);
  const [filter, setFilter] = useState<LineFilter>('all');
  const [search, setSearch] = useState('');
  const [page, setPage] = useState(0);
  const [busy, setBusy] = useState(false);
  const [validating, setValidating] = useState(false);
  const [focusProduct, setFocusProduct] = useState<string | null>(null);
  // Typed counts are asked about before the page, the session or the view is left.
  const leaveDialog = useLeaveGuard(unsaved, busy);
  const [leave, leaveQuestion] = useLeaveQuestion(unsaved, onClose);

  useEffect(() => {
    let current = true;
    call<InventoryLine[]>('inventory.lines', { id: inventory.id })
      .then((loaded) => {
        if (!current) return;
        setLines(loaded);
        setCounts(countTexts(loaded));
        setNotes(noteTexts(loaded));
        setPage(0);
        setUnsaved(false);
      })
      .catch((reason) => current && fail(reason));
    return () => {
      current = false;
    };
  }, [call, fail, inventory.id]);

  useEffect(() => {
    if (focusProduct === null) return;
    document.getElementById(countFieldId(focusProduct))?.focus();
    setFocusProduct(null);
  }, [focusProduct]);

  const draft = inventory.status === 'draft';
  const mayCount = can('stock.inventory') && draft;
  const review = reviewOf(lines, counts);
  const reviewText = t('final.inventoryReview', { ...review });
  const shown = lines.filter((line) => linePasses(line, counts, filter, search));
  const pageCount = Math.max(1, Math.ceil(shown.length / LINES_PER_PAGE));
  const shownPage = Math.min(page, pageCount - 1);
  const units = new Set(lines.map((line) => line.unit_id));
  const sameUnit = lines.length > 0 && !units.has(null) && !units.has('') && units.size === 1;
  const everyCountReads = lines.every((line) => readCount(counts[line.product_id]) !== null);
  const allCounted = lines.length > 0 && review.counted === lines.length;

  const edit = (setter: (update: (texts: Texts) => Texts) => void, productId: string, text: string) => {
    setter((previous) => ({ ...previous, [productId]: text }));
    setUnsaved(true);
  };

  const findScanned = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    const line = lines.find((candidate) => candidate.barcode === search || candidate.sku === search);
    if (!line) return;
    setFilter('all');
    setSearch(line.sku);
    setPage(0);
    setFocusProduct(line.product_id);
  };

  const save = async () => {
    setBusy(true);
    try {
      const elements = countElements(lines, counts, notes);
      await call('inventory.count', { id: inventory.id, lines: elements });
      done();
      setLines((previous) => storeCounts(previous, elements));
      setPage(0);
      setUnsaved(false);
    } catch (reason) {
      fail(reason);
    } finally {
      setBusy(false);
    }
  };

  const validate = async () => {
    setBusy(true);
    try {
      await call('inventory.validate', { id: inventory.id });
      done('posted');
      setValidating(false);
      onValidated();
    } catch (reason) {
      fail(reason);
    } finally {
      setBusy(false);
    }
  };

  // The view opens under the list: bring the keyboard (and the eye) to it.
  const panel = useRef<HTMLElement>(null);
  const saveButton = useRef<HTMLButtonElement>(null);
  useRefocusAfterBusy(busy && !validating, saveButton);
  useEffect(() => {
    panel.current?.querySelector<HTMLButtonElement>('button')?.focus();
  }, []);

  return (
    <section ref={panel} className="stock-panel" aria-label={t('inventory')}>
      <div className="operation-form-heading">
        <BackButton disabled={busy} onClick={leave}>
          {t('workflow.inventory.back')}
        </BackButton>
        <h2>
          <bdi dir="ltr" className="identifier">
            {inventory.reference}
          </bdi>
          {' · '}
          <bdi dir="auto">{inventory.warehouse}</bdi>
        </h2>
      </div>
      <div className="inventory-meta">
        <StatusBadge value={inventory.status} />
        <span>
          {t('polish.snapshot')}
          {labelSeparator(i18n.language)}
          {formatDateTime(inventory.created_at, localeFor(i18n.language))}
        </span>
        {unsaved && <Badge tone="warning">{t('polish.unsaved')}</Badge>}
      </div>
      <p>{reviewText}</p>
      {sameUnit && everyCountReads && (
        <p>
          {t('difference')}
          {labelSeparator(i18n.language)}
          <Figure>
            {formatExactQuantity(
              lines.reduce((sum, line) => sum + (differenceOf(line, counts[line.product_id]) ?? 0), 0),
              i18n.language,
            )}
          </Figure>
        </p>
      )}
      {can('reports.export') && (
        <div className="print-actions">
          <PrintActions
            disabled={busy || unsaved || lines.length === 0 || lines.length > MAX_PRINTED_LINES}
            table={() => countSheet(inventory, lines, reviewText, t, i18n.language)}
          />
        </div>
      )}
      <InventoryProgress counted={review.counted} total={lines.length} locked={!draft} />
      <FilterBar>
        <input
          type="search"
          name="line-search"
          dir="auto"
          aria-label={t('scan')}
          placeholder={t('search')}
          value={search}
          onChange={(event) => {
            setSearch(event.target.value);
            setPage(0);
          }}
          onKeyDown={findScanned}
        />
        <select name="line-filter" aria-label={t('status')} value={filter} onChange={(event) => setFilter(event.target.value as LineFilter)}>
          {LINE_FILTERS.map((value) => (
            <option key={value} value={value}>
              {t(value)}
            </option>
          ))}
        </select>
      </FilterBar>
      <InventoryLinesTable
        lines={shown.slice(shownPage * LINES_PER_PAGE, (shownPage + 1) * LINES_PER_PAGE)}
        counts={counts}
        notes={notes}
        countEditable={mayCount}
        noteEditable={mayCount && !busy}
        onCount={(productId, text) => edit(setCounts, productId, text)}
        onNote={(productId, text) => edit(setNotes, productId, text)}
      />
      <Pagination page={shownPage} pageCount={pageCount} onPageChange={setPage} />
      {mayCount && (
        <div className="form-actions">
          <Button ref={saveButton} variant="outline" busy={busy} onClick={() => void save()}>
            {t('saveCounts')}
          </Button>
          <Button disabled={busy || unsaved || !allCounted} onClick={() => setValidating(true)}>
            {t('validateInventory')}
          </Button>
        </div>
      )}
      <ConfirmDialog
        open={validating}
        variant="warning"
        title={t('validateInventory')}
        message={`${reviewText} ${t('reviewInventory')}`}
        loading={busy}
        onConfirm={() => void validate()}
        onCancel={() => setValidating(false)}
      />
      {leaveQuestion}
      {leaveDialog}
    </section>
  );
}
