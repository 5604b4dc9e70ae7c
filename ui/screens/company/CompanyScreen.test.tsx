import { fireEvent, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { fr } from '../../i18n';
import { fakeBridge, renderWithShell, type RecordedCall } from '../../shell/testing';
import { TestSession } from '../../shell/testSession';
import { CompanyScreen } from './CompanyScreen';

const argumentsOf = (calls: RecordedCall[], operation: string) =>
  calls.filter((call) => call.args.operation === operation).map((call) => call.args.args as Record<string, unknown>);

// jsdom decodes no images: each test says what size the chosen picture has.
const size = vi.hoisted(() => ({ width: 400, height: 200 }));
vi.mock('./imageSize', () => ({ imageSize: async () => size }));

const stored = [
  { key: 'company', value: 'Atlas Négoce' },
  { key: 'currency', value: 'MAD' },
  { key: 'ice', value: '001525374000088' },
  { key: 'address', value: null },
  { key: 'phone', value: '' },
  { key: 'email', value: '' },
];

function show(answers: Parameters<typeof fakeBridge>[0]) {
  const calls = fakeBridge({ 'company.get': () => stored, 'company.save': () => ({ ok: true }), ...answers });
  renderWithShell(
    <TestSession permissions={['settings.manage']}>
      <CompanyScreen />
    </TestSession>,
  );
  return calls;
}

const field = (labelKey: string) => screen.getByLabelText(fr[labelKey]) as HTMLInputElement;
const saveButton = () => screen.getByRole('button', { name: fr.save });
const pick = (file: File) => fireEvent.change(screen.getByTestId('logo-input'), { target: { files: [file] } });
const png = (bytes: number, type = 'image/png') => new File([new Uint8Array(bytes)], 'logo.png', { type });

describe('company screen', { timeout: 30_000 }, () => {
  it('saves every setting it loaded, with the edits, and previews them before saving', async () => {
    const calls = show({});
    await waitFor(() => expect(field('company').value).toBe('Atlas Négoce'));
    fireEvent.change(field('final.city'), { target: { value: 'Fès' } });
    fireEvent.change(field('address'), { target: { value: '12 rue Talaa' } });
    expect(screen.getByText('12 rue Talaa, Fès')).toBeTruthy();
    fireEvent.change(field('company'), { target: { value: '' } });
    expect(screen.getByRole('heading', { level: 3, name: fr.company })).toBeTruthy();
    fireEvent.click(saveButton());
    expect(await screen.findByText(fr.saved)).toBeTruthy();
    expect(argumentsOf(calls, 'company.save')).toEqual([
      { company: '', currency: 'MAD', ice: '001525374000088', address: '12 rue Talaa', city: 'Fès', phone: '', email: '' },
    ]);
  });

  it('saves nothing before the profile has loaded, and offers a retry after a failed load', async () => {
    let failures = 1;
    const calls = show({ 'company.get': () => (failures-- > 0 ? Promise.reject('STORAGE_ERROR') : stored) });
    expect(await screen.findByText(fr['error.STORAGE_ERROR'])).toBeTruthy();
    expect(saveButton().hasAttribute('disabled')).toBe(true);
    fireEvent.submit(saveButton().closest('form')!);
    expect(argumentsOf(calls, 'company.save')).toEqual([]);
    fireEvent.click(screen.getByRole('button', { name: fr['ux.retry'] }));
    await waitFor(() => expect(saveButton().hasAttribute('disabled')).toBe(false));
    expect(screen.queryByRole('button', { name: fr['ux.retry'] })).toBeNull();
  });

  it.each([
    ['a GIF', png(100, 'image/gif'), { width: 10, height: 10 }],
    ['a PNG over 256 KB', png(300 * 1024), { width: 10, height: 10 }],
    ['a JPEG 4000 pixels wide', png(1000, 'image/jpeg'), { width: 4000, height: 1000 }],
  ])('refuses %s and keeps the logo it had', async (_name, file, dimensions) => {
    show({ 'company.get': () => [...stored, { key: 'logo', value: 'data:image/png;base64,AAAA' }] });
    const thumbnail = () => screen.getByRole('img', { name: fr['final.logo'] }).getAttribute('src');
    await waitFor(() => expect(thumbnail()).toBe('data:image/png;base64,AAAA'));
    Object.assign(size, dimensions);
    pick(file);
    expect(await screen.findByText(fr['error.INVALID_INPUT'])).toBeTruthy();
    expect(thumbnail()).toBe('data:image/png;base64,AAAA');
  });

  it('takes a fitting logo, and removing it saves the empty text', async () => {
    const calls = show({});
    await waitFor(() => expect(saveButton().hasAttribute('disabled')).toBe(false));
    Object.assign(size, { width: 2048, height: 1 });
    pick(png(256 * 1024));
    const thumbnail = await screen.findByRole('img', { name: fr['final.logo'] });
    expect(thumbnail.getAttribute('src')).toMatch(/^data:image\/png;base64,/);
    fireEvent.click(screen.getByRole('button', { name: fr['final.removeLogo'] }));
    expect(screen.queryByRole('img', { name: fr['final.logo'] })).toBeNull();
    fireEvent.click(saveButton());
    await screen.findByText(fr.saved);
    expect(argumentsOf(calls, 'company.save')[0].logo).toBe('');
  });
});
