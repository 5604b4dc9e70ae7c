import { cleanup, fireEvent, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { fr } from '../../i18n';
import { renderWithShell } from '../testing';
import { DateField, readDate } from './DateField';
import { FormField } from './FormField';

describe('DateField', () => {
  it.each([
    ['13/12/2026', '2026-12-13'],
    ['3/1/2026', '2026-01-03'],
    ['13.12.2026', '2026-12-13'],
    ['13-12-2026', '2026-12-13'],
    ['2026-12-13', '2026-12-13'],
    [' 01/02/2026 ', '2026-02-01'],
    ['30/02/2026', null],
    ['12/13/2026', null],
    ['13/12/26', null],
    ['', null],
  ])('reads %j as %j', (text, date) => {
    expect(readDate(text)).toBe(date);
  });

  function Holder({ initial }: { initial: string }) {
    const [value, setValue] = useState(initial);
    return (
      <>
        <FormField label="date">
          <DateField value={value} onChange={setValue} />
        </FormField>
        <output>{value}</output>
        <button type="button" onClick={() => setValue('')}>
          reset
        </button>
      </>
    );
  }

  const shown = () => [(screen.getByLabelText('date') as HTMLInputElement).value, screen.getByRole('status').textContent];
  const explanation = () => screen.queryByRole('alert')?.textContent ?? null;

  it('shows the day first and reports what a typed text names, or the text itself while it names no date', () => {
    renderWithShell(<Holder initial="2026-12-13" />);
    const field = screen.getByLabelText('date') as HTMLInputElement;
    expect(shown()).toEqual(['13/12/2026', '2026-12-13']);
    fireEvent.change(field, { target: { value: '1/1/20' } });
    expect(shown()).toEqual(['1/1/20', '1/1/20']);
    expect(field.validationMessage).toBe(fr['error.INVALID_DATE']);
    fireEvent.change(field, { target: { value: '30/04/2026' } });
    expect([field.validity.valid, ...shown()]).toEqual([true, '30/04/2026', '2026-04-30']);
    // A reset reaches the field whatever it held, a text naming no date included.
    fireEvent.change(field, { target: { value: '31/02/2026' } });
    fireEvent.click(screen.getByRole('button', { name: 'reset' }));
    expect(shown()).toEqual(['', '']);
  });

  it('explains a text naming no date at once when it has a whole date\'s shape, else once the field is left', () => {
    renderWithShell(<Holder initial="" />);
    const field = screen.getByLabelText('date') as HTMLInputElement;
    fireEvent.change(field, { target: { value: '13/12/26' } });
    expect(explanation()).toBeNull();
    fireEvent.blur(field);
    expect(explanation()).toBe(fr['error.INVALID_DATE']);
    expect(field.getAttribute('aria-invalid')).toBe('true');
    fireEvent.change(field, { target: { value: '13/12/2026' } });
    expect(explanation()).toBeNull();
    cleanup();

    renderWithShell(<Holder initial="" />);
    fireEvent.change(screen.getByLabelText('date'), { target: { value: '31/02/2026' } });
    expect(explanation()).toBe(fr['error.INVALID_DATE']);
  });
});
