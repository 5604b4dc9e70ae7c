import { ChevronLeft, ChevronRight } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { Button } from './Button';

export interface PaginationProps {
  /** Counted from 0. */
  page: number;
  pageCount: number;
  busy?: boolean;
  onPageChange(page: number): void;
}

export function Pagination({ page, pageCount, busy = false, onPageChange }: PaginationProps) {
  const { t } = useTranslation();
  const pages = Math.max(1, pageCount);
  return (
    <nav className="pagination" aria-label={t('polish.pagination')}>
      <Button
        variant="outline"
        disabled={busy || page <= 0}
        onClick={() => onPageChange(page - 1)}
        icon={<ChevronLeft aria-hidden="true" className="mirror-rtl" size={16} />}
      >
        {t('previous')}
      </Button>
      <bdi dir="ltr" className="pagination-counter">
        {page + 1} / {pages}
      </bdi>
      <Button variant="outline" disabled={busy || page >= pages - 1} onClick={() => onPageChange(page + 1)}>
        {t('next')}
        <ChevronRight aria-hidden="true" className="mirror-rtl" size={16} />
      </Button>
    </nav>
  );
}
