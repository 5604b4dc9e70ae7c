import { screen, waitFor } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { fr } from '../../i18n';
import { formatDateTime } from '../../shell/formats';
import { fakeBridge, makeTestI18n, renderWithShell } from '../../shell/testing';
import { TestSession } from '../../shell/testSession';
import { auditActionLabel } from './auditActionLabel';
import { AuditScreen } from './AuditScreen';

describe('auditActionLabel', () => {
  const t = makeTestI18n('fr').t;
  it.each([
    ['LOGIN_FAILED', fr['final.audit.LOGIN_FAILED']],
    ['STOCK_REVERSED', fr['final.audit.STOCK_REVERSED']],
    ['UNITS_SAVED', `${fr.units} · ${fr.save}`],
    ['ROLES_SAVED', `${fr.roles} · ${fr.save}`],
    ['SETTINGS_UPDATED', fr.settings],
    ['DOCUMENT_POSTED', fr.posted],
    ['REPORT_EXPORTED', fr['polish.exportSaved']],
    ['PRODUCT_IMPORT', fr.importProducts],
    ['CLIENT_IMPORT', fr.audit],
    ['PRODUCT_DELETED', fr.audit],
    ['units_SAVED', fr.audit],
    ['constructor', fr.audit],
  ])('%s reads %s', (action, label) => {
    expect(auditActionLabel(action, t)).toBe(label);
  });
});

describe('AuditScreen', () => {
  const show = (answer: () => unknown) => {
    const calls = fakeBridge({ 'audit.list': answer });
    renderWithShell(
      <TestSession permissions={['audit.view']}>
        <AuditScreen />
      </TestSession>,
    );
    return calls;
  };

  it('shows each entry with its time and the label of its action, 30 to a page', async () => {
    const rows = Array.from({ length: 31 }, (_, index) => ({
      id: `a${index}`,
      actor_id: '',
      action: index === 0 ? 'UNITS_SAVED' : 'LOGOUT',
      entity_id: '',
      details: '{}',
      created_at: `2026-03-01 10:${String(index).padStart(2, '0')}:00`,
    }));
    const calls = show(() => rows);
    expect(await screen.findByText(`${fr.units} · ${fr.save}`)).toBeTruthy();
    expect(screen.getByText(formatDateTime('2026-03-01 10:00:00', 'fr-MA'))).toBeTruthy();
    expect(screen.getAllByText(fr['final.audit.LOGOUT'])).toHaveLength(29);
    expect(calls).toEqual([{ cmd: 'stock_request', args: { token: null, operation: 'audit.list', args: {} } }]);
  });

  it('shows a failure as a notice and leaves the table empty', async () => {
    show(() => {
      throw 'FORBIDDEN';
    });
    expect(await screen.findByText(fr['error.FORBIDDEN'])).toBeTruthy();
    await waitFor(() => expect(screen.getByText(fr['polish.emptyCatalog'])).toBeTruthy());
  });
});
