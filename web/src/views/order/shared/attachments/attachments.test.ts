import { describe, expect, it } from 'vitest';
import type { OrderAttachment } from '@/api/order/attachments';
import { attachmentSizeText, firstTopography, refuseChosenFile } from './attachments';

const attachment = (id: number, kind: string, type: string): OrderAttachment => ({
  id,
  kind,
  type,
  name: `f${id}`,
  size: 1,
  note: '',
});

describe('attachments', () => {
  it('refuses a file the server would refuse before sending it', () => {
    const cases: [{ name: string; size: number }, number, string | null][] = [
      [{ name: 'map.PNG', size: 2048 }, 0, null],
      [{ name: 'rx.pdf', size: 10 * 1024 * 1024 }, 7, null],
      [{ name: 'map.jpeg', size: 10 }, 8, '每个订单最多 8 个附件'],
      [{ name: 'rx.pdf', size: 10 * 1024 * 1024 + 1 }, 0, '文件大小不能超过10MB'],
      [{ name: 'map.svg', size: 10 }, 0, '只能上传 PNG、JPEG 或 PDF 文件'],
      [{ name: 'map.png.html', size: 10 }, 0, '只能上传 PNG、JPEG 或 PDF 文件'],
      [{ name: 'empty.png', size: 0 }, 0, '文件是空的'],
    ];
    for (const [file, held, expected] of cases) expect(refuseChosenFile(file, held)).toBe(expected);
  });

  it('prints the first image of kind 地形图, not a PDF map nor another kind', () => {
    const list = [
      attachment(1, 'topography', 'application/pdf'),
      attachment(2, 'refraction', 'image/png'),
      attachment(3, 'topography', 'image/jpeg'),
      attachment(4, 'topography', 'image/png'),
    ];
    expect(firstTopography(list)?.id).toBe(3);
    expect(firstTopography(list.slice(0, 2))).toBeUndefined();
  });

  it('gives sizes in KB below a megabyte and MB from there', () => {
    expect(
      [1, 2048, 1024 * 1024 - 1, 1024 * 1024, 3.45 * 1024 * 1024].map(attachmentSizeText),
    ).toEqual(['1 KB', '2 KB', '1024 KB', '1.0 MB', '3.5 MB']);
  });
});
