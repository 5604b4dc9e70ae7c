import {
  cloneElement,
  createContext,
  isValidElement,
  useContext,
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type ReactElement,
  type ReactNode,
} from 'react';
import { useTranslation } from 'react-i18next';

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

/**
 * What a control finds wrong with its own text, beyond what the browser checks
 * (a date field whose text names no date): the key of its explanation, and
 * whether to show it before the field is left.
 */
export interface FieldProblem {
  key: string;
  now: boolean;
}

const FieldProblemContext = createContext<((problem: FieldProblem | null) => void) | null>(null);

/** Inside a `FormField`, reports the control's own problem to it; null outside one. */
export const useFieldProblem = () => useContext(FieldProblemContext);

type FieldControl = HTMLInputElement | HTMLSelectElement | HTMLTextAreaElement;

/** The first control of a form that refuses its value, in the form's order. */
function firstRefused(form: HTMLFormElement): Element | undefined {
  return Array.from(form.elements).find((element) => (element as FieldControl).willValidate && !(element as FieldControl).validity.valid);
}

/** The explanation of a value the browser refuses, in the page's words instead of the web engine's. */
export function validityKey(validity: ValidityState): string | null {
  if (validity.valid) return null;
  if (validity.valueMissing) return 'common.errors.required';
  // The only typed fields are e-mail addresses, and only passwords have a minimum length.
  if (validity.typeMismatch) return 'error.MASTER_EMAIL';
  if (validity.tooShort) return 'recovery.minimum';
  return 'error.INVALID_INPUT';
}

/**
 * A labelled control with its help and error lines. A value the control
 * refuses is explained here, never in the web engine's own bubble: once the
 * form is sent with it (or, for a problem the control reports, once the field
 * is left), the error line says why until the value is mended, and the
 * control's validation message holds the same words.
 */
export function FormField({ label, required = false, help, error, className, children }: FormFieldProps) {
  const { t } = useTranslation();
  const generatedId = useId();
  const box = useRef<HTMLDivElement>(null);
  const [reported, report] = useState<FieldProblem | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const [checked, setChecked] = useState(false);
  const control = isValidElement<ControlProps>(children) ? children : null;
  const id = control?.props.id ?? `field-${generatedId.replace(/:/g, '')}`;

  const controlElement = (): FieldControl | null => {
    const element = document.getElementById(id);
    return element && box.current?.contains(element) && 'setCustomValidity' in element ? (element as FieldControl) : null;
  };

  /** Puts the explanation of the control's present value in its validation message. */
  const explain = () => {
    const element = controlElement();
    if (!element) return;
    element.setCustomValidity('');
    const key = reported?.key ?? validityKey(element.validity);
    element.setCustomValidity(key ? t(key) : '');
    setProblem(key);
  };
  // Values change with every render of the form; the explanation follows them.
  useLayoutEffect(explain);

  useEffect(() => {
    const element = box.current;
    const refused = (event: Event) => {
      // No bubble of the web engine: the error line explains, and the first refused field of the form takes the focus.
      event.preventDefault();
      setChecked(true);
      const field = event.target as FieldControl;
      if (field.form && firstRefused(field.form) === field) field.focus();
    };
    element?.addEventListener('invalid', refused, true);
    return () => element?.removeEventListener('invalid', refused, true);
  }, []);

  const explanation = problem !== null && (checked || reported?.now) ? t(problem) : null;
  const shownError = error ?? explanation;
  const helpId = help ? `${id}-help` : undefined;
  const errorId = shownError ? `${id}-error` : undefined;
  const describedBy = [control?.props['aria-describedby'], helpId, errorId].filter(Boolean).join(' ') || undefined;
  return (
    <div
      ref={box}
      className={['form-field', className].filter(Boolean).join(' ')}
      onInput={explain}
      onBlur={() => {
        if (reported) setChecked(true);
      }}
    >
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
      <FieldProblemContext.Provider value={report}>
        {control
          ? cloneElement(control, {
              id,
              // A field marked required is required of its control too, so the form cannot be sent without it.
              required: control.props.required ?? (required || undefined),
              'aria-describedby': describedBy,
              'aria-invalid': shownError ? true : control.props['aria-invalid'],
            })
          : children}
      </FieldProblemContext.Provider>
      {help && (
        <p id={helpId} className="form-help">
          {help}
        </p>
      )}
      {shownError && (
        <p id={errorId} className="form-error" role="alert">
          {shownError}
        </p>
      )}
    </div>
  );
}
