import { useEffect, useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { BackButton, Button } from '../../shell/components/Button';
import type { Row } from '../../shell/components/cells';
import { DataTable } from '../../shell/components/DataTable';
import { Pagination } from '../../shell/components/Pagination';
import { shownRecord, type EntityDetailReply } from './detail';
import { DetailMetrics, RecordFields, UnitTotals } from './EntityDetailParts';
import { DETAIL_PAGE_SIZE, detailMovementColumns, detailStockColumns, type DetailEntity } from './entityFields';
import { useOperationLoad } from '../useOperationLoad';
import './documents.css';

export interface EntityDetailProps {
  entity: DetailEntity;
  id: string;
  onClose(): void;
  /** The row the caller already has; the reply's record stands in without it. */
  record?: Row;
  onEdit?: () => void;
}

export function EntityDetail({ entity, id, onClose, record, onEdit }: EntityDetailProps) {
  const { t } = useTranslation();
  const panel = useRef<HTMLElement>(null);
  const [page, setPage] = useState(0);
  const { reply, failed, retry } = useOperationLoad<EntityDetailReply>(`${entity}.detail`, { id, offset: page * DETAIL_PAGE_SIZE });

  useEffect(() => {
    panel.current?.querySelector<HTMLButtonElement>('button')?.focus();
  }, []);

  const shown = shownRecord(record, reply);
  const name = shown?.name ? String(shown.name) : '';
  const backKey = entity === 'products' ? 'workflow.products.back' : 'workflow.warehouses.back';
  const pageCount = Math.max(1, Math.ceil((reply?.stock.total ?? 0) / DETAIL_PAGE_SIZE));

  return (
    <section ref={panel} className="entity-detail" aria-label={name || t(entity)}>
      {entity === 'products' && (
        <nav className="detail-breadcrumb" aria-label={t('catalogue')}>
          {`${t('catalogue')} / ${t('products')} / `}
          <bdi dir="auto">{name}</bdi>
        </nav>
      )}
      <div className="detail-actions">
        <BackButton onClick={onClose}>{t(backKey, { defaultValue: t('workflow.list.back') })}</BackButton>
        {onEdit && (
          <Button variant="outline" onClick={onEdit}>
            {t('edit')}
          </Button>
        )}
      </div>
      <h2 className="detail-title">
        <bdi dir="auto">{name || t(entity)}</bdi>
        {` · ${t('polish.overview')}`}
      </h2>
      <RecordFields entity={entity} record={shown} />
      {!reply ? (
        failed ? (
          <Button variant="outline" onClick={retry}>
            {t('ux.retry')}
          </Button>
        ) : (
          <p role="status">{t('common.loading')}</p>
        )
      ) : (
        <>
          <DetailMetrics entity={entity} record={shown} reply={reply} />
          <UnitTotals reply={reply} />
          <DataTable rows={reply.stock.rows} columns={detailStockColumns} label={t('stock')} serverPaging />
          <Pagination page={page} pageCount={pageCount} onPageChange={setPage} />
          <DataTable rows={reply.movements.rows ?? []} columns={detailMovementColumns} label={t('recent')} emptyKey="polish.emptyMovements" />
        </>
      )}
    </section>
  );
}
