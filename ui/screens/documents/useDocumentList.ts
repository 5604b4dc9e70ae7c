import { useEffect, useRef, useState } from 'react';
import type { Row } from '../../shell/components/cells';
import { useSession } from '../../shell/SessionContext';
import { KIND_BATCH, PAGE_SIZE, type DocumentKind } from './columns';

/** Typing, paging and reloads settle for this long before one load starts. */
export const LOAD_DELAY_MS = 250;

export interface DocumentList {
  rows: Row[];
  /** With a kind: every row of that kind fetched; without one, the rows of the page. */
  keptCount: number;
  loading: boolean;
  failed: boolean;
  page: number;
  setPage(page: number): void;
  search: string;
  setSearch(search: string): void;
  /** Loads again at once (the retry of a failed load). */
  retry(): void;
  /** Loads again after the usual delay (after a reversal). */
  reload(): void;
}

export function useDocumentList(kind: DocumentKind | undefined, revision: number): DocumentList {
  const { call, fail } = useSession();
  const [page, setPage] = useState(0);
  const [search, setSearchText] = useState('');
  const [reloads, setReloads] = useState(0);
  const immediate = useRef(false);
  const [rows, setRows] = useState<Row[]>([]);
  const [kept, setKept] = useState(0);
  const [loading, setLoading] = useState(true);
  const [failed, setFailed] = useState(false);

  useEffect(() => {
    let superseded = false;
    const load = async () => {
      setLoading(true);
      try {
        if (!kind) {
          const reply = await call<Row[]>('commercial.documents', { search, offset: page * PAGE_SIZE, limit: PAGE_SIZE });
          if (superseded) return;
          setRows(reply);
          setKept(reply.length);
        } else {
          // The list answers every kind, so one kind is gathered batch by batch.
          const matching: Row[] = [];
          for (let offset = 0; ; offset += KIND_BATCH) {
            const batch = await call<Row[]>('commercial.documents', { search, offset, limit: KIND_BATCH });
            if (superseded) return;
            matching.push(...batch.filter((row) => row.kind === kind));
            if (batch.length < KIND_BATCH) break;
          }
          setRows(matching.slice(page * PAGE_SIZE, (page + 1) * PAGE_SIZE));
          setKept(matching.length);
        }
        setFailed(false);
        setLoading(false);
      } catch (reason) {
        if (superseded) return;
        setLoading(false);
        setFailed(true);
        fail(reason);
      }
    };
    const timer = window.setTimeout(load, immediate.current ? 0 : LOAD_DELAY_MS);
    immediate.current = false;
    return () => {
      superseded = true;
      window.clearTimeout(timer);
    };
  }, [call, fail, kind, page, search, revision, reloads]);

  return {
    rows,
    keptCount: kept,
    loading,
    failed,
    page,
    setPage,
    search,
    setSearch: (text) => {
      setSearchText(text);
      setPage(0);
    },
    retry: () => {
      immediate.current = true;
      setReloads((value) => value + 1);
    },
    reload: () => setReloads((value) => value + 1),
  };
}
