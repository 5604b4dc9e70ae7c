import { Download } from 'lucide-react';
import { useState } from 'react';
import { useTranslation } from 'react-i18next';
import { Button } from '../../shell/components/Button';
import { saveCsvFile } from '../../shell/files';
import { useSession } from '../../shell/SessionContext';

/** Saves the catalogue as CSV: the selected products, or every product when none is selected. */
export function ProductExportButton({ ids }: { ids: string[] }) {
  const { t } = useTranslation();
  const { call, fail, done } = useSession();
  const [exporting, setExporting] = useState(false);
  const save = async () => {
    setExporting(true);
    try {
      if (await saveCsvFile(call, 'products.export', { ids }, 'Catalogue-produits.csv')) done('polish.exportSaved');
    } catch (reason) {
      fail(reason);
    } finally {
      setExporting(false);
    }
  };
  return (
    <Button variant="outline" busy={exporting} icon={<Download aria-hidden="true" size={16} />} onClick={() => void save()}>
      {t('polish.exportCsv')}
    </Button>
  );
}
