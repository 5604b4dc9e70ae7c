import { imageSize } from './imageSize';

// The back end checks the same limits again before it stores a logo.
export const LOGO_TYPES = ['image/png', 'image/jpeg'];
export const LOGO_MAX_BYTES = 256 * 1024;
export const LOGO_MAX_SIDE = 2048;

const invalid = () => new Error('INVALID_INPUT');

function readAsDataUrl(file: File): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === 'string' ? resolve(reader.result) : reject(invalid()));
    reader.onerror = () => reject(invalid());
    reader.readAsDataURL(file);
  });
}

const sideAllowed = (side: number) => side >= 1 && side <= LOGO_MAX_SIDE;

/** The chosen logo as a data URL, or an "INVALID_INPUT" failure for a file the letterhead cannot carry. */
export async function readLogoFile(file: File): Promise<string> {
  if (!LOGO_TYPES.includes(file.type) || file.size > LOGO_MAX_BYTES) throw invalid();
  const url = await readAsDataUrl(file);
  const { width, height } = await imageSize(url).catch(() => ({ width: 0, height: 0 }));
  if (!sideAllowed(width) || !sideAllowed(height)) throw invalid();
  return url;
}
