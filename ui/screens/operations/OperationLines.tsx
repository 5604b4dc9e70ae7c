import { memo, useCallback, useMemo, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { containsFolded } from '../../shell/textSearch';
import type { LineDraft, ProductRow } from './model';
import { OperationLine } from './OperationLine';

interface Props {
  lines: LineDraft[];
  products: ProductRow[];
  productsById: ReadonlyMap<string, ProductRow>;
  search: string;
  showCost: boolean;
  available(productId: string): bigint | undefined;
  onChange(key: number, change: Partial<LineDraft>): void;
  onRemove(key: number): void;
}

function matches(product: ProductRow, search: string): boolean {
  return search === '' || [product.sku, product.barcode ?? '', product.name].some((text) => containsFolded(text, search));
}

/**
 * The lines table. One line at a time has its product choice open: only that
 * line is handed the list of products, and a row renders again only when its
 * own line, product, figure or open state changes.
 */
export const OperationLines = memo(function OperationLines({ lines, products, productsById, search, showCost, available, onChange, onRemove }: Props) {
  const { t } = useTranslation();
  const [openLine, setOpenLine] = useState<number | null>(null);
  const open = useCallback((key: number) => setOpenLine(key), []);
  const close = useCallback((key: number) => setOpenLine((current) => (current === key ? null : current)), []);
  const anyOpen = openLine !== null;
  const offered = useMemo(
    () => (anyOpen ? products.filter((product) => product.active === 1 && matches(product, search)) : null),
    [anyOpen, products, search],
  );
  return (
    <div className="table-scroll">
      <table className="data-table operation-lines">
        <thead>
          <tr>
            <th scope="col">{t('product_id')}</th>
            <th scope="col" className="numeric figure-column">
              {t('quantity')}
            </th>
            {showCost && (
              <th scope="col" className="numeric figure-column">
                {t('unit_cost')}
              </th>
            )}
            <th scope="col" className="actions-column">
              <span className="visually-hidden">{t('removeLine')}</span>
            </th>
          </tr>
        </thead>
        <tbody>
          {lines.map((line, index) => (
            <OperationLine
              key={line.key}
              line={line}
              position={index + 1}
              product={productsById.get(line.product_id)}
              offered={line.key === openLine ? offered : null}
              available={line.product_id ? available(line.product_id) : undefined}
              showCost={showCost}
              removable={lines.length > 1}
              onChange={onChange}
              onRemove={onRemove}
              onOpen={open}
              onClose={close}
            />
          ))}
        </tbody>
      </table>
    </div>
  );
});
