// The attachments a printed sheet lists, and its topography map page: read from the server just
// before printing.
import { orderOperations } from '@/api/order/operations';
import type { OrderKind } from '@/api/order/common';
import { attachmentKindLabel, firstTopography } from '../attachments/attachments';
import type { OrderSheet } from './orderSheet';

function dataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error ?? new Error('cannot read the image'));
    reader.readAsDataURL(blob);
  });
}

/** The sheets with their orders' attachments and the first map of each. */
export async function withAttachments(
  kind: OrderKind,
  sheets: readonly OrderSheet[],
): Promise<OrderSheet[]> {
  const out: OrderSheet[] = [];
  for (const sheet of sheets) {
    if (!sheet.orderId) {
      out.push(sheet);
      continue;
    }
    const list = (await orderOperations(kind).attachments(sheet.orderId)).data?.list ?? [];
    const attachments = list.map((a) => ({
      label: attachmentKindLabel(a.kind),
      value: a.note ? `${a.name}（${a.note}）` : a.name,
    }));
    const map = firstTopography(list);
    out.push({
      ...sheet,
      attachments,
      map: map && {
        name: map.name,
        src: await dataUrl(await orderOperations(kind).attachmentBytes(map.id)),
      },
    });
  }
  return out;
}
