import { Trash2 } from 'lucide-react';
import { memo } from 'react';
import { useTranslation } from 'react-i18next';
import { labelSeparator } from '../../i18n';
import { Figure } from '../../shell/components/Figure';
import { formatExactQuantity } from '../../shell/formats';
import type { LineDraft, ProductRow } from './model';
import { ProductSelect } from './ProductSelect';

interface Props {
  line: LineDraft;
  /** The line's number as the user reads it, from 1. */
  position: number;
  /** The line's own product, when it has one. */
  product: ProductRow | undefined;
  /** The products to choose from, handed only to the line whose choice is open. */
  offered: readonly ProductRow[] | null;
  available: bigint | undefined;
  showCost: boolean;
  removable: boolean;
  onChange(key: number, change: Partial<LineDraft>): void;
  onRemove(key: number): void;
  onOpen(key: number): void;
  onClose(key: number): void;
}

/** One row of the lines table; it renders again only when one of its own props changes. */
export const OperationLine = memo(function OperationLine({ line, position, product, offered, available, showCost, removable, onChange, onRemove, onOpen, onClose }: Props) {
  const { t, i18n } = useTranslation();
  return (
    <tr>
      <td>
        <ProductSelect
          label={`${t('product_id')} ${position}`}
          value={line.product_id}
          own={product}
          offered={offered}
          onOpen={() => onOpen(line.key)}
          onClose={() => onClose(line.key)}
          onChange={(product_id) => onChange(line.key, { product_id })}
        />
        {line.product_id && (
          <p className="line-availability">
            {t('polish.current')}
            {labelSeparator(i18n.language)}
            <Figure>{available === undefined ? '—' : formatExactQuantity(available, i18n.language)}</Figure> {product?.unit ?? ''}
          </p>
        )}
      </td>
      <td className="numeric">
        <input
          aria-label={`${t('quantity')} ${position}`}
          inputMode="decimal"
          value={line.quantity}
          onChange={(event) => onChange(line.key, { quantity: event.target.value })}
        />
      </td>
      {showCost && (
        <td className="numeric">
          <input
            aria-label={`${t('unit_cost')} ${position}`}
            inputMode="decimal"
            value={line.unit_cost}
            onChange={(event) => onChange(line.key, { unit_cost: event.target.value })}
          />
        </td>
      )}
      <td className="actions-column">
        <button type="button" className="icon-button" aria-label={`${t('removeLine')} ${position}`} disabled={!removable} onClick={() => onRemove(line.key)}>
          <Trash2 aria-hidden="true" size={16} />
        </button>
      </td>
    </tr>
  );
});
