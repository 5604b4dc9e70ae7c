import { Plus } from 'lucide-react';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../../shell/components/Button';
import type { Row } from '../../shell/components/cells';
import { todayDate } from '../../shell/formats';
import { useSession } from '../../shell/SessionContext';
import type { DocumentKind } from './columns';
import { DocumentCard } from './DocumentCard';
import { DocumentList } from './DocumentList';
import type { OpenDocument } from './document';
import { ReversalForm } from './ReversalForm';
import { useDocumentList } from './useDocumentList';
import { useNameLists } from './useNameLists';
import './documents.css';

export interface StockDocumentsViewProps {
  kind?: DocumentKind;
  onCreate?: () => void;
  /** Raised by the parent after a posting so the list loads again. */
  revision?: number;
}

export function StockDocumentsView({ kind, onCreate, revision = 0 }: StockDocumentsViewProps) {
  const { t } = useTranslation();
  const { call, fail, done } = useSession();
  const list = useDocumentList(kind, revision);
  const names = useNameLists(kind);
  const [document, setDocument] = useState<OpenDocument | null>(null);
  const [reversing, setReversing] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const [reason, setReason] = useState('');
  const [busy, setBusy] = useState(false);
  const focusBefore = useRef<HTMLElement | null>(null);

  const open = (id: unknown) =>
    call<OpenDocument>('commercial.document', { id }).then((reply) => {
      // A related document replaces the open one; the focus still goes back to the list.
      if (!document) focusBefore.current = window.document.activeElement as HTMLElement | null;
      setDocument(reply);
    }, fail);

  const close = () => {
    setDocument(null);
    setReversing(false);
    setConfirming(false);
    const target = focusBefore.current;
    // The list is shown again first, so its button can take the focus.
    window.setTimeout(() => target?.focus(), 0);
  };

  const reverse = () => {
    if (!document) return;
    const id = document.header.id;
    setBusy(true);
    call('commercial.reverse', { id, reason, date: todayDate(), confirmed: true })
      .then(() => {
        done();
        setConfirming(false);
        setReversing(false);
        setReason('');
        list.reload();
        return call<OpenDocument>('commercial.document', { id }).then(setDocument);
      })
      .catch(fail)
      .finally(() => setBusy(false));
  };

  return (
    <div className="stock-documents">
      <div hidden={document !== null}>
        <DocumentList
          kind={kind}
          list={list}
          names={names}
          onOpen={(row: Row) => void open(row.id)}
          actions={
            onCreate && (
              <Button icon={<Plus aria-hidden="true" size={16} />} onClick={onCreate}>
                {t('new')}
              </Button>
            )
          }
        />
      </div>
      {document && (
        <DocumentCard
          document={document}
          onClose={close}
          onOpenRelated={(id) => void open(id)}
          onStartReversal={() => setReversing(true)}
          reversal={
            reversing && (
              <ReversalForm
                reason={reason}
                onReasonChange={setReason}
                confirming={confirming}
                onReview={() => setConfirming(true)}
                busy={busy}
                onConfirm={reverse}
                onCancelConfirm={() => setConfirming(false)}
                onCancel={() => {
                  setReversing(false);
                  setConfirming(false);
                }}
              />
            )
          }
        />
      )}
    </div>
  );
}
