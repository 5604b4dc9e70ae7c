import './shell/app.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { initI18n } from './i18n';
import { AppShell } from './shell/AppShell';
import { NotificationProvider } from './shell/notifications';
import { PrintPreviewDialog } from './screens/print/PrintPreviewDialog';

initI18n();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <NotificationProvider>
      <AppShell />
      <PrintPreviewDialog />
    </NotificationProvider>
  </StrictMode>,
);
