import { Info } from 'lucide-react';
import { useTranslation } from 'react-i18next';
import { pageAllowed } from '../../shell/navigation';
import { useSession } from '../../shell/SessionContext';
import { Amount } from '../../shell/components/Figure';
import { Metric } from '../../shell/components/States';
import type { DashboardSummary, Navigate } from './summary';
import { dashboardTiles } from './tiles';

export function DashboardTiles({ summary, navigate }: { summary: DashboardSummary; navigate?: Navigate }) {
  const { t, i18n } = useTranslation();
  const { can } = useSession();
  return (
    <div className="dashboard-tiles">
      {dashboardTiles.map((tile) => {
        const value = tile.value(summary, i18n.language);
        const label = tile.tooltipKey ? (
          <span className="tile-label-help" title={t(tile.tooltipKey)}>
            {`${t(tile.labelKey)} `}
            {/* The mark stays in the text; the icon draws it, as few fonts hold the character. */}
            <span className="visually-hidden">ⓘ</span>
            <Info aria-hidden="true" size={13} />
          </span>
        ) : (
          t(tile.labelKey)
        );
        return (
          <button
            key={tile.labelKey}
            type="button"
            className={`dashboard-tile tile-${tile.tone?.(summary) ?? 'plain'}`}
            // A tile whose page the user may not open is shown but cannot be pressed.
            disabled={!pageAllowed(tile.target, can)}
            onClick={() => navigate?.(tile.target, tile.params)}
          >
            {/* Figures keep their own order (amount, then currency) in Arabic too. */}
            <Metric label={label} value={tile.money ? <Amount text={value} /> : <bdi dir="ltr">{value}</bdi>} />
          </button>
        );
      })}
    </div>
  );
}
