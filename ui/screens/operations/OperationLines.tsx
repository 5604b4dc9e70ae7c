import { Trash2 } from 'lucide-react';
import { Figure } from '../../shell/components/Figure';
import { textDirection } from '../../shell/components/textDirection';
import { useTranslation } from 'react-i18next';
import { labelSeparator } from '../../i18n';
import { formatExactQuantity } from '../../shell/formats';
import { containsFolded } from '../../shell/textSearch';
import { productLabel, type LineDraft, type ProductRow } from './model';

interface Props {
  lines: LineDraft[];
  products: ProductRow[];
  search: string;
  showCost: boolean;
  available(productId: string): bigint | undefined;
  onChange(key: number, change: Partial<LineDraft>): void;
  onRemove(key: number): void;
}

function matches(product: ProductRow, search: string): boolean {
  return [product.sku, product.barcode ?? '', product.name].some((text) => containsFolded(text, search));
}

export function OperationLines({ lines, products, search, showCost, available, onChange, onRemove }: Props) {
  const { t, i18n } = useTranslation();
  const offered = products.filter((product) => product.active === 1 && matches(product, search));
  return (
    <div className="table-scroll">
      <table className="data-table operation-lines">
        <thead>
          <tr>
            <th scope="col">{t('product_id')}</th>
            <th scope="col" className="numeric">
              {t('quantity')}
            </th>
            {showCost && (
              <th scope="col" className="numeric">
                {t('unit_cost')}
              </th>
            )}
            <th scope="col" className="actions-column">
              <span className="visually-hidden">{t('removeLine')}</span>
            </th>
          </tr>
        </thead>
        <tbody>
          {lines.map((line, index) => {
            const own = products.find((product) => product.id === line.product_id);
            const options = own && !offered.includes(own) ? [own, ...offered] : offered;
            const quantity = line.product_id ? available(line.product_id) : undefined;
            const position = `${t('product_id')} ${index + 1}`;
            return (
              <tr key={line.key}>
                <td>
                  <select
                    aria-label={position}
                    dir={own ? textDirection(productLabel(own)) : undefined}
                    value={line.product_id}
                    onChange={(event) => onChange(line.key, { product_id: event.target.value })}
                  >
                    <option value="">{t('select')}</option>
                    {options.map((product) => (
                      <option key={product.id} value={product.id} dir="auto">
                        {productLabel(product)}
                      </option>
                    ))}
                  </select>
                  {line.product_id && (
                    <p className="line-availability">
                      {t('polish.current')}
                      {labelSeparator(i18n.language)}
                      <Figure>{quantity === undefined ? '—' : formatExactQuantity(quantity, i18n.language)}</Figure> {own?.unit ?? ''}
                    </p>
                  )}
                </td>
                <td className="numeric">
                  <input
                    aria-label={`${t('quantity')} ${index + 1}`}
                    inputMode="decimal"
                    value={line.quantity}
                    onChange={(event) => onChange(line.key, { quantity: event.target.value })}
                  />
                </td>
                {showCost && (
                  <td className="numeric">
                    <input
                      aria-label={`${t('unit_cost')} ${index + 1}`}
                      inputMode="decimal"
                      value={line.unit_cost}
                      onChange={(event) => onChange(line.key, { unit_cost: event.target.value })}
                    />
                  </td>
                )}
                <td className="actions-column">
                  <button
                    type="button"
                    className="icon-button"
                    aria-label={`${t('removeLine')} ${index + 1}`}
                    disabled={lines.length === 1}
                    onClick={() => onRemove(line.key)}
                  >
                    <Trash2 aria-hidden="true" size={16} />
                  </button>
                </td>
              </tr>
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
