import { Columns3, Download } from 'lucide-react';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../../shell/components/Button';
import type { Row } from '../../shell/components/cells';
import { CutText } from '../../shell/components/CutText';
import { DataTable } from '../../shell/components/DataTable';
import { Pagination } from '../../shell/components/Pagination';
import { saveCsvFile } from '../../shell/files';
import { useSession } from '../../shell/SessionContext';
import { EntityDetail } from '../documents/EntityDetail';
import { PrintActions } from '../print/PrintActions';
import { AnalysisFilters } from './AnalysisFilters';
import { AnalysisSummary } from './AnalysisSummary';
import { columnSetFor } from './columns';
import { MovementDetail } from './MovementDetail';
import {
  datesNamed,
  filtersClearedByReportChoice,
  initialFilters,
  isInventoryView,
  isMovementView,
  pageCountOf,
  reportNameOf,
  requestArguments,
  type AnalysisPage,
  type FilterKey,
  type ReportKind,
  type ReportResult,
} from './model';
import { MAX_PRINTED_ROWS, reportTable } from './printReport';
import { ReportChooser } from './ReportChooser';
import { ledgerNote, reversedBy, useKnownReversals } from './reversalNotes';
import { useAnalysisData } from './useAnalysisData';
import './analysis.css';

export interface AnalysisScreenProps {
  page: AnalysisPage;
  /** The stock-state filter handed over by the frame (the dashboard's shortcuts). */
  initialAlert?: string;
}

function tableTitleOf(page: AnalysisPage, report: string): string {
  if (page === 'alerts') return 'alerts';
  return page === 'stock' ? 'stock' : `report_${report}`;
}

function emptyKeyOf(page: AnalysisPage, movementView: boolean): string {
  if (page === 'alerts') return 'polish.emptyAlerts';
  return movementView ? 'polish.emptyMovements' : 'polish.emptyCatalog';
}

