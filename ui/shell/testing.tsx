// Test support: translations, a render helper and a fake bridge.
import { cleanup, fireEvent, render, screen, type RenderResult } from '@testing-library/react';
import { createInstance, type i18n as I18n } from 'i18next';
import type { ReactElement } from 'react';
import { afterEach } from 'vitest';
import { I18nextProvider, initReactI18next } from 'react-i18next';
import { fr, translationOptions, type Language } from '../i18n';
import { setTransportForTests, type Transport } from './bridge';
import { NotificationProvider } from './notifications';

// Registered for every test file that imports these helpers.
afterEach(() => cleanup());

/** A fresh instance over the application's own tables, so tests read the real texts. */
export function makeTestI18n(language: Language = 'fr'): I18n {
  const instance = createInstance();
  void instance.use(initReactI18next).init(translationOptions(language));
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

/**
 * A text matcher for a line whose text is split across elements (a figure
 * isolated in its own element, for one): the innermost element whose whole
 * text content matches.
 */
export function wholeText(expected: string | RegExp) {
  const matches = (text: string | null) => (typeof expected === 'string' ? text === expected : expected.test(text ?? ''));
  return (_content: string, element: Element | null) =>
    element !== null && matches(element.textContent) && ![...element.children].some((child) => matches(child.textContent));
}

/** An answer that the test gives by hand, once the page has asked for it. */
export function heldAnswer() {
  let resolve: (value: unknown) => void = () => {};
  let reject: (reason: unknown) => void = () => {};
  const promise = new Promise((settleWith, refuseWith) => {
    resolve = settleWith;
    reject = refuseWith;
  });
  return { promise, resolve, reject };
}

/** The notices shown at the moment. */
export const shownNotices = () => [...document.querySelectorAll('.toast')].map((toast) => toast.textContent);

/** Signs in through the rendered application's form (in French) and waits for its frame. */
export async function signInThroughForm(username: string): Promise<void> {
  fireEvent.change(await screen.findByLabelText(new RegExp(fr.username)), { target: { value: username } });
  fireEvent.change(screen.getByLabelText(new RegExp(fr.password), { selector: 'input' }), { target: { value: 'x' } });
  fireEvent.click(screen.getByRole('button', { name: fr.signIn }));
  await screen.findByRole('button', { name: new RegExp(fr['rework.userMenu']) });
}

/** Signs out through the account menu and waits for the sign-in form. */
export async function signOutThroughMenu(): Promise<void> {
  fireEvent.click(screen.getByRole('button', { name: new RegExp(fr['rework.userMenu']) }));
  fireEvent.click(screen.getByRole('menuitem', { name: fr.logout }));
  await screen.findByRole('button', { name: fr.signIn });
}
