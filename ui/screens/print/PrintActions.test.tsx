import { act, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { fr } from '../../i18n';
import { AppShell } from '../../shell/AppShell';
import { setTransportForTests } from '../../shell/bridge';
import { screens } from '../../shell/screens';
import { currentSessionToken, setSessionToken } from '../../shell/session';
import { useSession } from '../../shell/SessionContext';
import { fakeBridge, heldAnswer, renderWithShell, shownNotices, signInThroughForm, signOutThroughMenu } from '../../shell/testing';
import { PrintActions } from './PrintActions';
import { PrintPreviewDialog } from './PrintPreviewDialog';

// Prints a report that it loads when an action starts, as the analysis screens do.
function ReportScreen() {
  const { call } = useSession();
  const table = async () => {
    await call('commercial.report', { report: 'stock', for_print: true });
    return { title: 'Stock', headers: ['SKU'], rows: [['A-1']], columnKinds: ['code' as const], details: [], fileName: 'Etat_Stock' };
  };
  return <PrintActions table={table} />;
}

beforeEach(() => {
  screens.products = () => <ReportScreen />;
});
afterEach(() => {
  delete screens.products;
  setTransportForTests(null);
  setSessionToken(null);
});

/** Users sign in by name; the back end refuses a call without a token as a lapsed session. */
function printingBridge(report: Promise<unknown>) {
  const withToken = (answer: () => unknown) => (args: Record<string, unknown>) => (args.token ? answer() : Promise.reject('UNAUTHORIZED'));
  return fakeBridge({
    'app.info': () => ({ initialized: true, name: 'Korvel Depot One', productId: 'KORVEL_DEPOT_ONE', version: '1.0.0' }),
    'auth.login': ({ args }) => {
      const username = String((args as { username: string }).username);
      return { token: `token-${username}`, user: { id: username, name: username, username, role_id: 'r1', permissions: ['products.view'] } };
    },
    'auth.logout': () => ({ ok: true }),
    'commercial.report': withToken(() => report),
    'commercial.print': withToken(() => ({ html: '<p>Stock</p>' })),
    'plugin:dialog|save': () => '/tmp/etat.pdf',
    stock_document: withToken(() => ({ ok: true })),
  });
}

const modes = [fr['rework.preview'], fr['rework.pdf'], fr['rework.print']];
const cases = modes.flatMap((mode): [string, string, string, string | null][] => [
  [mode, 'answered', 'its user signed out', null],
  [mode, 'answered', 'another user signed in', 'karim'],
  [mode, 'refused as lapsed', 'another user signed in', 'karim'],
]);

describe('print actions', () => {
  it.each(cases)('"%s" whose report is %s after %s sends nothing more, opens nothing and says nothing', async (mode, answer, _, next) => {
    const report = heldAnswer();
    const calls = printingBridge(report.promise);
    renderWithShell(
      <>
        <AppShell />
        <PrintPreviewDialog />
      </>,
    );
    await signInThroughForm('amina');
    fireEvent.click(screen.getByRole('button', { name: mode }));
    await waitFor(() => expect(calls.map((call) => call.args.operation)).toContain('commercial.report'));
    await signOutThroughMenu();
    const sentBefore = calls.length;
    if (next) await signInThroughForm(next);

    await act(async () => {
      if (answer === 'answered') report.resolve({ rows: [] });
      else report.reject('UNAUTHORIZED');
    });
    const sent = calls.slice(sentBefore).map((call) => call.args.operation ?? call.cmd);
    expect(sent).toEqual(next ? ['auth.login', 'app.info'] : []);
    expect(screen.queryByRole('dialog')).toBeNull();
    expect(shownNotices()).toEqual([]);
    expect(currentSessionToken()).toBe(next ? `token-${next}` : null);
  });
});
