import { cloneElement, isValidElement, useId, type ReactElement, type ReactNode } from 'react';

interface ControlProps {
  id?: string;
  required?: boolean;
  'aria-describedby'?: string;
  'aria-invalid'?: boolean;
}

export interface FormFieldProps {
  label: ReactNode;
  required?: boolean;
  help?: ReactNode;
  error?: ReactNode;
  className?: string;
  children: ReactElement<ControlProps>;
}

export function FormField({ label, required = false, help, error, className, children }: FormFieldProps) {
  const generatedId = useId();
  const control = isValidElement<ControlProps>(children) ? children : null;
  const id = control?.props.id ?? `field-${generatedId.replace(/:/g, '')}`;
  const helpId = help ? `${id}-help` : undefined;
  const errorId = error ? `${id}-error` : undefined;
  const describedBy = [control?.props['aria-describedby'], helpId, errorId].filter(Boolean).join(' ') || undefined;
  return (
    <div className={['form-field', className].filter(Boolean).join(' ')}>
      {/* The mark stays outside the label so the control's name is the label text alone. */}
      <span className="form-label-line">
        <label htmlFor={id} className="form-label">
          {label}
        </label>
        {required && (
          <span className="required-mark" aria-hidden="true">
            {' *'}
          </span>
        )}
      </span>
      {control
        ? cloneElement(control, {
            id,
            // A field marked required is required of its control too, so the form cannot be sent without it.
            required: control.props.required ?? (required || undefined),
            'aria-describedby': describedBy,
            'aria-invalid': error ? true : control.props['aria-invalid'],
          })
        : children}
      {help && (
        <p id={helpId} className="form-help">
          {help}
        </p>
      )}
      {error && (
        <p id={errorId} className="form-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
