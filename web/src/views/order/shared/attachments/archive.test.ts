import JSZip from 'jszip';
import { describe, expect, it } from 'vitest';
import { packWithAttachments } from './archive';

const bytes = (text: string) => new TextEncoder().encode(text);

describe('the zip with attachments', () => {
  it('holds the workbook at its root and each order’s files in a folder of its number', async () => {
    const packed = await packWithAttachments(
      JSZip,
      { fileName: '订单数据_2027-01-04.xlsx', bytes: bytes('workbook') },
      [
        {
          orderId: 'OK20270104000011',
          files: [
            { name: '角膜地形图.png', bytes: bytes('map') },
            { name: '角膜地形图.png', bytes: bytes('map again') },
            { name: '..\\..\\evil:rx.pdf', bytes: bytes('rx') },
          ],
        },
        { orderId: 'OK20270104000020', files: [] },
        { orderId: '../OK/1', files: [{ name: 'Map.PNG', bytes: bytes('other') }] },
      ],
    );
    const zip = await JSZip.loadAsync(packed);
    const files = Object.values(zip.files).filter((f) => !f.dir);
    const contents = Object.fromEntries(
      await Promise.all(files.map(async (f) => [f.name, await f.async('string')])),
    );
    expect(contents).toEqual({
      '订单数据_2027-01-04.xlsx': 'workbook',
      'OK20270104000011/角膜地形图.png': 'map',
      'OK20270104000011/角膜地形图(2).png': 'map again',
      'OK20270104000011/____evil_rx.pdf': 'rx',
      '__OK_1/Map.PNG': 'other',
    });
    // No folder for an order without files, and nothing outside the zip's root.
    expect(Object.keys(zip.files).some((n) => n.startsWith('OK20270104000020'))).toBe(false);
    expect(Object.keys(zip.files).some((n) => n.includes('..'))).toBe(false);
  });
});
