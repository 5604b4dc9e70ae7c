import { Children, cloneElement, isValidElement, type ReactElement, type ReactNode } from 'react';
import { DateField } from './DateField';
import { FormField } from './FormField';

interface LabelledControl {
  'aria-label'?: string;
  type?: string;
}

const NOT_TEXT = new Set(['checkbox', 'radio', 'button', 'submit', 'reset', 'hidden', 'file']);

function isTextControl(element: { type: unknown; props: LabelledControl }): boolean {
  if (element.type === 'select' || element.type === DateField) return true;
  return element.type === 'input' && !NOT_TEXT.has(element.props.type ?? 'text');
}

/** A row of filters; labelled text inputs and selects get a visible label through FormField. */
export function FilterBar({ children, className }: { children: ReactNode; className?: string }) {
  return (
    <div className={['filter-bar', className].filter(Boolean).join(' ')} role="group">
      {Children.map(children, (child) => {
        if (!isValidElement<LabelledControl>(child)) return child;
        const label = child.props['aria-label'];
        if (!isTextControl(child) || !label) return child;
        // The visible label names the control now; drop the duplicate accessible label.
        return <FormField label={label}>{cloneElement(child, { 'aria-label': undefined }) as ReactElement<{ id?: string }>}</FormField>;
      })}
    </div>
  );
}
