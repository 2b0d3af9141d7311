// @vitest-environment node
import { fileURLToPath, URL } from 'node:url';
import { describe, expect, it } from 'vitest';
import { renderSvgToPng } from './productPictures';

const picture = (name: string) =>
  fileURLToPath(new URL(`../src/assets/order/${name}.svg`, import.meta.url));

describe('product pictures', () => {
  it.each(['okglass_norm', 'okglass_high', 'okglass_afd'])(
    '%s renders to a 640 × 400 PNG',
    (name) => {
      const png = renderSvgToPng(picture(name));
      expect(png.subarray(1, 4).toString('latin1')).toBe('PNG');
      // IHDR: width and height as big-endian integers at bytes 16 and 20.
      expect([png.readUInt32BE(16), png.readUInt32BE(20)]).toEqual([640, 400]);
    },
  );
});
