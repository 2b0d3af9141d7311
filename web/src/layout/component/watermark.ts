/** One 200 × 130 tile of the watermark as a data address, or null for empty text. */
export function watermarkTile(text: string): string | null {
  const label = text.trim();
  if (!label) return null;
  const canvas = document.createElement('canvas');
  canvas.width = 200;
  canvas.height = 130;
  const ctx = canvas.getContext('2d');
  if (!ctx) return null;
  ctx.rotate((-20 * Math.PI) / 180);
  ctx.font = '12px Vedana';
  ctx.fillStyle = 'rgba(200, 200, 200, 0.30)';
  ctx.textBaseline = 'middle';
  ctx.fillText(label, canvas.width / 10, canvas.height / 2);
  return canvas.toDataURL('image/png');
}
