import { Check } from 'lucide-react';
import { useTranslation } from 'react-i18next';

const steps = ['file', 'preview', 'validation', 'policy', 'result'] as const;

type StepStatus = 'complete' | 'current' | 'unavailable';

const statusOf = (index: number, current: number): StepStatus =>
  index < current ? 'complete' : index === current ? 'current' : 'unavailable';

/** The five steps of an import; those before `current` (0 to 4) are done. */
export function ImportStepper({ current, label }: { current: number; label: string }) {
  const { t } = useTranslation();
  return (
    <ol className="import-stepper" aria-label={label}>
      {steps.map((step, index) => {
        const status = statusOf(index, current);
        return (
          <li key={step} className={`import-step step-${status}`} data-status={status} aria-current={status === 'current' ? 'step' : undefined}>
            <span className="import-step-mark" aria-hidden="true">
              {status === 'complete' ? <Check size={14} /> : index + 1}
            </span>
            <span className="import-step-label">{t(`analysis.step.${step}`)}</span>
            <span className="visually-hidden">{` — ${t(`analysis.step.${status}`)}`}</span>
          </li>
        );
      })}
    </ol>
  );
}
