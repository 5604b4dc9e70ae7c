import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { FormField } from '../../shell/components/FormField';
import { chosenDirection } from '../../shell/components/textDirection';
import { storedDarkTheme, storeLanguage } from '../../shell/preferences';
import { InfoRows } from './InfoRows';
import {
  preferredWarehouseId,
  printOrientations,
  printPartShown,
  printParts,
  storedPrintOrientation,
  storePreferredWarehouseId,
  storePrintOrientation,
  storePrintPartShown,
  storeThemeAndNotify,
  type PrintOrientation,
  type PrintPart,
} from './preferences';

export interface WarehouseOption {
  id: string;
  name: string;
}

const CURRENCY = 'MAD';
const TIME_ZONE = 'Africa/Casablanca';

export function GeneralPanel() {
  const { t, i18n } = useTranslation();
  const [dark, setDark] = useState(storedDarkTheme);
  return (
    <>
      <p className="settings-note">{t('final.localPreferences')}</p>
      <FormField label={t('language')}>
        <select
          name="language"
          value={i18n.language === 'ar' ? 'ar' : 'fr'}
          onChange={(event) => {
            storeLanguage(event.target.value);
            void i18n.changeLanguage(event.target.value);
          }}
        >
          <option value="fr" lang="fr">
            Français
          </option>
          <option value="ar" lang="ar">
            العربية
          </option>
        </select>
      </FormField>
      <FormField label={t('theme')}>
        <select
          name="theme"
          value={dark ? 'dark' : 'light'}
          onChange={(event) => {
            const next = event.target.value === 'dark';
            storeThemeAndNotify(next);
            setDark(next);
          }}
        >
          <option value="light">{t('final.light')}</option>
          <option value="dark">{t('final.dark')}</option>
        </select>
      </FormField>
      <InfoRows
        rows={[
          [t('rework.currency'), CURRENCY],
          [t('rework.timezone'), TIME_ZONE],
        ]}
      />
    </>
  );
}

/** A stored warehouse that was archived since stays stored but is not offered. */
export function StockPanel({ warehouses }: { warehouses: WarehouseOption[] }) {
  const { t } = useTranslation();
  const [stored, setStored] = useState(preferredWarehouseId);
  const offered = warehouses.some((warehouse) => warehouse.id === stored);
  return (
    <>
      <FormField label={t('default_warehouse_id')}>
        <select
          name="default_warehouse_id"
          dir={chosenDirection(warehouses, offered ? stored : '')}
          value={offered ? stored : ''}
          onChange={(event) => {
            storePreferredWarehouseId(event.target.value);
            setStored(event.target.value);
          }}
        >
          <option value="">{t('select')}</option>
          {warehouses.map((warehouse) => (
            <option key={warehouse.id} value={warehouse.id} dir="auto">
              {warehouse.name}
            </option>
          ))}
        </select>
      </FormField>
      <InfoRows rows={[[t('rework.negativePolicy'), t('rework.prohibited')]]} />
    </>
  );
}

const orientationKeys: Record<PrintOrientation, string> = {
  auto: 'rework.auto',
  portrait: 'final.portrait',
  landscape: 'final.landscape',
};

const printPartKeys: Record<PrintPart, string> = {
  Logo: 'rework.showLogo',
  Contacts: 'rework.showContacts',
  Ice: 'rework.showIce',
};

export function DocumentsPanel({ onOpenCompany }: { onOpenCompany(): void }) {
  const { t } = useTranslation();
  const [orientation, setOrientation] = useState(storedPrintOrientation);
  const [shown, setShown] = useState(() => Object.fromEntries(printParts.map((part) => [part, printPartShown(part)])));
  return (
    <>
      <InfoRows rows={[[t('rework.paper'), 'A4']]} />
      <FormField label={t('final.orientation')}>
        <select
          name="printOrientation"
          value={orientation}
          onChange={(event) => {
            const next = event.target.value as PrintOrientation;
            storePrintOrientation(next);
            setOrientation(next);
          }}
        >
          {printOrientations.map((value) => (
            <option key={value} value={value}>
              {t(orientationKeys[value])}
            </option>
          ))}
        </select>
      </FormField>
      <div className="settings-checks">
        {printParts.map((part) => (
          <label key={part} className="settings-check">
            <input
              type="checkbox"
              name={`print${part}`}
              checked={shown[part]}
              onChange={(event) => {
                storePrintPartShown(part, event.target.checked);
                setShown((current) => ({ ...current, [part]: event.target.checked }));
              }}
            />
            {t(printPartKeys[part])}
          </label>
        ))}
      </div>
      <p className="settings-note">
        {t('polish.companyHint')}
        {' · '}
        <button type="button" className="link-button" onClick={onOpenCompany}>
          {t('rework.company')}
        </button>
      </p>
    </>
  );
}

export function ApplicationPanel() {
  const { t } = useTranslation();
  return (
    <InfoRows
      rows={[
        [t('product'), 'Korvel Depot One'],
        [t('version'), '1.0.0'],
        [t('rework.currency'), CURRENCY],
        [t('rework.timezone'), TIME_ZONE],
      ]}
    />
  );
}
