import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { useSession } from '../../shell/SessionContext';
import type { LineDraft } from './model';
import { TYPING_DELAY_MS } from './useProductSearch';

interface StockReport {
  rows: { quantity: number | string }[];
}

/** The figures held for one warehouse. */
interface Figures {
  warehouse: string;
  quantities: ReadonlyMap<string, bigint>;
}

/** One round of asking: its warehouse and the products asked in it (answered or on their way). */
interface Round {
  warehouse: string;
  asked: Set<string>;
}

export interface Availability {
  /** The quantity of a chosen product in the chosen warehouse; undefined while it is not known. */
  available(productId: string): bigint | undefined;
  /** Asks again for every chosen product, once: the figures then hold for the document as it stands. */
  refresh(): void;
}

/**
 * The current quantity of each chosen product in the chosen warehouse. A new
 * product asks only for its own figure, 250 ms after the set of products last
 * changed; another warehouse, or a refresh, starts over and drops the answers
 * of the figures asked before it.
 */
export function useAvailability(warehouseId: string, lines: LineDraft[]): Availability {
  const { call, can, fail } = useSession();
  const enabled = can('stock.view') && warehouseId !== '';
  const productIds = useMemo(() => [...new Set(lines.map((line) => line.product_id).filter(Boolean))].sort(), [lines]);
  const productKey = productIds.join('\n');
  const [figures, setFigures] = useState<Figures>({ warehouse: '', quantities: new Map() });
  const round = useRef<Round>({ warehouse: '', asked: new Set() });

  const ask = useCallback(
    (asking: Round, wanted: string[]) => {
      for (const product_id of wanted) asking.asked.add(product_id);
      void Promise.all(
        wanted.map((product_id) =>
          call<StockReport>('commercial.stock', { warehouse_id: asking.warehouse, product_id, limit: 1 }).then(
            (report) => [product_id, BigInt(report.rows[0]?.quantity ?? 0)] as const,
          ),
        ),
      )
        .then((entries) => {
          if (round.current !== asking) return;
          setFigures((previous) => ({
            warehouse: asking.warehouse,
            quantities: new Map([...(previous.warehouse === asking.warehouse ? previous.quantities : []), ...entries]),
          }));
        })
        .catch((reason) => {
          if (round.current !== asking) return;
          // Asked again at the next change.
          for (const product_id of wanted) asking.asked.delete(product_id);
          fail(reason);
        });
    },
    [call, fail],
  );

  useEffect(() => {
    if (round.current.warehouse !== warehouseId) round.current = { warehouse: warehouseId, asked: new Set() };
    if (!enabled) return;
    const asking = round.current;
    const timer = setTimeout(() => {
      const missing = productIds.filter((product_id) => !asking.asked.has(product_id));
      if (missing.length > 0 && round.current === asking) ask(asking, missing);
    }, TYPING_DELAY_MS);
    return () => clearTimeout(timer);
    // `productKey` stands for the product set.
  }, [warehouseId, productKey, enabled, ask]);

  const refresh = useCallback(() => {
    if (!enabled) return;
    round.current = { warehouse: warehouseId, asked: new Set() };
    if (productIds.length > 0) ask(round.current, productIds);
  }, [enabled, warehouseId, productIds, ask]);

  const available = useCallback(
    (productId: string) => (enabled && figures.warehouse === warehouseId ? figures.quantities.get(productId) : undefined),
    [enabled, figures, warehouseId],
  );
  return useMemo(() => ({ available, refresh }), [available, refresh]);
}
