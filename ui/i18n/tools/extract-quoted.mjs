#!/usr/bin/env node
// Pulls the key list and every quoted French/Arabic interface text out of the
// product description into ui/i18n/quoted-texts.json, the fixture the table
// tests compare against. Run once after the description changes:
//   node ui/i18n/tools/extract-quoted.mjs DESCRIPTION.md [--check]
// With --check it only reports whether the committed fixture is current.
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const fixturePath = resolve(here, '../quoted-texts.json');
const args = process.argv.slice(2);
const check = args.includes('--check');
const source = args.find((a) => !a.startsWith('--'));
if (!source) {
  console.error('usage: extract-quoted.mjs DESCRIPTION.md [--check]');
  process.exit(2);
}
const text = readFileSync(source, 'utf8');
const lines = text.split('\n');

const problems = [];

// --- sections: "# Part N.NNN: Title" ---------------------------------------
function sectionOf(lineIndex) {
  for (let i = lineIndex; i >= 0; i--) {
    const m = /^# Part (\d+\.\d+)/.exec(lines[i]);
    if (m) return m[1];
  }
  return '';
}

// --- the complete key list, by family ----------------------------------------
const families = {};
const familyLine = /^- (.+?) \((\d+)\): (.+)$/;
const start = lines.findIndex((l) => l.startsWith('The complete key list, by family'));
if (start < 0) throw new Error('key list not found');
for (let i = start + 1; i < lines.length && !lines[i].startsWith('**'); i++) {
  const m = familyLine.exec(lines[i]);
  if (!m) continue;
  const [, rawName, count, rest] = m;
  const name = rawName === 'keys without a family' ? '' : rawName;
  families[name] = { count: Number(count), keys: rest.startsWith('the keys of the table above') ? null : rest.replace(/\.$/, '').split(', ') };
}

// --- texts -------------------------------------------------------------------
const fr = {};
const ar = {};
const origins = {};
function record(table, lang, key, value, lineIndex) {
  const where = `${sectionOf(lineIndex)}:${lineIndex + 1}`;
  if (key in table && table[key] !== value) {
    problems.push(`${lang} ${key}: "${table[key]}" (${origins[lang + key]}) vs "${value}" (${where})`);
    return;
  }
  table[key] = value;
  origins[lang + key] = where;
}

const Q = '"([^"]*)"';
const K = '(?:"([A-Za-z][\\w.]*)"|`([A-Za-z][\\w.]*)`)';
const cells = (line) => line.split('|').slice(1, -1).map((c) => c.trim());

