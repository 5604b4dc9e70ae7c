import { fireEvent, render, screen } from '@testing-library/react';
import { useState } from 'react';
import { I18nextProvider } from 'react-i18next';
import { describe, expect, it } from 'vitest';
import { fr } from '../../i18n';
import { makeTestI18n } from '../../shell/testing';
import { PermissionPicker } from './PermissionPicker';
import { parsePermissions, permissionGroupOf, permissionGroups, permissionLabelKeys, permissionNames } from './permissions';

const builtInOperator =
  '["products.view","categories.view","units.view","suppliers.view","clients.view","warehouses.view","stock.view","stock.entry","stock.exit","stock.transfer","reports.view"]';

describe('permission groups and labels', () => {
  it('puts every name in its group, in the table order', () => {
    const grouped = Object.fromEntries(permissionGroups.map((group) => [group, permissionNames.filter((name) => permissionGroupOf(name) === group)]));
    expect(grouped).toEqual({
      catalogue: [
        'products.export',
        'products.view',
        'products.manage',
        'categories.view',
        'categories.manage',
        'units.view',
        'units.manage',
        'suppliers.view',
        'suppliers.manage',
        'clients.view',
        'clients.manage',
        'warehouses.view',
        'warehouses.manage',
      ],
      stockGroup: ['stock.reverse', 'stock.view', 'stock.entry', 'stock.exit', 'stock.transfer', 'stock.adjust'],
      inventory: ['stock.inventory'],
      'final.importExport': ['products.import', 'reports.export'],
      reports: ['reports.view'],
      administration: ['users.manage', 'roles.manage', 'settings.manage', 'backup.manage', 'audit.view'],
    });
  });

  it.each([
    ['stock.inventory', ['final.inventoryPermission']],
    ['products.view', ['products', 'polish.permissionView']],
    ['units.manage', ['units', 'polish.permissionManage']],
    ['stock.adjust', ['stock', 'adjustment']],
    ['products.import', ['products', 'import']],
    ['stock.reverse', ['stock', 'reverse']],
  ])('labels %s with %j', (name, keys) => {
    expect(permissionLabelKeys(name)).toEqual(keys);
    for (const key of keys) expect(fr).toHaveProperty([key]);
  });

  it.each([
    ['the stored text', '["a","b"]', ['a', 'b']],
    ['nothing', undefined, []],
    ['broken text', '[oops', []],
    ['a text that is not an array', '"a"', []],
  ])('reads %s as a selection', (_, stored, expected) => {
    expect(parsePermissions(stored)).toEqual(expected);
  });
});

describe('PermissionPicker', () => {
  function Harness({ initial }: { initial: string[] }) {
    const [selected, setSelected] = useState(initial);
    return (
      <>
        <PermissionPicker selected={selected} onChange={setSelected} />
        <output>{JSON.stringify(selected)}</output>
      </>
    );
  }

  const box = (name: string) => document.querySelector<HTMLInputElement>(`input[value="${name}"]`)!;

  it('shows the built-in operator role with its eleven names checked, and the hint', () => {
    render(
      <I18nextProvider i18n={makeTestI18n()}>
        <Harness initial={parsePermissions(builtInOperator)} />
      </I18nextProvider>,
    );
    expect(document.querySelectorAll('input:checked')).toHaveLength(11);
    expect(screen.getByText(fr.permissionHint)).toBeTruthy();
    expect(screen.getByText(`${fr.stock} · ${fr.entry}`)).toBeTruthy();
  });

  it('appends a checked name, removes every copy of an unchecked one, and checks nothing else', () => {
    render(
      <I18nextProvider i18n={makeTestI18n()}>
        <Harness initial={['stock.entry', 'stock.view', 'stock.entry']} />
      </I18nextProvider>,
    );
    fireEvent.click(box('stock.entry'));
    fireEvent.click(box('products.manage'));
    fireEvent.click(box('stock.entry'));
    expect(screen.getByRole('status').textContent).toBe('["stock.view","products.manage","stock.entry"]');
    expect(box('products.view').checked).toBe(false);
  });
});
