// Test support: a small translation table and a render helper. Texts are
// prefixed with the key so assertions can tell which key was shown.
import { cleanup, render, type RenderResult } from '@testing-library/react';
import { createInstance, type i18n as I18n } from 'i18next';
import type { ReactElement } from 'react';
import { afterEach } from 'vitest';
import { I18nextProvider, initReactI18next } from 'react-i18next';
import { setTransportForTests, type Transport } from './bridge';
import { NotificationProvider } from './notifications';

// Registered for every test file that imports these helpers.
afterEach(() => cleanup());

const french: Record<string, string> = {
  'common.errorOccurred': 'Opération impossible. Réessayez.',
  'common.close': 'Fermer',
  'common.cancel': 'Annuler',
  'common.confirm': 'Confirmer',
  'common.loading': 'Chargement…',
  'error.UNAUTHORIZED': 'Session expirée. Reconnectez-vous.',
  'error.INVALID_CREDENTIALS': 'Identifiant ou mot de passe incorrect.',
  'recovery.minimum': 'Au moins 10 caractères.',
  'crud.results_one': '{{value}} résultat',
  'crud.results_other': '{{value}} résultats',
  'ux.results': '{{value}} lignes',
  'polish.emptyCatalog': 'Aucun élément.',
  'final.overwrite': 'Remplacer ?',
  'final.overwriteTitle': 'Remplacer le fichier',
  noAccess: 'Aucun module autorisé. Contactez votre administrateur.',
  nativeOnly: 'Lancez l’application de bureau pour accéder aux données locales.',
  status: 'Statut',
  active: 'Actif',
  audit: 'Journal d’audit',
  products: 'Produits',
  dashboard: 'Tableau de bord',
};

export function makeTestI18n(language = 'fr'): I18n {
  const instance = createInstance();
  void instance.use(initReactI18next).init({
    lng: language,
    fallbackLng: 'fr',
    resources: { fr: { translation: french }, ar: { translation: {} } },
    keySeparator: false,
    nsSeparator: false,
    interpolation: { escapeValue: false },
    initAsync: false,
  });
  return instance;
}

export function renderWithShell(ui: ReactElement, i18n: I18n = makeTestI18n()): RenderResult & { i18n: I18n } {
  const result = render(
    <I18nextProvider i18n={i18n}>
      <NotificationProvider>{ui}</NotificationProvider>
    </I18nextProvider>,
  );
  return { ...result, i18n };
}

export interface RecordedCall {
  cmd: string;
  args: Record<string, unknown>;
}

/** A fake bridge: answers each operation (or command) from a table; records every call. */
export function fakeBridge(answers: Record<string, (args: Record<string, unknown>) => unknown>): RecordedCall[] {
  const calls: RecordedCall[] = [];
  const transport: Transport = async (cmd, args) => {
    calls.push({ cmd, args });
    const name = cmd === 'stock_request' ? String(args.operation) : cmd;
    const answer = answers[name];
    if (!answer) throw 'UNKNOWN_OPERATION';
    return answer(args);
  };
  setTransportForTests(transport);
  return calls;
}
