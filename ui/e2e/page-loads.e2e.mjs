import assert from 'node:assert/strict';
import { test } from './harness.mjs';

test('the page loads from the embedded files and shows its first screen', async ({ page, openApp }) => {
  const response = await openApp();
  assert.equal(response.status(), 200);
  assert.match(response.headers()['content-security-policy'], /^default-src 'self';/);
  assert.equal(await page.title(), 'Korvel Depot One');
  assert.ok(await page.locator('#root').innerText());
});
