import { forwardRef } from 'react';
import type { MasterEntity } from '../import/model';
import { MasterImportPanel } from '../import/MasterImportPanel';
import { ProductImportPanel } from '../import/ProductImportPanel';
import type { CatalogueEntity } from './entities';

export interface CatalogueImportProps {
  /** Products, or one of the master-data entities. */
  entity: CatalogueEntity;
  onDone(): void;
  onClose(): void;
}

/** The import panel of the listed entity; the ref reaches the product panel's close button. */
export const CatalogueImport = forwardRef<HTMLButtonElement, CatalogueImportProps>(function CatalogueImport(
  { entity, onDone, onClose },
  closeButton,
) {
  return entity === 'products' ? (
    <ProductImportPanel ref={closeButton} onDone={onDone} onClose={onClose} />
  ) : (
    <MasterImportPanel entity={entity as MasterEntity} onDone={onDone} onClose={onClose} />
  );
});
