// The header, empty state and pager of a catalogue list page.
import { ChevronLeft, ChevronRight, Plus, Upload } from 'lucide-react';
import { forwardRef, type ReactNode } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../../shell/components/Button';
import type { CatalogueEntity } from './entities';

export interface ListHeaderProps {
  entity: CatalogueEntity;
  onCreate?: () => void;
  /** The page's other actions (import, export), placed before the create button. */
  actions?: ReactNode;
}

export const ListHeader = forwardRef<HTMLElement, ListHeaderProps>(function ListHeader({ entity, onCreate, actions }, ref) {
  const { t } = useTranslation();
  return (
    <header ref={ref} className="page-header catalogue-header">
      <div>
        <h1 className="page-title">{t(entity)}</h1>
        <p className="page-description">{t(`crud.${entity}.subtitle`)}</p>
      </div>
      <div className="catalogue-header-actions">
        {actions}
        {onCreate && <CreateButton entity={entity} onCreate={onCreate} />}
      </div>
    </header>
  );
});

export function ImportButton({ disabled, expanded, onImport }: { disabled?: boolean; expanded?: boolean; onImport(): void }) {
  const { t } = useTranslation();
  return (
    <Button
      variant="outline"
      disabled={disabled}
      aria-expanded={expanded}
      icon={<Upload aria-hidden="true" size={16} />}
      onClick={onImport}
    >
      {t('crud.import')}
    </Button>
  );
}

function CreateButton({ entity, onCreate }: { entity: CatalogueEntity; onCreate(): void }) {
  const { t } = useTranslation();
  return (
    <Button icon={<Plus aria-hidden="true" size={16} />} onClick={onCreate}>
      {t(`crud.${entity}.create`)}
    </Button>
  );
}

export interface EmptyListProps {
  entity: CatalogueEntity;
  filtered: boolean;
  /** The user may change the list (or import into it). */
  canChange: boolean;
  onReset(): void;
  onCreate?: () => void;
  onImport?: () => void;
}

export function EmptyList({ entity, filtered, canChange, onReset, onCreate, onImport }: EmptyListProps) {
  const { t } = useTranslation();
  if (filtered)
    return (
      <div className="empty-state">
        <strong>{t('crud.noMatches')}</strong>
        <p>{t('crud.noMatchesHint')}</p>
        <Button variant="outline" onClick={onReset}>
          {t('crud.reset')}
        </Button>
      </div>
    );
  return (
    <div className="empty-state">
      <strong>{t(`crud.${entity}.empty`)}</strong>
      <p>{t(canChange ? `crud.${entity}.emptyHint` : 'crud.readOnlyHint')}</p>
      <div className="empty-state-actions">
        {onCreate && <CreateButton entity={entity} onCreate={onCreate} />}
        {onImport && <ImportButton onImport={onImport} />}
      </div>
    </div>
  );
}

export interface ProductPagerProps {
  offset: number;
  pageSize: number;
  /** Another page may follow this one. */
  hasNext: boolean;
  loading: boolean;
  onOffsetChange(offset: number): void;
}

/** The products are paged by the server; the screen knows whether a page follows. */
export function ProductPager({ offset, pageSize, hasNext, loading, onOffsetChange }: ProductPagerProps) {
  const { t } = useTranslation();
  return (
    <nav className="pagination" aria-label={t('polish.pagination')}>
      <Button
        variant="outline"
        disabled={loading || offset === 0}
        icon={<ChevronLeft aria-hidden="true" className="mirror-rtl" size={16} />}
        onClick={() => onOffsetChange(Math.max(0, offset - pageSize))}
      >
        {t('previous')}
      </Button>
      <span className="pagination-counter" dir="ltr">
        {offset / pageSize + 1}
      </span>
      <Button
        variant="outline"
        disabled={loading || !hasNext}
        icon={<ChevronRight aria-hidden="true" className="mirror-rtl" size={16} />}
        onClick={() => onOffsetChange(offset + pageSize)}
      >
        {t('next')}
      </Button>
    </nav>
  );
}
