import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { labelSeparator } from '../../i18n';
import { BackButton, Button } from '../../shell/components/Button';
import { ConfirmDialog } from '../../shell/components/ConfirmDialog';
import { FormField } from '../../shell/components/FormField';
import { useLeaveGuard, useLeaveQuestion } from '../../shell/components/useLeaveGuard';
import { todayDate } from '../../shell/formats';
import { preferredWarehouseId } from '../preferences/preferences';
import { useSession } from '../../shell/SessionContext';
import { buildDocument, type StockDocument } from './document';
import { defaultReason, emptyLine, MAX_LINES, type LineDraft, type OperationHeader, type OperationKind, type ProductRow } from './model';
import { OperationHeaderFields } from './OperationHeaderFields';
import { OperationLines } from './OperationLines';
import { OperationPreviews } from './OperationPreviews';
import { ScannerField } from './ScannerField';
import { linesAfterScan, lookUpScanned } from './scanner';
import { useAvailability } from './useAvailability';
import { useProductSearch } from './useProductSearch';
import { useRecordLists } from './useRecordLists';

interface Props {
  kind: OperationKind;
  onBack(): void;
  onPosted(): void;
}

function openingHeader(kind: OperationKind): OperationHeader {
  return {
    date: todayDate(),
    reference: '',
    warehouse_id: preferredWarehouseId(),
    destination_id: '',
    supplier_id: '',
    client_id: '',
    reason: defaultReason(kind),
    notes: '',
  };
}

/** What the unsaved-changes flag compares: the line keys do not count. */
function snapshot(header: OperationHeader, lines: LineDraft[]): string {
  return JSON.stringify([header, lines.map(({ product_id, quantity, unit_cost }) => [product_id, quantity, unit_cost])]);
}

export function OperationForm({ kind, onBack, onPosted }: Props) {
  const { t, i18n } = useTranslation();
  const { call, fail, done } = useSession();
  const [header, setHeader] = useState(() => openingHeader(kind));
  const [lines, setLines] = useState<LineDraft[]>(() => [emptyLine()]);
  const [opening, setOpening] = useState(() => snapshot(header, lines));
  const [requestId, setRequestId] = useState(() => crypto.randomUUID());
  const [lists, setLists] = useRecordLists();
  const [scannerHoldsText, setScannerHoldsText] = useState(false);
  const [search, setSearch] = useState('');
  const [pending, setPending] = useState<StockDocument | null>(null);
  const [busy, setBusy] = useState(false);
  const formElement = useRef<HTMLFormElement>(null);

  // Opened from a button that the list now hides: the keyboard starts at the first field.
  useEffect(() => {
    formElement.current?.querySelector<HTMLElement>('.operation-grid :is(input, select, textarea)')?.focus();
  }, []);

  const setProducts = useCallback(
    (update: (products: ProductRow[]) => ProductRow[]) => setLists((previous) => ({ ...previous, products: update(previous.products) })),
    [setLists],
  );
  useProductSearch(search, lines, setProducts);
  const { available, refresh: refreshAvailability } = useAvailability(header.warehouse_id, lines);
  const productsById = useMemo(() => new Map(lists.products.map((product) => [product.id, product])), [lists.products]);

  const unsaved = useMemo(() => snapshot(header, lines), [header, lines]) !== opening || scannerHoldsText || search !== '';
  const leaveDialog = useLeaveGuard(unsaved, busy);
  const [leave, leaveQuestion] = useLeaveQuestion(unsaved, onBack);

  // Stable, so that a row renders again only when its own line changes.
  const changeLine = useCallback(
    (key: number, change: Partial<LineDraft>) => setLines((previous) => previous.map((line) => (line.key === key ? { ...line, ...change } : line))),
    [],
  );
  const removeLine = useCallback((key: number) => setLines((previous) => previous.filter((line) => line.key !== key)), []);

  const scan = async (code: string) => {
    try {
      const product = await lookUpScanned(call, code);
      setLines((previous) => linesAfterScan(previous, product));
      setProducts((previous) => (previous.some((row) => row.id === product.id) ? previous : [...previous, product]));
    } catch (reason) {
      fail(reason);
    }
  };

  const review = () => {
    try {
      setPending(buildDocument(kind, header, lines, requestId));
      // The figures behind the confirmation are those of the document as it stands.
      refreshAvailability();
    } catch (reason) {
      fail(reason);
    }
  };

  const post = async (document: StockDocument) => {
    setBusy(true);
    try {
      await call('stock.post', { ...document });
      // Only a posting that went through earns a new request id: a retry resends the same one.
      setRequestId(crypto.randomUUID());
      done('posted');
      setPending(null);
      const cleared = { ...header, reference: '' };
      const fresh = [emptyLine()];
      setHeader(cleared);
      setLines(fresh);
      setOpening(snapshot(cleared, fresh));
      onPosted();
    } catch (reason) {
      fail(reason);
    } finally {
      setBusy(false);
    }
  };

  const nameOf = (id: string | null) => lists.warehouses.find((row) => row.id === id)?.name ?? '—';
  const confirmation = pending && (
    <>
      {t('reviewPost')} {t('polish.confirmDetails', { count: pending.lines.length, warehouse: nameOf(pending.warehouse_id) })}
      {kind === 'transfer' && ` ${t('polish.destination')}${labelSeparator(i18n.language)}${nameOf(pending.destination_id)}`}
    </>
  );

  return (
    <form
      ref={formElement}
      className="operation-form"
      noValidate
      onSubmit={(event) => {
        event.preventDefault();
        // The required choices (warehouse, date, destination) are checked before anything else.
        if (event.currentTarget.reportValidity()) review();
      }}
    >
      <div className="operation-form-heading">
        <BackButton disabled={busy} onClick={leave}>
          {t(`workflow.${kind}.back`)}
        </BackButton>
        <h2>{t(`workflow.${kind}.new`)}</h2>
      </div>
      <OperationHeaderFields kind={kind} header={header} lists={lists} onChange={(change) => setHeader((previous) => ({ ...previous, ...change }))} />
      <div className="operation-search-row">
        <ScannerField busy={busy} onScan={scan} onHoldsText={setScannerHoldsText} />
        <FormField label={t('search')}>
          <input type="search" name="search" value={search} onChange={(event) => setSearch(event.target.value)} />
        </FormField>
      </div>
      <OperationLines
        lines={lines}
        products={lists.products}
        productsById={productsById}
        search={search}
        showCost={kind === 'entry'}
        available={available}
        onChange={changeLine}
        onRemove={removeLine}
      />
      <div>
        <Button variant="outline" disabled={lines.length >= MAX_LINES} onClick={() => setLines((previous) => [...previous, emptyLine()])}>
          {t('addLine')}
        </Button>
      </div>
      <OperationPreviews kind={kind} lines={lines} productsById={productsById} available={available} />
      <div className="form-actions">
        <Button variant="outline" disabled={busy} onClick={leave}>
          {t('common.cancel')}
        </Button>
        <Button submit busy={busy}>
          {t(`rework.validate.${kind}`)}
        </Button>
      </div>
      <ConfirmDialog
        open={pending !== null}
        variant="primary"
        title={t(kind)}
        message={confirmation}
        loading={busy}
        onConfirm={() => pending && void post(pending)}
        onCancel={() => setPending(null)}
      />
      {leaveQuestion}
      {leaveDialog}
    </form>
  );
}