// Tables whose header is "key | French | Arabic" or "key | French text".
let tableKind = null;
let errorKeys = [];
lines.forEach((line, i) => {
  if (!line.startsWith('|')) {
    tableKind = null;
    return;
  }
  const c = cells(line);
  if (c[0] === 'key' && c[1] === 'French' && c[2] === 'Arabic') {
    tableKind = 'fr+ar';
    return;
  }
  if (c[0] === 'key' && c[1] === 'French text') {
    tableKind = 'fr';
    return;
  }
  if (!tableKind || /^-+$/.test(c[0])) return;
  const key = /^["`](.+)["`]$/.exec(c[0])?.[1];
  const frText = /^"(.*)"$/.exec(c[1])?.[1];
  const arText = tableKind === 'fr+ar' ? /^"(.*)"$/.exec(c[2])?.[1] : undefined;
  if (!key || frText === undefined || (tableKind === 'fr+ar' && arText === undefined)) {
    problems.push(`unreadable table row at ${i + 1}: ${line}`);
    return;
  }
  if (key.startsWith('error.')) errorKeys.push(key);
  record(fr, 'fr', key, frText, i);
  if (arText !== undefined) record(ar, 'ar', key, arText, i);
});

// Quotes in running text. Each pattern names a key (in double quotes or
// backticks) right next to its French text.
const known = new Set(Object.values(families).flatMap((f) => f.keys ?? []).concat(errorKeys));
// Only the interface Parts quote interface texts; elsewhere quotes are data.
const interfaceParts = new Set(['1.107', '2.130', '2.131', '2.132', '2.133', '2.134', '2.135', '2.136', '2.137', '3.106', '3.107', '3.124', '3.125', '4.105', '4.106', '4.125', '4.141', '5.106', '6.106']);
// "key" "Text" and "key", "Text" pair a key with its text only in the
// translations' own prose; elsewhere they are lists of keys or values.
const pairedInProse = [new RegExp(`${K},? ${Q}`, 'g')];
const inline = [
  // "key" ("Text")  /  `key` ("Text")
  new RegExp(`${K} \\(${Q}\\)`, 'g'),
  // (`key`, "Text")
  new RegExp(`\\(${K}, ${Q}\\)`, 'g'),
];
// "Text" button (`key`)  /  "Text" button (key `key`)
const textBeforeKey = new RegExp(`${Q} button \\((?:key )?${K}\\)`, 'g');
// `CODE` ("Text"): an error code with its text.
const codeText = new RegExp(`\`([A-Z][A-Z_]+)\` \\(${Q}\\)`, 'g');

lines.forEach((line, i) => {
  const part = sectionOf(i);
  if (line.startsWith('|') || !interfaceParts.has(part)) return;
  // A quoted word that is itself a key names a text; it is not one.
  const take = (key, value) => {
    if (known.has(key) && !known.has(value)) record(fr, 'fr', key, value, i);
  };
  for (const re of part === '2.131' ? [...pairedInProse, ...inline] : inline) {
    for (const m of line.matchAll(re)) take(m[1] ?? m[2], m[3]);
  }
  for (const m of line.matchAll(textBeforeKey)) take(m[2] ?? m[3], m[1]);
  for (const m of line.matchAll(codeText)) take(`error.${m[1]}`, m[2]);
});

// The report titles are listed in the order of the report buttons.
const kindsLine = lines.findIndex((l) => l.startsWith('`reportKinds`'));
if (kindsLine >= 0) {
  const line = lines[kindsLine];
  const kinds = [...line.slice(0, line.indexOf('.')).matchAll(/"(\w+)"/g)].map((m) => m[1]);
  const titlesPart = line.slice(line.indexOf('(keys report_<name>):'));
  const titles = [...titlesPart.slice(0, titlesPart.indexOf(';')).matchAll(/"([^"]+)"/g)].map((m) => m[1]);
  if (kinds.length !== titles.length) problems.push(`report titles: ${kinds.length} kinds, ${titles.length} titles`);
  kinds.forEach((kind, n) => record(fr, 'fr', `report_${kind}`, titles[n], kindsLine));
  const described = /\(key final\.report\.<name>\), for example "([^"]+)" for the (\w+)/.exec(line);
  if (described) record(fr, 'fr', `final.report.${described[2]}`, described[1], kindsLine);
  else problems.push('report description not found');
}

// --- the key list ---------------------------------------------------------------
if (families.error) families.error.keys = errorKeys;
const keyFamilies = {};
for (const [name, family] of Object.entries(families)) {
  if (family.keys.length !== family.count) problems.push(`family ${name || '(none)'}: ${family.keys.length} keys, ${family.count} announced`);
  keyFamilies[name] = family.keys;
}
const allKeys = Object.values(keyFamilies).flat();
const seen = new Set();
for (const key of allKeys) {
  if (seen.has(key)) problems.push(`key listed twice: ${key}`);
  seen.add(key);
}
for (const key of [...Object.keys(fr), ...Object.keys(ar)]) {
  if (!seen.has(key)) problems.push(`quoted text for a key outside the list: ${key}`);
}

const sorted = (o) => Object.fromEntries(Object.entries(o).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)));
const fixture = JSON.stringify({ keyFamilies, fr: sorted(fr), ar: sorted(ar) }, null, 2) + '\n';

for (const p of problems) console.error(`warning: ${p}`);
if (check) {
  let current = '';
  try {
    current = readFileSync(fixturePath, 'utf8');
  } catch {}
  if (current !== fixture) {
    console.error('quoted-texts.json is out of date');
    process.exit(1);
  }
  console.log('quoted-texts.json is current');
} else {
  writeFileSync(fixturePath, fixture);
  console.log(`${allKeys.length} keys, ${Object.keys(fr).length} French and ${Object.keys(ar).length} Arabic quoted texts -> ${fixturePath}`);
}
