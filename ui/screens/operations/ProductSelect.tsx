import { useTranslation } from 'react-i18next';
import { textDirection } from '../../shell/components/textDirection';
import { productLabel, type ProductRow } from './model';

interface Props {
  label: string;
  value: string;
  own: ProductRow | undefined;
  /** The products to list while the choice is open; null while it is closed. */
  offered: readonly ProductRow[] | null;
  onOpen(): void;
  onClose(): void;
  onChange(productId: string): void;
}

/**
 * A line's product: a native select, so the keyboard, the screen reader and
 * both reading directions work as everywhere else. Closed, it holds only the
 * line's own product; it lists the products once it takes the focus or the
 * pointer (before the browser opens its list), so a document of many lines
 * does not hold the whole list once per line.
 */
export function ProductSelect({ label, value, own, offered, onOpen, onClose, onChange }: Props) {
  const { t } = useTranslation();
  const choices = offered === null ? (own ? [own] : []) : own && !offered.includes(own) ? [own, ...offered] : offered;
  return (
    <select
      aria-label={label}
      dir={own ? textDirection(productLabel(own)) : undefined}
      value={value}
      onPointerDown={onOpen}
      onFocus={onOpen}
      // Only when the focus moves elsewhere in the page: the window's own list,
      // drawn outside the page, may take the focus from it while it is open.
      onBlur={(event) => event.relatedTarget && onClose()}
      onChange={(event) => onChange(event.target.value)}
    >
      <option value="">{t('select')}</option>
      {choices.map((product) => (
        <option key={product.id} value={product.id} dir="auto">
          {productLabel(product)}
        </option>
      ))}
    </select>
  );
}
