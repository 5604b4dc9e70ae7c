import { useTranslation } from 'react-i18next';
import { drawsOwnHeader, pageDescriptionKey, pageIcons, pageTitleKey, type PageId } from './navigation';
import { screenKey, screens, type ScreenProps } from './screens';

export interface PageContentProps extends Omit<ScreenProps, 'page'> {
  page: PageId;
  permitted: boolean;
  remount: number;
}

/** A page whose screen is not part of the application yet: its title and nothing pretending to work. */
function PendingScreen({ page, showTitle }: { page: PageId; showTitle: boolean }) {
  const { t } = useTranslation();
  const Icon = pageIcons[page];
  return (
    <section className="pending-screen" aria-labelledby={showTitle ? `pending-${page}` : undefined}>
      {showTitle && (
        <h1 id={`pending-${page}`} className="page-title">
          {t(pageTitleKey(page))}
        </h1>
      )}
      <div className="pending-panel">
        <Icon aria-hidden="true" size={28} />
      </div>
    </section>
  );
}

export function PageContent({ page, permitted, remount, params, navigate, signOutLocally }: PageContentProps) {
  const { t } = useTranslation();
  const showHeader = !permitted || !drawsOwnHeader(page);
  const Screen = screens[page];
  return (
    <main id="main-content" className="content" tabIndex={-1}>
      {showHeader && (
        <header className="page-header">
          <h1 className="page-title">{t(pageTitleKey(page))}</h1>
          <p className="page-description">{t(pageDescriptionKey(page))}</p>
        </header>
      )}
      {!permitted ? (
        <p className="no-access" role="alert">
          {t('noAccess')}
        </p>
      ) : Screen ? (
        <Screen key={screenKey(page, remount, params)} page={page} params={params} navigate={navigate} signOutLocally={signOutLocally} />
      ) : (
        <PendingScreen key={page} page={page} showTitle={!showHeader} />
      )}
    </main>
  );
}
