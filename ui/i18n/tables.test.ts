import { readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
// The interface texts: every listed key, and the French and Arabic text each
// must carry word for word.
import quoted from './quoted-texts.json';
import { createInstance } from 'i18next';
import { translationOptions } from './index';
import { ar, fr, textFamilies } from './tables';
import { interfaceTexts } from './texts/interface';
import { frenchSingularTexts } from './texts/singulars';

const expectedKeys = Object.values(quoted.keyFamilies).flat();
const interfaceKeys = interfaceTexts.map(([key]) => key);
const tables = { fr, ar } as const;
const placeholders = (text: string) => [...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]).sort();

describe('translation tables', () => {
  it('hold exactly the 613 listed keys and the interface\'s own in both languages, and the French singular forms', () => {
    expect(expectedKeys).toHaveLength(613);
    const singulars = frenchSingularTexts.map(([key]) => key);
    expect(Object.keys(fr).sort()).toEqual([...expectedKeys, ...interfaceKeys, ...singulars].sort());
    expect(Object.keys(ar).sort()).toEqual([...expectedKeys, ...interfaceKeys].sort());
  });

  it('give the counted sentences quoted without a singular their French singular form', () => {
    const i18n = createInstance();
    void i18n.init(translationOptions('fr'));
    for (const [key, text] of frenchSingularTexts) {
      const base = key.replace(/_one$/, '');
      expect(quoted.fr[base as keyof typeof quoted.fr], key).toBeTruthy();
      expect(placeholders(text), key).toEqual(placeholders(fr[base]));
    }
    const counts = { created: 1, updated: 0, skipped: 0, rejected: 0 };
    expect(i18n.t('importSummary', { ...counts, count: 1 })).toBe('Import terminé : 1 créé, 0 mis à jour, 0 ignoré, 0 rejeté.');
    expect(i18n.t('importSummary', { ...counts, created: 2, count: 2 })).toBe('Import terminé : 2 créés, 0 mis à jour, 0 ignorés, 0 rejetés.');
    expect([1, 3].map((count) => i18n.t('importReview', { count }))).toEqual(['1 ligne à examiner', '3 lignes à examiner']);
    // Arabic keeps its own text for one, never the French singular.
    void i18n.changeLanguage('ar');
    expect(i18n.t('importReview', { count: 1 })).toBe(ar.importReview.replace('{{count}}', '1'));
  });

  it('define every key once across the partial tables', () => {
    const rows = textFamilies.flat().map(([key]) => key);
    expect(rows.filter((key, i) => rows.indexOf(key) !== i)).toEqual([]);
    expect(rows).toHaveLength(613);
  });

  it('write every key once in the source files', () => {
    // Rows start with the key; the list-page rows of crud.ts start with an
    // entity instead and are checked apart.
    const dir = resolve(import.meta.dirname, 'texts');
    const keys: string[] = [];
    const entities: string[] = [];
    // The French singular forms are rows of two texts, and the interface's own keys are not listed: both are checked apart.
    for (const file of readdirSync(dir).filter((f) => f.endsWith('.ts') && f !== 'singulars.ts' && f !== 'interface.ts')) {
      const source = readFileSync(resolve(dir, file), 'utf8');
      const split = source.indexOf('export const crudTexts');
      const listRows = split < 0 ? '' : source.slice(0, split);
      const rest = split < 0 ? source : source.slice(split);
      const rowStarts = /\[\s*'((?:[^'\\]|\\.)*)',/g;
      for (const m of rest.matchAll(rowStarts)) keys.push(m[1]);
      for (const m of listRows.matchAll(rowStarts)) entities.push(m[1]);
    }
    const twice = (list: string[]) => list.filter((key, i) => list.indexOf(key) !== i);
    expect(twice(keys)).toEqual([]);
    expect(twice(entities)).toEqual([]);
    expect(keys.length + entities.length * 5).toBe(613);
  });

  it('copy every quoted text exactly', () => {
    const differing = (['fr', 'ar'] as const).flatMap((lang) =>
      Object.entries(quoted[lang])
        .filter(([key, text]) => tables[lang][key] !== text)
        .map(([key, text]) => `${lang} ${key}: ${JSON.stringify(tables[lang][key])} instead of ${JSON.stringify(text)}`),
    );
    expect(differing).toEqual([]);
  });

  it('give every text in both languages, with the same placeholders', () => {
    const faults: string[] = [];
    for (const key of [...expectedKeys, ...interfaceKeys]) {
      if (!fr[key]?.trim() || !ar[key]?.trim()) faults.push(`${key}: empty text`);
      const frNames = placeholders(fr[key]);
      const arNames = placeholders(ar[key]);
      // Arabic spells out zero, one and two in the counted forms.
      const spelled = key.startsWith('crud.results_') && arNames.length === 0;
      if (!spelled && frNames.join() !== arNames.join()) faults.push(`${key}: {{${frNames}}} vs {{${arNames}}}`);
    }
    expect(faults).toEqual([]);
  });

  it('use the typographic apostrophe in French', () => {
    expect(Object.entries(fr).filter(([, text]) => text.includes("'"))).toEqual([]);
  });

  it('keep the list-page keys for the six list entities', () => {
    for (const entity of ['products', 'categories', 'units', 'warehouses', 'suppliers', 'clients']) {
      for (const field of ['subtitle', 'search', 'create', 'empty', 'emptyHint']) {
        expect(fr[`crud.${entity}.${field}`], `${entity}.${field}`).toBeTruthy();
      }
    }
  });
});
