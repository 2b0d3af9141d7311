export const XLSX_MIME = 'application/vnd.openxmlformats-officedocument.spreadsheetml.sheet';

/** Today's date in UTC as YYYY-MM-DD, the date carried by export file names. */
export function utcDateStamp(now: Date = new Date()): string {
  return now.toISOString().slice(0, 10);
}

/** Hands bytes to the browser (or the desktop host) as a download under the given name. */
export function saveFile(bytes: ArrayBuffer | Uint8Array, name: string, type: string): void {
  const blob = new Blob([bytes as BlobPart], { type });
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.style.display = 'none';
  document.body.appendChild(link);
  link.click();
  link.remove();
  // Revoke after the click has been dispatched so the download can still read the blob.
  setTimeout(() => URL.revokeObjectURL(url), 0);
}
