// Sessions that end on purpose, once per interface language: signing out ends
// the session in the page at once, so that a click made while the engine still
// answers auth.logout sends nothing of it; users who change their own account
// are told so on the sign-in page. Neither says that the session expired.
import assert from 'node:assert/strict';
import { ADMIN, openAsAdmin } from './administrator.mjs';
import { test } from './harness.mjs';

const texts = {
  fr: {
    signIn: 'Connexion',
    userMenu: 'Menu du compte',
    logout: 'Déconnexion',
    products: 'Produits',
    users: 'Utilisateurs',
    rowActions: 'Actions pour',
    edit: 'Modifier',
    save: 'Enregistrer',
    dashboard: 'Tableau de bord',
    accountChanged: 'Votre compte a été modifié. Reconnectez-vous.',
  },
  ar: {
    signIn: 'تسجيل الدخول',
    userMenu: 'قائمة الحساب',
    logout: 'تسجيل الخروج',
    products: 'المنتجات',
    users: 'المستخدمون',
    rowActions: 'إجراءات',
    edit: 'تعديل',
    save: 'حفظ',
    dashboard: 'لوحة القيادة',
    accountChanged: 'تم تعديل حسابك. سجل الدخول مجدداً.',
  },
};

for (const language of ['fr', 'ar']) {
  const t = texts[language];

  test(`[${language}] signing out ends the session at once: a sidebar click while auth.logout is still answered sends nothing and says nothing`, async ({ page, openApp, host }) => {
    assert.deepEqual(await host.request('auth.setup', ADMIN), { ok: { ok: true } });
    const login = page.waitForResponse((response) => (response.request().postData() ?? '').includes('"auth.login"'));
    // A sign-in that fails fails the test below, not the whole run.
    login.catch(() => {});
    await openAsAdmin(page, openApp, language);
    const { token } = (await (await login).json()).ok;

    // Every request is recorded on its way to the host. auth.logout reaches
    // the engine at once; its answer comes back when the test lets it go.
    const sent = [];
    let releaseLogout;
    const logoutHeld = new Promise((resolve) => {
      releaseLogout = resolve;
    });
    await page.route('**/__test/invoke', async (route) => {
      const { cmd, args } = JSON.parse(route.request().postData() ?? '{}');
      sent.push([cmd === 'stock_request' ? args.operation : cmd, args?.token]);
      if (args?.operation !== 'auth.logout') return route.continue();
      const response = await route.fetch();
      await logoutHeld;
      await route.fulfill({ response });
    });

    // Where the user sees "Produits" in the sidebar, and clicks half a second after choosing to sign out.
    const entry = await page.getByRole('navigation').getByRole('button', { name: t.products, exact: true }).boundingBox();
    await page.getByRole('button', { name: new RegExp(`^${t.userMenu}`) }).click();
    const chosenAt = sent.length;
    await page.getByRole('menuitem', { name: t.logout }).click();
    await page.waitForTimeout(500);
    await page.mouse.click(entry.x + entry.width / 2, entry.y + entry.height / 2);
    await page.waitForTimeout(500);
    const whileHeld = {
      signInShown: await page.getByRole('button', { name: t.signIn }).isVisible(),
      notices: await page.locator('.toast').allInnerTexts(),
    };

    const answered = page.waitForResponse((response) => (response.request().postData() ?? '').includes('"auth.logout"'));
    releaseLogout();
    await answered;
    await page.waitForTimeout(1000);
    assert.deepEqual(
      { whileHeld, sent: sent.slice(chosenAt), notices: await page.locator('.toast').allInnerTexts() },
      { whileHeld: { signInShown: true, notices: [] }, sent: [['auth.logout', token]], notices: [] },
    );
    assert.deepEqual(await host.request('auth.me', {}, token), { err: 'UNAUTHORIZED' });
    assert.ok(await page.getByRole('button', { name: t.signIn }).isVisible());
  });

  test(`[${language}] saving one's own user record with a new password: the sign-in page says the account changed, and the new password signs in`, async ({ page, openApp, host }) => {
    assert.deepEqual(await host.request('auth.setup', ADMIN), { ok: { ok: true } });
    await openAsAdmin(page, openApp, language);
    await page.getByRole('navigation').getByRole('button', { name: t.users, exact: true }).click();
    await page.getByRole('button', { name: `${t.rowActions} ${ADMIN.name}` }).click();
    await page.getByRole('menuitem', { name: t.edit }).click();
    const password = 'un-nouveau-mot-de-passe';
    await page.locator('input[name="password"]').fill(password);
    await page.getByRole('button', { name: t.save, exact: true }).click();
    await page.getByRole('button', { name: t.signIn }).waitFor();
    await page.waitForTimeout(500);
    assert.deepEqual(await page.locator('.toast').allInnerTexts(), [t.accountChanged]);

    await page.locator('input[name="username"]').fill(ADMIN.username);
    await page.locator('input[name="password"]').fill(password);
    await page.getByRole('button', { name: t.signIn }).click();
    await page.getByRole('heading', { level: 1, name: t.dashboard }).waitFor();
  });
}
