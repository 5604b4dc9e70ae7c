import { useEffect, useState } from 'react';
import type { Row } from '../../shell/components/cells';
import { useSession } from '../../shell/SessionContext';
import { emptyResult, type ReportResult } from './model';
import { useDebouncedEffect } from './useDebouncedCall';

export interface OptionLists {
  warehouses: Row[];
  categories: Row[];
  products: Row[];
}

/** The warehouse and category lists, each loaded once and only with its view right. */
function useRecordLists(): Pick<OptionLists, 'warehouses' | 'categories'> {
  const { call, can, fail } = useSession();
  const [lists, setLists] = useState<Pick<OptionLists, 'warehouses' | 'categories'>>({ warehouses: [], categories: [] });
  useEffect(() => {
    let current = true;
    for (const entity of ['warehouses', 'categories'] as const) {
      if (!can(`${entity}.view`)) continue;
      call<Row[]>('catalog.list', { entity }).then(
        (rows) => current && setLists((previous) => ({ ...previous, [entity]: Array.isArray(rows) ? rows : [] })),
        (reason) => current && fail(reason),
      );
    }
    return () => {
      current = false;
    };
  }, [call, can, fail]);
  return lists;
}

/** The products matching the search text, keeping the chosen product selectable. */
function useProductOptions(search: string, productId: string): Row[] {
  const { call, can, fail } = useSession();
  const [found, setFound] = useState<Row[]>([]);
  const [selected, setSelected] = useState<Row | null>(null);
  useDebouncedEffect(
    search,
    (isCurrent) => {
      call<Row[]>('products.search', { search, limit: 100 }).then(
        (rows) => isCurrent() && setFound(Array.isArray(rows) ? rows : []),
        (reason) => isCurrent() && fail(reason),
      );
    },
    can('products.view'),
  );
  // Remember the chosen record so that a narrower search does not drop it from the select.
  useEffect(() => {
    if (productId === '') setSelected(null);
    else {
      const match = found.find((row) => row.id === productId);
      if (match) setSelected(match);
    }
  }, [productId, found]);
  if (selected && selected.id === productId && !found.some((row) => row.id === productId)) return [...found, selected];
  return found;
}

export interface ReportLoad {
  result: ReportResult;
  loading: boolean;
  failed: boolean;
  retry(): void;
}

/**
 * Loads the report for the arguments; while `enabled` is false nothing is asked and the last result stays.
 * `prepare` runs on each reply before it is shown.
 */
function useReportLoad(args: Record<string, unknown>, enabled: boolean, prepare: (reply: ReportResult) => Promise<void>): ReportLoad {
  const { call, fail } = useSession();
  const [result, setResult] = useState<ReportResult>(emptyResult);
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);
  const [retries, setRetries] = useState(0);
  const argumentsText = JSON.stringify(args);
  useEffect(() => setLoading(enabled), [argumentsText, retries, enabled]);
  useDebouncedEffect(`${argumentsText}#${retries}`, (isCurrent) => {
    call<ReportResult>('commercial.report', JSON.parse(argumentsText) as Record<string, unknown>)
      .then(async (reply) => {
        await prepare(reply);
        return reply;
      })
      .then(
        (reply) => {
          if (!isCurrent()) return;
          setResult(reply);
          setFailed(false);
        },
        (reason) => {
          if (!isCurrent()) return;
          setFailed(true);
          fail(reason);
        },
      )
      .finally(() => isCurrent() && setLoading(false));
  }, enabled);
  return { result, loading, failed, retry: () => setRetries((value) => value + 1) };
}

export function useAnalysisData(
  args: Record<string, unknown>,
  search: string,
  productId: string,
  enabled: boolean,
  prepare: (reply: ReportResult) => Promise<void>,
): ReportLoad & { options: OptionLists } {
  const lists = useRecordLists();
  const products = useProductOptions(search, productId);
  const load = useReportLoad(args, enabled, prepare);
  return { ...load, options: { ...lists, products } };
}
