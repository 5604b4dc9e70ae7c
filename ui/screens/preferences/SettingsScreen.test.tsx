import { fireEvent, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { fr } from '../../i18n';
import { PREFERENCES_EVENT } from '../../shell/preferences';
import { fakeBridge, renderWithShell } from '../../shell/testing';
import { TestSession } from '../../shell/testSession';
import { preferredWarehouseId, printPartShown } from './preferences';
import { SettingsScreen } from './SettingsScreen';

const warehouses = [
  { id: 'w2', name: 'Tanger', active: 1 },
  { id: 'w1', name: 'Casablanca', active: 1 },
  { id: 'w3', name: 'Fermé', active: 0 },
];

function show(listWarehouses: () => unknown = () => warehouses) {
  const navigate = vi.fn();
  const calls = fakeBridge({ 'catalog.list': listWarehouses });
  const view = renderWithShell(
    <TestSession permissions={['settings.manage', 'warehouses.view']}>
      <SettingsScreen page="settings" params={{}} navigate={navigate} signOutLocally={() => {}} />
    </TestSession>,
  );
  return { calls, navigate, ...view };
}

const openTab = (label: string) => fireEvent.click(screen.getByRole('button', { name: label }));
const select = (name: string) => document.querySelector<HTMLSelectElement>(`select[name="${name}"]`)!;
const optionTexts = (name: string) => Array.from(select(name).options).map((option) => option.text);

beforeEach(() => window.localStorage.clear());

describe('SettingsScreen', () => {
  it('lists the five tabs and shows the chosen one as current', () => {
    show();
    const tabs = ['rework.general', 'final.stockDefaults', 'rework.documents', 'rework.application', 'rework.security'];
    for (const key of tabs) expect(screen.getByRole('button', { name: fr[key] })).toBeTruthy();
    expect(screen.getByRole('button', { name: fr['rework.general'] }).getAttribute('aria-current')).toBe('true');
    openTab(fr['rework.security']);
    expect(screen.getByRole('heading', { level: 2, name: fr['rework.security'] })).toBeTruthy();
    expect(screen.getByText(fr['rework.securityInfo'])).toBeTruthy();
    expect(screen.getByRole('button', { name: fr['rework.general'] }).getAttribute('aria-current')).toBeNull();
  });

  it('shows the application as rows of product, version, currency and time zone', () => {
    show();
    openTab(fr['rework.application']);
    const rows = [...document.querySelectorAll('.info-row')].map((row) => [row.querySelector('dt')!.textContent, row.querySelector('dd')!.textContent]);
    expect(rows).toEqual([
      [fr.product, 'Korvel Depot One'],
      [fr.version, '1.0.0'],
      [fr['rework.currency'], 'MAD'],
      [fr['rework.timezone'], 'Africa/Casablanca'],
    ]);
  });

  it('switches the language at once and stores the theme with an event for the frame', () => {
    const { i18n } = show();
    const heard = vi.fn();
    window.addEventListener(PREFERENCES_EVENT, heard);
    fireEvent.change(select('theme'), { target: { value: 'dark' } });
    expect(window.localStorage.getItem('depotone.theme')).toBe('dark');
    expect(heard).toHaveBeenCalledTimes(1);
    window.removeEventListener(PREFERENCES_EVENT, heard);
    fireEvent.change(select('language'), { target: { value: 'ar' } });
    expect(i18n.language).toBe('ar');
    expect(window.localStorage.getItem('depotone.language')).toBe('ar');
  });

  it('offers the active warehouses by name and stores the default at once', async () => {
    const { calls } = show();
    openTab(fr['final.stockDefaults']);
    await waitFor(() => expect(optionTexts('default_warehouse_id')).toEqual([fr.select, 'Casablanca', 'Tanger']));
    fireEvent.change(select('default_warehouse_id'), { target: { value: 'w2' } });
    expect(preferredWarehouseId()).toBe('w2');
    fireEvent.change(select('default_warehouse_id'), { target: { value: '' } });
    expect(preferredWarehouseId()).toBe('');
    expect(calls.map((call) => call.args.args)).toEqual([{ entity: 'warehouses' }]);
  });

  it('keeps an archived default warehouse stored without offering it', async () => {
    window.localStorage.setItem('depotone.defaultWarehouse', 'w3');
    show();
    openTab(fr['final.stockDefaults']);
    await waitFor(() => expect(optionTexts('default_warehouse_id')).toHaveLength(3));
    expect(select('default_warehouse_id').value).toBe('');
    expect(preferredWarehouseId()).toBe('w3');
  });

  it('leaves the warehouse list empty without a notice when it cannot be read', async () => {
    show(() => {
      throw 'FORBIDDEN';
    });
    openTab(fr['final.stockDefaults']);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(optionTexts('default_warehouse_id')).toEqual([fr.select]);
    expect(screen.queryByText(fr['error.FORBIDDEN'])).toBeNull();
  });

  it('stores the print choices at once; only "false" hides a part', () => {
    const { navigate } = show();
    openTab(fr['rework.documents']);
    fireEvent.change(select('printOrientation'), { target: { value: 'landscape' } });
    expect(window.localStorage.getItem('depotone.printOrientation')).toBe('landscape');
    const logo = screen.getByRole('checkbox', { name: fr['rework.showLogo'] }) as HTMLInputElement;
    expect(logo.checked).toBe(true);
    fireEvent.click(logo);
    expect(window.localStorage.getItem('depotone.printLogo')).toBe('false');
    expect(printPartShown('Logo')).toBe(false);
    window.localStorage.removeItem('depotone.printLogo');
    expect(printPartShown('Logo')).toBe(true);
    fireEvent.click(screen.getByRole('checkbox', { name: fr['rework.showIce'] }));
    fireEvent.click(screen.getByRole('checkbox', { name: fr['rework.showIce'] }));
    expect(window.localStorage.getItem('depotone.printIce')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: fr['rework.company'] }));
    expect(navigate).toHaveBeenCalledWith('company');
  });
});
