import './operations.css';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { ScreenProps } from '../../shell/screens';
import { useSession } from '../../shell/SessionContext';
import { StockDocumentsView } from '../documents/StockDocumentsView';
import { createPermission, type OperationKind } from './model';
import { OperationForm } from './OperationForm';

/** The page of one operation kind: its documents and, on request, the form that posts one. */
export function OperationPage({ page, params }: ScreenProps) {
  const kind = page as OperationKind;
  const { t } = useTranslation();
  const { can } = useSession();
  const mayCreate = can(createPermission(kind));
  const [open, setOpen] = useState(params.create === true && mayCreate);
  const [revision, setRevision] = useState(0);
  const list = useRef<HTMLDivElement>(null);

  const close = () => {
    setOpen(false);
    // Back on the list, the keyboard resumes at its first button: the create action.
    requestAnimationFrame(() => list.current?.querySelector<HTMLButtonElement>('button:not(:disabled)')?.focus());
  };

  return (
    <section className="operation-page">
      <header className="page-header">
        <p className="trail">
          {t('stockGroup')} / {t(`workflow.${kind}.list`)}
          {open && ` / ${t(`workflow.${kind}.new`)}`}
        </p>
        <h1 className="page-title">{t(kind)}</h1>
        <p className="page-description">{t('polish.subtitle.operations')}</p>
      </header>
      <div ref={list} hidden={open}>
        <StockDocumentsView kind={kind} revision={revision} onCreate={mayCreate ? () => setOpen(true) : undefined} />
      </div>
      {open && (
        <OperationForm
          key={kind}
          kind={kind}
          onBack={close}
          onPosted={() => {
            close();
            setRevision((count) => count + 1);
          }}
        />
      )}
    </section>
  );
}
