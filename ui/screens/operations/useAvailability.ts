import { useEffect, useRef, useState } from 'react';
import { useSession } from '../../shell/SessionContext';
import { TYPING_DELAY_MS } from './useProductSearch';

interface StockReport {
  rows: { quantity: number | string }[];
}

interface Availability {
  key: string;
  quantities: Map<string, bigint>;
}

function keyOf(warehouseId: string, productIds: string[]): string {
  return JSON.stringify([warehouseId, productIds]);
}

/**
 * The current quantity of each chosen product in the chosen warehouse, or undefined
 * for a product whose figure is not known for exactly this warehouse and set.
 */
export function useAvailability(kind: string, warehouseId: string, chosen: string[]): (productId: string) => bigint | undefined {
  const { call, can, fail } = useSession();
  const productIds = [...new Set(chosen.filter(Boolean))].sort();
  const key = keyOf(warehouseId, productIds);
  const [availability, setAvailability] = useState<Availability>({ key: '', quantities: new Map() });
  const latest = useRef(0);
  const enabled = can('stock.view') && warehouseId !== '';

  useEffect(() => {
    const request = ++latest.current;
    if (!enabled || productIds.length === 0) return;
    const timer = setTimeout(() => {
      void Promise.all(
        productIds.map((product_id) =>
          call<StockReport>('commercial.stock', { warehouse_id: warehouseId, product_id, limit: 1 }).then(
            (report) => [product_id, BigInt(report.rows[0]?.quantity ?? 0)] as const,
          ),
        ),
      )
        .then((entries) => {
          if (request === latest.current) setAvailability({ key, quantities: new Map(entries) });
        })
        .catch((reason) => {
          if (request === latest.current) fail(reason);
        });
    }, TYPING_DELAY_MS);
    return () => clearTimeout(timer);
    // `key` stands for the warehouse and the product set.
  }, [key, kind, enabled, call, fail]);

  return (productId) => (availability.key === key ? availability.quantities.get(productId) : undefined);
}
