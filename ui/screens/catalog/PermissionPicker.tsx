import { useTranslation } from 'react-i18next';
import { permissionGroupOf, permissionGroups, permissionLabelKeys, permissionNames, togglePermission } from './permissions';

export interface PermissionPickerProps {
  selected: string[];
  onChange(selected: string[]): void;
}

/**
 * One box per permission, grouped by area of work. It enforces nothing: the
 * back end refuses a role whose view permissions are missing.
 */
export function PermissionPicker({ selected, onChange }: PermissionPickerProps) {
  const { t } = useTranslation();
  return (
    <fieldset className="permission-picker">
      <legend>{t('permissions')}</legend>
      <p className="form-help">{t('permissionHint')}</p>
      <div className="permission-groups">
        {permissionGroups.map((group) => (
          <fieldset key={group} className="permission-group">
            <legend>{t(group)}</legend>
            {permissionNames
              .filter((name) => permissionGroupOf(name) === group)
              .map((name) => (
                <label key={name} className="permission-choice">
                  <input
                    type="checkbox"
                    name="permissions"
                    value={name}
                    checked={selected.includes(name)}
                    onChange={(event) => onChange(togglePermission(selected, name, event.target.checked))}
                  />
                  {permissionLabelKeys(name)
                    .map((key) => t(key))
                    .join(' · ')}
                </label>
              ))}
          </fieldset>
        ))}
      </div>
    </fieldset>
  );
}
