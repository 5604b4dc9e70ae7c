import './shell/app.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { AppShell } from './shell/AppShell';
import { NotificationProvider } from './shell/notifications';

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <NotificationProvider>
      <AppShell />
    </NotificationProvider>
  </StrictMode>,
);
