import { useEffect, useRef, useState, type InputHTMLAttributes } from 'react';
import { useTranslation } from 'react-i18next';
import { isCalendarDate } from '../formats';
import { useFieldProblem } from './FormField';

type InputProps = Omit<InputHTMLAttributes<HTMLInputElement>, 'type' | 'value' | 'onChange'>;

export interface DateFieldProps extends InputProps {
  /** The date as the back end takes it, year-month-day; empty when none. */
  value: string;
  /**
   * Called with the year-month-day date the text names, empty for an empty
   * text, and the text itself while it names no date (never a calendar date,
   * so `isCalendarDate` tells it apart): a filter holding it asks for nothing.
   */
  onChange(value: string): void;
}

const DAY_FIRST = /^(\d{1,2})[/.-](\d{1,2})[/.-](\d{4})$/;
const YEAR_FIRST = /^(\d{4})-(\d{2})-(\d{2})$/;

/** Day, month and year, the order both pages use (fr-MA and ar-MA). */
export function displayDate(iso: string): string {
  const match = YEAR_FIRST.exec(iso);
  return match ? `${match[3]}/${match[2]}/${match[1]}` : '';
}

/** What `onChange` reports for a typed text. */
function reported(text: string): string {
  return readDate(text) ?? text.trim();
}

/** A text of a whole date's shape, day first or year first: naming no date, it is wrong at once, not half typed. */
const wholeDate = (text: string) => DAY_FIRST.test(text.trim()) || YEAR_FIRST.test(text.trim());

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
 * A text that names no date marks the field invalid with "error.INVALID_DATE",
 * which its `FormField` shows once the field is left, or at once for a text of
 * a whole date's shape ("31/02/2026").
 */
export function DateField({ value, onChange, ...input }: DateFieldProps) {
  const { t } = useTranslation();
  const [text, setText] = useState(() => displayDate(value));
  const field = useRef<HTMLInputElement>(null);
  const reportProblem = useFieldProblem();

  // A new value from outside (a reset, a fresh form) replaces the text; the one the text reports does not.
  useEffect(() => {
    setText((current) => (reported(current) === value ? current : displayDate(value)));
  }, [value]);

  useEffect(() => {
    const namesNoDate = text.trim() !== '' && readDate(text) === null;
    if (reportProblem) reportProblem(namesNoDate ? { key: 'error.INVALID_DATE', now: wholeDate(text) } : null);
    else field.current?.setCustomValidity(namesNoDate ? t('error.INVALID_DATE') : '');
  }, [text, t, reportProblem]);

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
        onChange(reported(event.target.value));
      }}
    />
  );
}
