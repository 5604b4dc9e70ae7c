import './operations.css';
import { useRef, useState } from 'react';
import { useTranslation } from 'react-i18next';
import type { ScreenProps } from '../../shell/screens';
import { useSession } from '../../shell/SessionContext';
import { KindDocumentList } from './KindDocumentList';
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
  const section = useRef<HTMLElement>(null);

  const close = () => {
    setOpen(false);
    // Back on the list, the keyboard resumes at its header button.
    requestAnimationFrame(() => section.current?.querySelector<HTMLButtonElement>('header button')?.focus());
  };

  return (
    <section ref={section} className="operation-page">
      <header className="page-header">
        <p className="trail">
          {t('stockGroup')} / {t(`workflow.${kind}.list`)}
          {open && ` / ${t(`workflow.${kind}.new`)}`}
        </p>
        <h1 className="page-title">{t(kind)}</h1>
        <p className="page-description">{t('polish.subtitle.operations')}</p>
      </header>
      <div hidden={open}>
        <KindDocumentList kind={kind} revision={revision} onCreate={mayCreate ? () => setOpen(true) : undefined} />
      </div>
      {open && (
        <OperationForm
          key={kind}
          kind={kind}
          onBack={close}
          onPosted={() => {
            setOpen(false);
            setRevision((count) => count + 1);
          }}
        />
      )}
    </section>
  );
}
