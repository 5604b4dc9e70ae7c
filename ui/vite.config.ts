import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

// The logo is served under /branding/stock.svg, unhashed, as the page's icon.
function brandingLogo(): Plugin {
  return {
    name: 'depotone-branding',
    // Added after Vite's own asset handling so the path stays as written.
    transformIndexHtml: {
      order: 'post',
      handler: () => [
        {
          tag: 'link',
          attrs: { rel: 'icon', type: 'image/svg+xml', href: '/branding/stock.svg' },
          injectTo: 'head',
        },
      ],
    },
    generateBundle() {
      this.emitFile({
        type: 'asset',
        fileName: 'branding/stock.svg',
        source: readFileSync(resolve(import.meta.dirname, 'branding/stock.svg')),
      });
    },
  };
}

export default defineConfig({
  base: '/',
  publicDir: false,
  esbuild: { jsx: 'automatic' },
  plugins: [brandingLogo()],
  build: {
    outDir: process.env.DEPOTONE_UI_OUT ?? 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    cssCodeSplit: false,
    modulePreload: false,
    rollupOptions: {
      output: {
        inlineDynamicImports: true,
        entryFileNames: 'assets/index-[hash].js',
        assetFileNames: 'assets/index-[hash][extname]',
      },
    },
  },
  test: {
    environment: 'jsdom',
    include: ['**/*.test.{ts,tsx}'],
    exclude: ['node_modules/**', 'e2e/**'],
    setupFiles: ['./vitest.setup.ts'],
    // A file's first render pays for module warm-up; on a loaded machine that alone can pass 5 s.
    testTimeout: 20_000,
  },
});
