import { ArrowLeft, Loader2 } from 'lucide-react';
import { forwardRef, type ButtonHTMLAttributes, type ReactNode } from 'react';

export type ButtonVariant = 'primary' | 'secondary' | 'outline' | 'ghost' | 'danger';

export interface ButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'type'> {
  variant?: ButtonVariant;
  busy?: boolean;
  /** A form's submit button; every other button is a plain "button". */
  submit?: boolean;
  icon?: ReactNode;
}

export const Button = forwardRef<HTMLButtonElement, ButtonProps>(function Button(
  { variant = 'primary', busy = false, submit = false, icon, className, disabled, children, ...rest },
  ref,
) {
  return (
    <button
      {...rest}
      ref={ref}
      type={submit ? 'submit' : 'button'}
      className={['btn', `btn-${variant}`, className].filter(Boolean).join(' ')}
      disabled={disabled || busy}
      aria-busy={busy || undefined}
    >
      {busy ? <Loader2 aria-hidden="true" className="spin" size={16} /> : icon}
      {children}
    </button>
  );
});

export function BackButton({ children, ...rest }: Omit<ButtonProps, 'variant' | 'icon'>) {
  return (
    <Button {...rest} variant="outline" icon={<ArrowLeft aria-hidden="true" className="mirror-rtl" size={16} />}>
      {children}
    </Button>
  );
}