export function AnalysisScreen({ page, initialAlert }: AnalysisScreenProps) {
  const { t, i18n } = useTranslation();
  const { call, can, fail, done } = useSession();
  const [filters, setFilters] = useState(() => initialFilters(page, initialAlert));
  const [chosen, setChosen] = useState<ReportKind>('stock');
  const [pageIndex, setPageIndex] = useState(0);
  const [openProduct, setOpenProduct] = useState<Row | null>(null);
  const [openMovement, setOpenMovement] = useState<Row | null>(null);
  const [showAllColumns, setShowAllColumns] = useState(false);
  const [exporting, setExporting] = useState(false);

  const report = reportNameOf(page, chosen);
  const movementView = isMovementView(report);
  const inventoryView = isInventoryView(report);
  const args = requestArguments(filters, report, pageIndex);
  const asking = datesNamed(filters);
  // A movement's notes are its document's, which the engine may have written: what each document reverses is learnt first.
  const reversals = useKnownReversals();
  const learnWhatRowsReverse = (reply: ReportResult) => (isMovementView(reply.report ?? '') ? reversals.learn(reply.rows) : Promise.resolve());
  const { result, loading, failed, retry, options } = useAnalysisData(args, filters.search, filters.product_id, asking, learnWhatRowsReverse);
  const columnSet = columnSetFor(page, report);

  const changeFilter = (key: FilterKey, value: string) => {
    setFilters((previous) => ({ ...previous, [key]: value }));
    setPageIndex(0);
  };
  const chooseReport = (next: ReportKind) => {
    setChosen(next);
    setPageIndex(0);
    setFilters((previous) => ({ ...previous, ...Object.fromEntries(filtersClearedByReportChoice.map((key) => [key, ''])) }));
  };
  const reset = () => {
    setFilters(initialFilters(page));
    setPageIndex(0);
  };
  const exportCsv = async () => {
    setExporting(true);
    try {
      if (await saveCsvFile(call, 'commercial.export', { ...args, offset: 0 }, `DepotOne-${report}.csv`)) done('polish.exportSaved');
    } catch (reason) {
      fail(reason);
    } finally {
      setExporting(false);
    }
  };

  const printTable = async () => {
    const reply = await call<ReportResult>('commercial.report', { ...args, limit: MAX_PRINTED_ROWS, for_print: true, offset: 0 });
    await learnWhatRowsReverse(reply);
    return reportTable(reply, { report, columns: columnSet.columns, filters, options, reversals: reversals.known, t, language: i18n.language });
  };

  // The row button that opened the movement detail takes the focus back when it closes.
  const movementOpener = useRef<HTMLElement | null>(null);
  const openRow = (row: Row, button: HTMLElement) => {
    if (movementView) {
      movementOpener.current = button;
      setOpenMovement(row);
    } else setOpenProduct(row);
  };
  const closeMovement = () => {
    setOpenMovement(null);
    const opener = movementOpener.current;
    setTimeout(() => opener?.isConnected && opener.focus(), 0);
  };
  const canOpen = (row: Row) => movementView || (can('products.view') && typeof row.product_id === 'string' && row.product_id !== '');

  return (
    <div className={`analysis-screen${showAllColumns ? ' analysis-all-columns' : ''}`}>
      {page === 'reports' && <ReportChooser chosen={chosen} onChoose={chooseReport} />}
      {openMovement && <MovementDetail movement={openMovement} reversed={reversedBy(openMovement, reversals.known)} onClose={closeMovement} />}
      {openProduct && (
        <EntityDetail entity="products" id={String(openProduct.product_id)} onClose={() => setOpenProduct(null)} />
      )}
      <AnalysisFilters
        page={page}
        movementView={movementView}
        inventoryView={inventoryView}
        filters={filters}
        options={options}
        onChange={changeFilter}
        onReset={reset}
        actions={
          can('reports.export') && (
            <div className="analysis-actions" role="group" aria-label={t('analysis.actions')}>
              <Button
                variant="outline"
                busy={exporting}
                disabled={!asking}
                icon={<Download aria-hidden="true" size={16} />}
                onClick={() => void exportCsv()}
              >
                {t('polish.exportCsv')}
              </Button>
              <PrintActions disabled={!asking || result.total > MAX_PRINTED_ROWS} table={printTable} />
            </div>
          )
        }
      />
      <AnalysisSummary result={result} movementView={movementView} inventoryView={inventoryView} alertsPage={page === 'alerts'} />
      <DataTable
        rows={result.rows}
        columns={showAllColumns ? columnSet.columns : columnSet.priority}
        columnLabels={Object.fromEntries(Object.entries(columnSet.titles).map(([column, key]) => [column, t(key)]))}
        label={t(tableTitleOf(page, report))}
        serverPaging
        loading={loading}
        error={failed ? t('common.errorOccurred') : undefined}
        onRetry={retry}
        emptyKey={emptyKeyOf(page, movementView)}
        renderCell={(row, column) => {
          const notes = column === 'notes' && movementView ? row.notes : null;
          return typeof notes === 'string' && notes !== '' ? <CutText text={ledgerNote(row, reversals.known, t)} /> : undefined;
        }}
        headerActions={
          // In the table's header, so the rows start higher on the page.
          <Button
            variant="ghost"
            className="analysis-columns-switch"
            icon={<Columns3 aria-hidden="true" size={16} />}
            aria-pressed={showAllColumns}
            onClick={() => setShowAllColumns((value) => !value)}
          >
            {t(showAllColumns ? 'analysis.priorityColumns' : 'analysis.showColumns')}
          </Button>
        }
        rowActions={(row) =>
          canOpen(row) ? (
            <Button variant="ghost" onClick={(event) => openRow(row, event.currentTarget)}>
              {t('open')}
            </Button>
          ) : null
        }
      />
      <Pagination page={pageIndex} pageCount={pageCountOf(result.total)} busy={loading} onPageChange={setPageIndex} />
    </div>
  );
}
