// Reads a chosen CSV file in the page, before anything is sent.

/** The back end refuses larger texts as well; checking here spares reading and sending them. */
export const IMPORT_MAX_BYTES = 8 * 1024 * 1024;

function readBytes(file: File): Promise<ArrayBuffer> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (reader.result instanceof ArrayBuffer ? resolve(reader.result) : reject(new Error('INVALID_CSV')));
    reader.onerror = () => reject(new Error('INVALID_CSV'));
    reader.readAsArrayBuffer(file);
  });
}

/**
 * The file's text. Fails with IMPORT_LIMIT, without reading, for a file over
 * 8 MiB, and with INVALID_CSV for one that is not UTF-8 (a spreadsheet's
 * Windows-1252 export would otherwise arrive with its accents replaced) or
 * that holds nothing (an empty file, or a byte-order mark alone).
 * A leading byte-order mark is accepted.
 */
export async function readCsvFile(file: File): Promise<string> {
  if (file.size > IMPORT_MAX_BYTES) throw new Error('IMPORT_LIMIT');
  const bytes = await readBytes(file);
  let text: string;
  try {
    text = new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch {
    throw new Error('INVALID_CSV');
  }
  if (text === '') throw new Error('INVALID_CSV');
  return text;
}
