// Test support shared by the catalogue screen's test files.
import { fireEvent, screen, within } from '@testing-library/react';
import { fr } from '../../i18n';
import { fakeBridge, renderWithShell, type RecordedCall } from '../../shell/testing';
import { TestSession as Session } from '../../shell/testSession';
import { CatalogueScreen } from './CatalogueScreen';
import type { CatalogueEntity, CatalogueRow } from './entities';

export { argumentsOf as operations } from '../testSession';

export type Answers = Record<string, (args: Record<string, unknown>) => unknown>;

export const ALL = ['products.view', 'products.manage', 'categories.view', 'categories.manage', 'units.view', 'users.manage', 'roles.manage'];

export function show(entity: CatalogueEntity, answers: Answers, permissions = ALL): RecordedCall[] {
  const calls = fakeBridge(answers);
  renderWithShell(
    <Session permissions={permissions}>
      <CatalogueScreen page={entity} params={{}} navigate={() => {}} signOutLocally={() => {}} />
    </Session>,
  );
  return calls;
}

/** Answers catalog.list from a table of rows by entity. */
export const listOf =
  (tables: Partial<Record<CatalogueEntity, CatalogueRow[]>>) =>
  ({ args }: Record<string, unknown>) =>
    tables[(args as { entity: CatalogueEntity }).entity] ?? [];

export const categories: CatalogueRow[] = [
  { id: 'c2', name: 'Anciens', notes: '', active: 0, created_at: '2026-01-01 10:00:00' },
  { id: 'c1', name: 'Boissons', notes: 'froid', active: 1, created_at: '2026-01-02 10:00:00' },
];

export async function openRowMenu(name: string) {
  fireEvent.click(await screen.findByRole('button', { name: `${fr['uxfinal.rowActions']} ${name}` }));
  return screen.getByRole('menu');
}

export async function chooseRowAction(name: string, action: string) {
  fireEvent.click(within(await openRowMenu(name)).getByRole('menuitem', { name: action }));
}
