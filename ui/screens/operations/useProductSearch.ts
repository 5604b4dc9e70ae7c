import { useEffect, useRef } from 'react';
import { useSession } from '../../shell/SessionContext';
import type { LineDraft, ProductRow } from './model';

export const TYPING_DELAY_MS = 250;

/**
 * Searches products 250 ms after the last change of the text; the list becomes the
 * results plus the products the lines still use. Superseded answers are dropped.
 */
export function useProductSearch(search: string, lines: LineDraft[], setProducts: (update: (products: ProductRow[]) => ProductRow[]) => void) {
  const { call, can, fail } = useSession();
  const latest = useRef(0);
  const used = useRef(lines);
  used.current = lines;
  const started = useRef(false);

  useEffect(() => {
    // The opening list comes from the record lists; search only once the user types.
    if (!started.current && search === '') return;
    started.current = true;
    if (!can('products.view')) return;
    const request = ++latest.current;
    const timer = setTimeout(() => {
      call<ProductRow[]>('products.search', { search, limit: 100 })
        .then((results) => {
          if (request !== latest.current) return;
          setProducts((previous) => {
            const found = new Set(results.map((product) => product.id));
            const inUse = new Set(used.current.map((line) => line.product_id));
            return [...results, ...previous.filter((product) => inUse.has(product.id) && !found.has(product.id))];
          });
        })
        .catch((reason) => {
          if (request === latest.current) fail(reason);
        });
    }, TYPING_DELAY_MS);
    return () => clearTimeout(timer);
  }, [search, call, can, fail, setProducts]);
}
