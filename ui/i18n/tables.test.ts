import { readdirSync, readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import quoted from './quoted-texts.json';
import { ar, fr, textFamilies } from './tables';

const expectedKeys = Object.values(quoted.keyFamilies).flat();
const tables = { fr, ar } as const;
const placeholders = (text: string) => [...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]).sort();

describe('translation tables', () => {
  it('hold exactly the 613 listed keys in both languages', () => {
    expect(expectedKeys).toHaveLength(613);
    expect(Object.keys(fr).sort()).toEqual([...expectedKeys].sort());
    expect(Object.keys(ar).sort()).toEqual([...expectedKeys].sort());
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
    for (const file of readdirSync(dir).filter((f) => f.endsWith('.ts'))) {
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
    for (const key of expectedKeys) {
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
