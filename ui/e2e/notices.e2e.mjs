// Notices stack in the bottom corner on the reading-end side, and three of
// them at once cover no heading, button or field, wherever the page is scrolled.
import assert from 'node:assert/strict';
import { adminToken, signInAsAdmin, useLanguage } from './administrator.mjs';
import { test } from './harness.mjs';
import { saveRecord } from './seed.mjs';

const texts = {
  fr: { products: 'Produits', export: 'Exporter en CSV' },
  ar: { products: 'المنتجات', export: 'تصدير CSV' },
};

/**
 * The headings, buttons and fields that a notice covers: the parts of them
 * that show on screen (inside every scrolling frame around them) and meet a notice.
 */
function coveredByNotices(page) {
  return page.evaluate(() => {
    const notices = [...document.querySelectorAll('.toast')].map((notice) => notice.getBoundingClientRect());
    const shown = (element) => {
      let box = element.getBoundingClientRect();
      let { left, top, right, bottom } = box;
      for (let frame = element.parentElement; frame; frame = frame.parentElement) {
        const style = getComputedStyle(frame);
        if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
        box = frame.getBoundingClientRect();
        left = Math.max(left, box.left);
        top = Math.max(top, box.top);
        right = Math.min(right, box.right);
        bottom = Math.min(bottom, box.bottom);
      }
      return { left: Math.max(left, 0), top: Math.max(top, 0), right: Math.min(right, innerWidth), bottom: Math.min(bottom, innerHeight) };
    };
    const covered = [];
    for (const element of document.querySelectorAll('h1, h2, h3, button, input, select, textarea, a[href]')) {
      if (element.closest('.toast-stack')) continue;
      const part = shown(element);
      if (part.right <= part.left || part.bottom <= part.top) continue;
      if (notices.some((notice) => part.left < notice.right && part.right > notice.left && part.top < notice.bottom && part.bottom > notice.top))
        covered.push(`${element.tagName} ${(element.textContent || element.getAttribute('aria-label') || element.name || '').trim().slice(0, 40)}`);
    }
    return covered;
  });
}

for (const language of ['fr', 'ar']) {
  const t = texts[language];
  test(`[${language}] three notices at once sit in the bottom corner on the reading-end side and cover no heading, button or field`, async ({ page, openApp, host }) => {
    const token = await adminToken(host);
    for (let index = 1; index <= 30; index++)
      await saveRecord(host, token, 'products', { sku: `ART-${index}`, name: `Article de démonstration numéro ${index}`, unit_id: 'piece' });
    await page.setViewportSize({ width: 1366, height: 800 });
    await useLanguage(page, language);
    await openApp();
    await signInAsAdmin(page, language);
    await page.getByRole('button', { name: t.products, exact: true }).click();
    await page.getByText('ART-30', { exact: true }).waitFor();

    // Three refused exports, three different error notices.
    await host.setDialogQueue([{ err: 'INVALID_PATH' }, { err: 'STORAGE_ERROR' }, { err: 'FORBIDDEN' }]);
    const exportButton = page.getByRole('button', { name: t.export });
    for (let index = 0; index < 3; index++) await exportButton.click();
    const notices = page.locator('.toast');
    await notices.nth(2).waitFor();

    const corner = await notices.evaluateAll((shown) =>
      shown.map((notice) => {
        const box = notice.getBoundingClientRect();
        return { bottom: innerHeight - box.bottom < 240, end: document.dir === 'rtl' ? box.left < 40 : innerWidth - box.right < 40 };
      }),
    );
    assert.deepEqual(corner, Array(3).fill({ bottom: true, end: true }));
    assert.deepEqual(await coveredByNotices(page), [], 'at the top of the page');
    await page.locator('table.data-table tbody tr').last().evaluate((row) => row.scrollIntoView({ block: 'end' }));
    assert.deepEqual(await coveredByNotices(page), [], 'at the end of the page');
    await page.locator('table.data-table tbody tr').nth(12).evaluate((row) => row.scrollIntoView({ block: 'end' }));
    assert.deepEqual(await coveredByNotices(page), [], 'in the middle of the page');
    assert.equal(await notices.count(), 3, 'the notices were all shown while measured');
  });
}
