import { useEffect, useRef, useState, type InputHTMLAttributes } from 'react';
import { useTranslation } from 'react-i18next';
import { isCalendarDate } from '../formats';

type InputProps = Omit<InputHTMLAttributes<HTMLInputElement>, 'type' | 'value' | 'onChange'>;

export interface DateFieldProps extends InputProps {
  /** The date as the back end takes it, year-month-day; empty when none. */
  value: string;
  /** Called with the year-month-day date the text reads, or empty while it reads none. */
  onChange(value: string): void;
}

const DAY_FIRST = /^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})$/;
const YEAR_FIRST = /^(\d{4})-(\d{2})-(\d{2})$/;

/** Day, month and year, the order both pages use (fr-MA and ar-MA). */
export function displayDate(iso: string): string {
  const match = YEAR_FIRST.exec(iso);
  return match ? `${match[3]}/${match[2]}/${match[1]}` : '';
}

/** The year-month-day date a typed text names (day first, or year-month-day as stored), or null. */
export function readDate(text: string): string | null {
  const trimmed = text.trim();
  const dayFirst = DAY_FIRST.exec(trimmed);
  const iso = dayFirst ? `${dayFirst[3]}-${dayFirst[2].padStart(2, '0')}-${dayFirst[1].padStart(2, '0')}` : trimmed;
  return isCalendarDate(iso) ? iso : null;
}

/**
 * A date typed day first, as every date on the page reads, whatever the
 * language of the browser or of the system: the browser's own date field
 * follows the system's language and, inside Arabic pages, mirrors its parts.
 * A text that names no date marks the field invalid with "error.INVALID_DATE".
 */
export function DateField({ value, onChange, ...input }: DateFieldProps) {
  const { t } = useTranslation();
  const [text, setText] = useState(() => displayDate(value));
  const field = useRef<HTMLInputElement>(null);

  // A new value from outside (a reset, a fresh form) replaces the text; one the text already reads does not.
  useEffect(() => {
    setText((current) => ((readDate(current) ?? '') === value ? current : displayDate(value)));
  }, [value]);

  useEffect(() => {
    field.current?.setCustomValidity(text.trim() !== '' && readDate(text) === null ? t('error.INVALID_DATE') : '');
  }, [text, t]);

  return (
    <input
      {...input}
      type="text"
      dir="ltr"
      inputMode="numeric"
      autoComplete="off"
      maxLength={10}
      placeholder="__/__/____"
      value={text}
      ref={field}
      onChange={(event) => {
        setText(event.target.value);
        onChange(readDate(event.target.value) ?? '');
      }}
    />
  );
}
