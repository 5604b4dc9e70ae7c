import type { ReactNode } from 'react';
import { useTranslation } from 'react-i18next';

export type Tone = 'positive' | 'negative' | 'warning' | 'neutral';

const tones: Record<string, Tone> = {
  ok: 'positive',
  active: 'positive',
  validated: 'positive',
  create: 'positive',
  out: 'negative',
  cancelled: 'negative',
  reject: 'negative',
  minimum: 'warning',
  reorder: 'warning',
  low: 'warning',
  draft: 'warning',
  update: 'warning',
};

export function toneOf(value: string): Tone {
  return tones[value] ?? 'neutral';
}

export function Badge({ tone, children }: { tone: Tone; children: ReactNode }) {
  return <span className={`badge tone-${tone}`}>{children}</span>;
}

export function StatusBadge({ value, fallbackKey = 'status' }: { value: string; fallbackKey?: string }) {
  const { t } = useTranslation();
  return <Badge tone={toneOf(value)}>{t(value, { defaultValue: t(fallbackKey) })}</Badge>;
}
