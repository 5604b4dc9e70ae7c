// Loads the rows of the screen's entity and the reference lists its form needs.
import { useCallback, useEffect, useRef, useState } from 'react';
import { rejectionCode } from '../../shell/session';
import { useSession } from '../../shell/SessionContext';
import { referencedEntities, viewPermission, type CatalogueEntity, type CatalogueRow } from './entities';

export const PRODUCT_PAGE_SIZE = 100;
const SEARCH_DELAY_MS = 250;

/** The server-side filters of the products page. */
export interface ProductQuery {
  search: string;
  /** "" for all, "1" active, "0" archived. */
  active: string;
  category_id: string;
  unit_id: string;
  offset: number;
  /** Every matching product, fetched page after page (the stock-state filter works on the whole set). */
  all: boolean;
}

export type References = Partial<Record<CatalogueEntity, CatalogueRow[]>>;

export interface CatalogueData {
  rows: CatalogueRow[];
  /** Products only: a page follows the one loaded. */
  more: boolean;
  loading: boolean;
  /** The failure code of the last load, or null. */
  failure: string | null;
  references: References;
  reload(): void;
}

export function useCatalogueData(entity: CatalogueEntity, productQuery: ProductQuery): CatalogueData {
  const { call, can, fail } = useSession();
  const [rows, setRows] = useState<CatalogueRow[]>([]);
  const [more, setMore] = useState(false);
  const [loading, setLoading] = useState(true);
  const [failure, setFailure] = useState<string | null>(null);
  const [references, setReferences] = useState<References>({});
  // Only the newest request may change the rows; older answers are dropped.
  const generation = useRef(0);
  const query = useRef(productQuery);
  query.current = productQuery;

  /**
   * One page of products, asked with one product more so that a page exactly
   * full is known to be the last; or all of them in pages of 100 until a page
   * comes back short.
   */
  const searchProducts = useCallback(
    async (superseded: () => boolean): Promise<CatalogueRow[]> => {
      const { all, ...filters } = query.current;
      if (!all) return call<CatalogueRow[]>('products.search', { ...filters, limit: PRODUCT_PAGE_SIZE + 1 });
      const rows: CatalogueRow[] = [];
      for (let offset = 0; !superseded(); offset += PRODUCT_PAGE_SIZE) {
        const page = await call<CatalogueRow[]>('products.search', { ...filters, offset, limit: PRODUCT_PAGE_SIZE });
        rows.push(...page);
        if (page.length !== PRODUCT_PAGE_SIZE) break;
      }
      return rows;
    },
    [call],
  );

  const load = useCallback(async () => {
    const mine = ++generation.current;
    setLoading(true);
    try {
      const superseded = () => mine !== generation.current;
      const reply =
        entity === 'products' ? await searchProducts(superseded) : await call<CatalogueRow[]>('catalog.list', { entity });
      if (superseded()) return;
      const loaded = Array.isArray(reply) ? reply : [];
      const paged = entity === 'products' && !query.current.all;
      setRows(paged ? loaded.slice(0, PRODUCT_PAGE_SIZE) : loaded);
      setMore(paged && loaded.length > PRODUCT_PAGE_SIZE);
      setFailure(null);
    } catch (reason) {
      if (mine !== generation.current) return;
      setFailure(rejectionCode(reason));
      fail(reason);
    } finally {
      if (mine === generation.current) setLoading(false);
    }
  }, [call, entity, fail, searchProducts]);

  const loadReferences = useCallback(async () => {
    const lists = await Promise.all(
      referencedEntities(entity).map(async (referenced): Promise<[CatalogueEntity, CatalogueRow[]]> => {
        if (!can(viewPermission(referenced))) return [referenced, []];
        try {
          return [referenced, await call<CatalogueRow[]>('catalog.list', { entity: referenced })];
        } catch (reason) {
          fail(reason);
          return [referenced, []];
        }
      }),
    );
    setReferences(Object.fromEntries(lists));
  }, [call, can, entity, fail]);

  useEffect(() => {
    void loadReferences();
  }, [loadReferences]);

  // Only the products are searched on the server; the other lists load once.
  const serverQuery = entity === 'products' ? JSON.stringify(productQuery) : '';
  useEffect(() => {
    if (entity !== 'products') {
      void load();
      return;
    }
    // Products are searched on the server: wait for the user to stop typing.
    generation.current++;
    setLoading(true);
    const timer = setTimeout(() => void load(), SEARCH_DELAY_MS);
    return () => clearTimeout(timer);
  }, [entity, load, serverQuery]);

  const reload = useCallback(() => void load(), [load]);

  return { rows, more, loading, failure, references, reload };
}
