import { groupedOrder } from '@/views/order/shared/displayOrder';
import {
  groupedOrderByScan,
  sampleKeys,
  sampleRows,
} from '@/views/order/shared/displayOrder.testing';
import { compare } from './harness';

/** The display order of 10,000 rows (about 2,000 customers), grouped by map and by scan. */
export default async function main() {
  const rows = sampleRows(10_000, 16, 2_000);
  await compare(
    'Display order, 10,000 rows',
    [
      { name: 'grouping by map', run: () => groupedOrder(rows, sampleKeys) },
      {
        name: 'one scan per group (old rule)',
        run: () => groupedOrderByScan(rows, sampleKeys),
        once: true,
      },
    ],
    { warmup: 2, runs: 7, clock: 'cpu' },
  );
}
