import { fireEvent, screen } from '@testing-library/react';
import { useState } from 'react';
import { describe, expect, it } from 'vitest';
import { fr } from '../../i18n';
import { renderWithShell } from '../testing';
import { DateField, readDate } from './DateField';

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
        <DateField aria-label="date" value={value} onChange={setValue} />
        <output>{value}</output>
        <button type="button" onClick={() => setValue('')}>
          reset
        </button>
      </>
    );
  }

  it('shows the day first, keeps a half-typed text, flags an impossible date and follows a reset', () => {
    renderWithShell(<Holder initial="2026-12-13" />);
    const field = screen.getByLabelText('date') as HTMLInputElement;
    expect(field.value).toBe('13/12/2026');
    fireEvent.change(field, { target: { value: '1/1/20' } });
    expect([field.value, screen.getByRole('status').textContent]).toEqual(['1/1/20', '']);
    fireEvent.change(field, { target: { value: '31/04/2026' } });
    expect(field.validationMessage).toBe(fr['error.INVALID_DATE']);
    fireEvent.change(field, { target: { value: '30/04/2026' } });
    expect([field.validity.valid, screen.getByRole('status').textContent]).toEqual([true, '2026-04-30']);
    fireEvent.click(screen.getByRole('button', { name: 'reset' }));
    expect(field.value).toBe('');
  });
});
