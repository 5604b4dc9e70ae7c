import './preferences.css';
import { useEffect, useId, useState } from 'react';
import { useTranslation } from 'react-i18next';
import { useSession } from '../../shell/SessionContext';
import type { ScreenProps } from '../../shell/screens';
import { settingsTabs, type SettingsTab } from './preferences';
import { ApplicationPanel, DocumentsPanel, GeneralPanel, StockPanel, type WarehouseOption } from './SettingsPanels';

const tabLabelKeys: Record<SettingsTab, string> = {
  general: 'rework.general',
  stock: 'final.stockDefaults',
  documents: 'rework.documents',
  application: 'rework.application',
  security: 'rework.security',
};

interface WarehouseRow extends WarehouseOption {
  active: number;
}

/** Active warehouses by name; anything unreadable leaves the list empty. */
function activeWarehouses(rows: unknown): WarehouseOption[] {
  if (!Array.isArray(rows)) return [];
  return (rows as WarehouseRow[])
    .filter((row) => row && row.active === 1 && typeof row.id === 'string' && typeof row.name === 'string')
    .map(({ id, name }) => ({ id, name }))
    .sort((a, b) => a.name.localeCompare(b.name));
}

export function SettingsScreen({ navigate }: ScreenProps) {
  const { t } = useTranslation();
  const { call } = useSession();
  const [tab, setTab] = useState<SettingsTab>('general');
  const [warehouses, setWarehouses] = useState<WarehouseOption[]>([]);
  const headingId = useId();

  useEffect(() => {
    let live = true;
    // Without the right to list warehouses the select simply offers none.
    call('catalog.list', { entity: 'warehouses' })
      .then((rows) => live && setWarehouses(activeWarehouses(rows)))
      .catch(() => {});
    return () => {
      live = false;
    };
  }, [call]);

  return (
    <div className="settings-screen">
      <nav className="settings-tabs" aria-label={t('settings')}>
        {settingsTabs.map((name) => (
          <button
            key={name}
            type="button"
            className={`settings-tab${name === tab ? ' current' : ''}`}
            aria-current={name === tab ? 'true' : undefined}
            onClick={() => setTab(name)}
          >
            {t(tabLabelKeys[name])}
          </button>
        ))}
      </nav>
      <section className="settings-panel" aria-labelledby={headingId}>
        <h2 id={headingId}>{t(tabLabelKeys[tab])}</h2>
        {tab === 'general' && <GeneralPanel />}
        {tab === 'stock' && <StockPanel warehouses={warehouses} />}
        {tab === 'documents' && <DocumentsPanel onOpenCompany={() => navigate('company')} />}
        {tab === 'application' && <ApplicationPanel />}
        {tab === 'security' && <p className="settings-note">{t('rework.securityInfo')}</p>}
      </section>
    </div>
  );
}
