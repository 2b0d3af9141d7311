import { describe, expect, it } from 'vitest';
import type { OkglassOrder } from '@/api/order/okglass';
import { buildOrderBody } from './body';
import { AFD_DESIGN, HIGH_DESIGN, NORM_DESIGN, type DesignSpec } from './designs';
import { freshForm } from './flow';

const wire = (o: OkglassOrder) => JSON.parse(JSON.stringify(o)) as Record<string, unknown>;

describe('order body', () => {
  it.each<[string, DesignSpec, OkglassOrder, string, string]>([
    ['AFD left eye, no toric', AFD_DESIGN, { eyeSide: 'L' }, 'AFD片', 'B2026001'],
    [
      'AFD right eye, toric 1.25',
      AFD_DESIGN,
      { eyeSide: 'R', toricAmount: 1.25 },
      'AFD环曲片',
      'B2026000',
    ],
    [
      'custom-fit toric 0.5',
      HIGH_DESIGN,
      { eyeSide: 'R', toricAmount: 0.5 },
      '高定环曲片',
      'B2026000',
    ],
    [
      'custom-fit cleared toric',
      HIGH_DESIGN,
      { eyeSide: 'L', toricAmount: null },
      '高定片',
      'B2026001',
    ],
    [
      'standard-fit toric 2.75',
      NORM_DESIGN,
      { eyeSide: 'L', toricAmount: 2.75 },
      '标定环曲片',
      'B2026001',
    ],
  ])('%s', (_name, design, values, lensType, orderId) => {
    const body = buildOrderBody(design, { ...freshForm(design), ...values }, 'add', 'B202600');
    expect(body).toMatchObject({
      lensType,
      orderId,
      orderType: design.key,
      orderStatus: 'pending',
    });
    expect(body).not.toHaveProperty('id');
  });

  it('sends a cleared number as null and leaves an untouched one out', () => {
    const form: OkglassOrder = { ...freshForm(NORM_DESIGN), eyeSide: 'R', sphere: null };
    const sent = wire(buildOrderBody(NORM_DESIGN, form, 'add', 'N1'));
    expect(sent.sphere).toBeNull();
    expect(sent).not.toHaveProperty('cylinder');
    // A new standard-fit order carries the empty order date and nothing it never enters.
    expect(sent.orderDate).toBe('');
    for (const key of ['ozd', 'bcr', 'pcr', 'fk3Mm', 'afdInfo'])
      expect(sent).not.toHaveProperty(key);
  });

  it('a new AFD order has no order date; a custom-fit one has no AFD level', () => {
    expect(wire(buildOrderBody(AFD_DESIGN, freshForm(AFD_DESIGN), 'add', 'A'))).not.toHaveProperty(
      'orderDate',
    );
    const high = wire(buildOrderBody(HIGH_DESIGN, freshForm(HIGH_DESIGN), 'add', 'H'));
    expect(high).not.toHaveProperty('afdInfo');
    expect(high.orderDate).toBe('');
  });

  it('editing keeps the delivered order, its number and status, and derives the lens type again', () => {
    const delivered: OkglassOrder = {
      id: 7,
      orderId: 'N20261',
      createTime: '2026-12-01 09:00:00',
      deptName: '一店',
      exported: 0,
      actions: ['update_btn', 'resubmit_btn'],
      orderStatus: 'rejected',
      rejectReason: '轴位有误',
      orderType: 'norm',
      eyeSide: 'R',
      ozd: 6.2,
      toricAmount: 1,
      lensType: '标定环曲片',
    };
    const edited = { ...delivered, toricAmount: null, eyeSide: 'L' };
    expect(buildOrderBody(NORM_DESIGN, edited, 'edit', '')).toEqual({
      ...edited,
      lensType: '标定片',
    });
  });

  it('sends the chosen files by their ids when adding, and never the files themselves', () => {
    const file = (id: number) => ({
      id,
      name: `m${id}.png`,
      type: 'image/png',
      size: 1,
      kind: 'topography',
      note: '',
    });
    const form: OkglassOrder = {
      ...freshForm(AFD_DESIGN),
      eyeSide: 'R',
      attachments: [file(4), file(9)],
    };
    const added = wire(buildOrderBody(AFD_DESIGN, form, 'add', 'A'));
    expect(added.attachmentIds).toEqual([4, 9]);
    expect(added).not.toHaveProperty('attachments');
    expect(wire(buildOrderBody(AFD_DESIGN, freshForm(AFD_DESIGN), 'add', 'A'))).not.toHaveProperty(
      'attachmentIds',
    );
    // Editing, each file was attached on its own already.
    const edited = wire(buildOrderBody(AFD_DESIGN, { ...form, id: 3, orderId: 'A0' }, 'edit', ''));
    expect(edited).not.toHaveProperty('attachments');
    expect(edited).not.toHaveProperty('attachmentIds');
  });
});
