// Every order's history and ordering again, for the three kinds: a store places an order and
// the reviewer rejects it with a reason (through the service), the store corrects two fields in
// the kind's form and resubmits it (in the browser), the reviewer confirms and exports it
// (through the service); the store's detail then shows
// those events oldest first with the accounts, the reason and the two changed fields, and
// 再次下单 from that detail gives a saved new order equal in every parameter, with a new number.
// Then copying between eyes in the OK-lens, custom and partner forms, saved and read back.
import { describe, expect, it } from 'vitest';
import type { Locator, Page } from 'playwright-core';
import { apiToken } from './harness';
import {
  afdOrder,
  api,
  choose,
  chooseIn,
  closeReminder,
  confirmBox,
  currentStep,
  customOrder,
  expectToast,
  fillField,
  formItem,
  openMenu,
  openOrderList,
  ordersOf,
  partnerOrder,
  rowOf,
  SLOW,
  useRoundTrip,
} from './orderPages';

const stamp = String(Date.now()).slice(-6);

type Order = Record<string, unknown> & { id: number; orderId: string };

interface HistoryEvent {
  action: string;
  userName: string;
  reason: string | null;
  fromOrderId: string | null;
  changes: { field: string; old: unknown; new: unknown }[];
}

interface Kind {
  name: string;
  path: 'okglass' | 'custom' | 'tiantong';
  menu: string;
  customer: string;
  /** The detail dialog. */
  detail: (page: Page) => Locator;
  /** The order form dialog. */
  form: (page: Page) => Locator;
  saved: string;
  /** Places the order as the store, through the service. */
  place: (token: string, customer: string) => Promise<void>;
  /** The row button that opens the order's form for a correction. */
  editButton: string;
  /** The store's correction of two fields in the opened form, up to its save. */
  correct: (dialog: Locator) => Promise<void>;
  edited: string;
  /** The two changed fields as the timeline shows them. */
  changes: string[];
}

const KINDS: Kind[] = [
  {
    name: 'OK-lens',
    path: 'okglass',
    menu: 'OK镜订单',
    customer: `史OK${stamp}`,
    detail: (page) => page.locator('.el-dialog', { hasText: 'AFD订单详情' }),
    form: (page) => page.locator('.okglass-order-dialog'),
    saved: '订单添加成功',
    async place(token, customer) {
      const { orderId } = await api<{ orderId: string }>(token, 'GET', 'order/okglass/preadd');
      await api(
        token,
        'POST',
        'order/okglass/add',
        afdOrder({
          orderId: `${orderId}1`,
          orderStatus: 'pending',
          rejectReason: '',
          customerName: customer,
          eyeSide: 'L',
          notes: '夜间佩戴',
        }),
      );
    },
    editButton: '修改',
    async correct(dialog) {
      await dialog.getByRole('button', { name: '下一步' }).click();
      await dialog.getByRole('button', { name: '下一步' }).click();
      expect(await currentStep(dialog)).toBe('订镜参数');
      await fillField(dialog, 'reduction', '-2.5');
      await fillField(dialog, 'orderDiameter', '10.8');
      await submitSteps(dialog, '保存修改');
    },
    edited: '订单修改成功',
    changes: ['降幅：-2.00 → -2.50', '订片直径：10.60 → 10.80'],
  },
  {
    name: 'custom lens',
    path: 'custom',
    menu: '订制片订单',
    customer: `史订${stamp}`,
    detail: (page) => page.locator('.el-dialog', { hasText: '订制片订单详情' }),
    form: (page) => page.locator('.custom-order-dialog'),
    saved: '订单添加成功',
    async place(token, customer) {
      const { orderId } = await api<{ orderId: string }>(token, 'GET', 'order/custom/preadd');
      await api(
        token,
        'POST',
        'order/custom/add',
        customOrder({ orderId, customerName: customer }),
      );
    },
    editButton: '修改',
    async correct(dialog) {
      await dialog.getByRole('button', { name: '下一步' }).click();
      expect(await currentStep(dialog)).toBe('右眼参数');
      await fillField(dialog, 'rightEyeAdd', '1.5');
      await dialog.getByRole('button', { name: '下一步' }).click();
      await fillField(dialog, 'leftEyeSphere', '-1.75');
      await submitSteps(dialog, '保存修改');
    },
    edited: '订单修改成功',
    changes: ['右眼ADD值：+1.25 → +1.50', '左眼球镜(SPH)：-1.50 → -1.75'],
  },
  {
    name: 'partner',
    path: 'tiantong',
    menu: '天瞳订单',
    customer: `史瞳${stamp}`,
    detail: (page) => page.locator('.tiantong-order-detail'),
    form: (page) => page.locator('.tiantong-order-dialog'),
    saved: '订单提交成功',
    async place(token, customer) {
      const { orderId } = await api<{ orderId: string }>(token, 'GET', 'order/tiantong/preadd');
      await api(
        token,
        'POST',
        'order/tiantong/add',
        partnerOrder({ orderId, customerName: customer }),
      );
    },
    editButton: '编辑',
    async correct(dialog) {
      await dialog.getByRole('button', { name: '下一步：右眼参数' }).click();
      await chooseIn(dialog.locator('[data-field="ac"]'), '43.25');
      await dialog.getByRole('button', { name: '下一步：左眼参数' }).click();
      await chooseIn(dialog.locator('[data-field="diameter"]'), '10.8');
      await submitSteps(dialog);
    },
    edited: '订单修改成功',
    changes: ['右眼 配适弧（AC）：43.00 → 43.25', '左眼 直径（DIAM，mm）：10.6 → 10.8'],
  },
];

/** Fields an order again does not take over: the server's own, the status and the notes. */
const NOT_CARRIED = [
  'id',
  'orderId',
  'createTime',
  'modifyTime',
  'orderStatus',
  'rejectReason',
  'exported',
  'actions',
  'notes',
  'revision',
];
const parameters = (order: Order) =>
  Object.fromEntries(Object.entries(order).filter(([k]) => !NOT_CARRIED.includes(k)));

const history = (token: string, kind: Kind, id: number) =>
  api<{ list: HistoryEvent[] }>(token, 'GET', `order/${kind.path}/history?id=${id}`);

/** Walks a stepped order dialog to its last step and submits it. */
async function submitSteps(dialog: Locator, submitText = '提交订单') {
  const submit = dialog.getByRole('button', { name: submitText });
  for (let i = 0; i < 6 && !(await submit.isVisible()); i++) {
    await dialog.getByRole('button', { name: /^下一步/ }).click();
  }
  await submit.click();
}

const trip = useRoundTrip('history');

describe.each(KINDS)('$name orders: history and order again', (kind) => {
  let earlier: Order;

  it(
    'the store detail shows the order’s events oldest first, with accounts, reason and changes',
    async () => {
      const storeToken = await apiToken('store1');
      const reviewerToken = await apiToken('reviewer');
      await kind.place(storeToken, kind.customer);
      const [placed] = await ordersOf<Order>(storeToken, kind.path, kind.customer);
      const reason = `${kind.name}参数需复核`;
      const status = (token: string, body: object) =>
        api(token, 'PUT', `order/${kind.path}/setStatus`, { id: placed.id, ...body });
      await status(reviewerToken, { status: 'rejected', rejectReason: reason });

      // The store corrects two fields in the kind's form and resubmits, in the browser.
      const page = trip.store;
      await openOrderList(page, kind.menu, kind.customer);
      await rowOf(page, placed.orderId).getByRole('button', { name: kind.editButton }).click();
      const form = kind.form(page);
      await form.waitFor();
      await kind.correct(form);
      await expectToast(page, kind.edited);
      await form.waitFor({ state: 'hidden' });
      await closeReminder(page);
      await rowOf(page, placed.orderId).getByRole('button', { name: '重提' }).click();
      await confirmBox(page, placed.orderId);
      await closeReminder(page);

      await status(reviewerToken, { status: 'confirmed' });
      await api(reviewerToken, 'PUT', `order/${kind.path}/export`, { ids: [placed.id] });
      [earlier] = await ordersOf<Order>(storeToken, kind.path, kind.customer);

      await openOrderList(page, kind.menu, kind.customer, false);
      await rowOf(page, earlier.orderId).getByText(earlier.orderId, { exact: true }).click();
      const detail = kind.detail(page);
      const items = detail.locator('.order-timeline .el-timeline-item');
      await expect.poll(() => items.count()).toBe(6);
      const actions = await items.evaluateAll((els) => els.map((e) => e.dataset.action));
      expect(actions).toEqual([
        'created',
        'rejected',
        'edited',
        'resubmitted',
        'confirmed',
        'exported',
      ]);
      const texts = await items.allInnerTexts();
      const by = ['store1', 'reviewer', 'store1', 'store1', 'reviewer', 'reviewer'];
      by.forEach((account, i) => expect(texts[i]).toContain(`（${account}）`));
      expect(texts[0]).toContain('创建订单');
      expect(texts[1]).toContain(`驳回原因：${reason}`);
      const changes = await items.nth(2).locator('.event-changes li').allInnerTexts();
      expect(changes.map((c) => c.replace(/\s+/g, ''))).toEqual(
        kind.changes.map((c) => c.replace(/\s+/g, '')),
      );
      // Each time is the service's "YYYY-MM-DD HH:mm:ss", oldest first.
      const times = await items.locator('.el-timeline-item__timestamp').allInnerTexts();
      expect(times.every((t) => /^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$/.test(t.trim()))).toBe(true);
      expect([...times].sort()).toEqual(times);
    },
    SLOW,
  );

  it(
    '再次下单 from the detail saves a new order equal in every parameter, with a new number',
    async () => {
      const page = trip.store;
      const detail = kind.detail(page);
      await detail.getByRole('button', { name: '再次下单' }).click();
      const dialog = kind.form(page);
      await dialog.waitFor();
      await expect.poll(() => detail.isVisible()).toBe(false);
      await submitSteps(dialog);
      await expectToast(page, kind.saved);
      await dialog.waitFor({ state: 'hidden' });

      const token = await apiToken('store1');
      const orders = await ordersOf<Order>(token, kind.path, kind.customer);
      expect(orders).toHaveLength(2);
      const again = orders.find((o) => o.id !== earlier.id) as Order;
      expect(again.orderId).not.toBe(earlier.orderId);
      expect(again.orderStatus).toBe('pending');
      expect(parameters(again)).toEqual(parameters(earlier));
      const events = (await history(token, kind, again.id)).list;
      expect(events.map((e) => [e.action, e.fromOrderId])).toEqual([
        ['createdFrom', earlier.orderId],
      ]);
      // The earlier order is unchanged and got no event.
      const [before] = (await ordersOf<Order>(token, kind.path, kind.customer)).filter(
        (o) => o.id === earlier.id,
      );
      expect(before).toEqual(earlier);
      expect((await history(token, kind, earlier.id)).list).toHaveLength(6);
    },
    SLOW,
  );
});

describe('copying between eyes', () => {
  it(
    "OK-lens form: the left eye's order copies the customer's right-eye order after asking",
    async () => {
      const token = await apiToken('store1');
      const customer = `复OK${stamp}`;
      const phone = `135${stamp}01`;
      const { orderId } = await api<{ orderId: string }>(token, 'GET', 'order/okglass/preadd');
      await api(token, 'POST', 'order/okglass/add', {
        orderType: 'afd',
        orderId: `${orderId}0`,
        orderStatus: 'pending',
        rejectReason: '',
        customerName: customer,
        age: 12,
        phone,
        shippingAddress: '杭州市西湖区文三路1号',
        contactPerson: '王老师',
        eyeSide: 'R',
        sphere: -3,
        cylinder: -0.75,
        axis: 175,
        cornealDiameter: 11.2,
        fk3Mm: 42.8,
        reduction: -3,
        positioningArc: 42,
        orderDiameter: 10.4,
        toricAmount: 0.75,
        ozd: 6,
        bcr: 8.2,
        afdInfo: '3档',
        lensType: 'AFD环曲片',
        notes: '',
      });

      const page = trip.store;
      await openMenu(page, 'OK镜下单');
      await page.locator('.product-tile[data-design="afd"]').click();
      const dialog = page.locator('.okglass-order-dialog');
      await formItem(dialog, '姓名').locator('input').fill(customer);
      await fillField(dialog, 'age', '12');
      await formItem(dialog, '收件地址').locator('input').fill('杭州市西湖区文三路1号');
      await formItem(dialog, '联系电话').locator('input').fill(phone);
      await formItem(dialog, '联系人').locator('input').fill('王老师');
      await choose(dialog, '眼别', '左眼');
      await dialog.getByRole('button', { name: '下一步' }).click();
      expect(await currentStep(dialog)).toBe('处方参数');
      // A one-eye form copies into its own eye only.
      expect(await dialog.getByRole('button', { name: '复制左眼到右眼' }).count()).toBe(0);
      await fillField(dialog, 'sphere', '-1');
      await dialog.getByRole('button', { name: '复制右眼到左眼' }).click();
      await confirmBox(page, '左眼已填写的参数将被右眼的参数覆盖，是否继续？');
      await expectToast(page, '已将右眼参数复制到左眼');
      const sphere = dialog.locator('[data-field="sphere"] input');
      await expect.poll(() => sphere.inputValue()).toBe('-3.00');

      const submit = dialog.getByRole('button', { name: '提交订单' });
      while (!(await submit.isVisible())) {
        await dialog.getByRole('button', { name: '下一步' }).click();
      }
      await choose(dialog, 'AFD', '3档');
      await submit.click();
      await expectToast(page, '订单添加成功');

      const orders = await ordersOf<Order>(token, 'okglass', customer);
      const right = orders.find((o) => o.eyeSide === 'R') as Order;
      const left = orders.find((o) => o.eyeSide === 'L') as Order;
      expect(left).toBeDefined();
      for (const field of [
        'sphere',
        'cylinder',
        'axis',
        'horizontalCurvature',
        'verticalCurvature',
        'cornealDiameter',
        'fk3Mm',
        'reduction',
        'positioningArc',
        'orderDiameter',
        'overcorrection',
        'backVertexPower',
        'toricAmount',
        'ozd',
        'bcr',
        'rcw',
        'rcr',
        'acw',
        'acr',
        'deltaAc',
        'pcw',
        'pcr',
      ]) {
        expect(left[field] ?? null, field).toEqual(right[field] ?? null);
      }
      expect(left).toMatchObject({ sphere: -3, reduction: -3, ozd: 6, lensType: 'AFD环曲片' });
    },
    SLOW,
  );

  it(
    'custom dialog: copies the right eye to the left, asking once the left eye holds values',
    async () => {
      const page = trip.store;
      const customer = `复订${stamp}`;
      await openMenu(page, '订制片下单');
      await page.getByRole('tab', { name: '视清晰系列' }).click();
      await page.getByRole('button', { name: '视清晰-非球面' }).click();
      const dialog = page.locator('.custom-order-dialog');
      await formItem(dialog, '客户姓名').locator('input').fill(customer);
      await dialog.getByRole('button', { name: '下一步' }).click();
      expect(await currentStep(dialog)).toBe('右眼参数');
      await fillField(dialog, 'rightEyeSphere', '-2.5');
      await fillField(dialog, 'rightEyeCylinder', '-0.75');
      await fillField(dialog, 'rightEyeAxis', '90');
      await fillField(dialog, 'rightEyePd', '31.5');
      await formItem(dialog, '通道').locator('input').fill('14');
      // The left eye is empty: nothing is asked.
      await dialog.getByRole('button', { name: '复制右眼到左眼' }).click();
      await expectToast(page, '已将右眼参数复制到左眼');

      await dialog.getByRole('button', { name: '下一步' }).click();
      expect(await currentStep(dialog)).toBe('左眼参数');
      // A number input carries its field mark around the input, a signed input on it.
      const left = (field: string) =>
        dialog
          .locator(`[data-field="${field}"] input, input[data-field="${field}"]`)
          .first()
          .inputValue();
      expect(await left('leftEyeSphere')).toBe('-2.50');
      expect(await left('leftEyeAxis')).toBe('90');
      await fillField(dialog, 'leftEyeSphere', '-3');

      // Now the left eye holds a value of its own: cancelling the question keeps it.
      const question = '左眼已填写的参数将被右眼的参数覆盖，是否继续？';
      await dialog.getByRole('button', { name: '复制右眼到左眼' }).click();
      const box = page.locator('.el-message-box', { hasText: question });
      await box.getByRole('button', { name: '取消' }).click();
      await box.waitFor({ state: 'hidden' });
      expect(await left('leftEyeSphere')).toBe('-3.00');
      await dialog.getByRole('button', { name: '复制右眼到左眼' }).click();
      await confirmBox(page, question);
      await expect.poll(() => left('leftEyeSphere')).toBe('-2.50');

      await submitSteps(dialog);
      await expectToast(page, '订单添加成功');
      const [order] = await ordersOf<Order>(await apiToken('store1'), 'custom', customer);
      for (const suffix of [
        'Sphere',
        'Cylinder',
        'Axis',
        'Pd',
        'Ph',
        'Add',
        'Channel',
        'Prism',
        'Param',
      ]) {
        expect(order[`leftEye${suffix}`], suffix).toEqual(order[`rightEye${suffix}`]);
      }
      expect(order).toMatchObject({ leftEyeSphere: -2.5, leftEyeAxis: 90, leftEyeChannel: '14' });
    },
    SLOW,
  );

  it(
    'partner dialog: copies the left eye to the right after asking, then saves both alike',
    async () => {
      const page = trip.store;
      const customer = `复瞳${stamp}`;
      await openMenu(page, 'OK镜下单');
      await page.locator('.partner-tile[data-lens-type="优化环曲片"]').click();
      const dialog = page.locator('.tiantong-order-dialog');
      await formItem(dialog, '客户姓名').locator('input').fill(customer);
      await formItem(dialog, '手机号').locator('input').fill(`136${stamp}01`);
      await dialog.locator('.el-radio', { hasText: '男' }).click();
      const age = formItem(dialog, '年龄').locator('input');
      await age.fill('9');
      await age.press('Tab');
      await dialog.getByRole('button', { name: '下一步：右眼参数' }).click();
      const choose = async (values: Record<string, string>) => {
        for (const [field, value] of Object.entries(values)) {
          await chooseIn(dialog.locator(`[data-field="${field}"]`), value);
        }
      };
      await choose({ ac: '41.00', reduction: '-2.00', diameter: '10.4', toric: '1.00' });
      await choose({ ozd: '6.0' });
      await dialog.getByRole('button', { name: '下一步：左眼参数' }).click();
      expect(await currentStep(dialog)).toBe('左眼 OS 参数');
      await choose({ ac: '42.25', reduction: '-2.50', diameter: '10.6', toric: '1.25' });
      await choose({ ozd: '5.8', rcr: '+1档', pcw: '+0.1mm' });

      // The right eye holds values of its own: copying asks first.
      await dialog.getByRole('button', { name: '复制左眼到右眼' }).click();
      await confirmBox(page, '右眼已填写的参数将被左眼的参数覆盖，是否继续？');
      await expectToast(page, '已将左眼参数复制到右眼');
      await submitSteps(dialog);
      await expectToast(page, '订单提交成功');

      const [order] = await ordersOf<Order>(await apiToken('store1'), 'tiantong', customer);
      const eye = (prefix: string) =>
        Object.fromEntries(
          Object.entries(order)
            .filter(([k]) => k.startsWith(prefix))
            .map(([k, v]) => [k.slice(prefix.length), v]),
        );
      expect(eye('rightEye')).toEqual(eye('leftEye'));
      expect(order).toMatchObject({
        rightEyeAc: '42.25',
        rightEyeReduction: '-2.50',
        rightEyeOzd: '5.8',
        rightEyePcw: '+0.1mm',
        rightEyeJessen: '0.75',
      });
    },
    SLOW,
  );
});

describe("再次下单 of values today's checks refuse", () => {
  it(
    'the row button opens the form with such a value left empty under its own message',
    async () => {
      const page = trip.store;
      const kind = KINDS[0];
      // The earlier order as a stored order from before today's ranges: a reduction of -5 and
      // an AFD level no longer offered.
      await page.route('**/api/v1/order/okglass/list**', async (route) => {
        const response = await route.fetch();
        const body = (await response.json()) as { data?: { orderList?: Order[] } };
        for (const row of body.data?.orderList ?? [])
          Object.assign(row, { reduction: -5, afdInfo: '6档' });
        await route.fulfill({ response, json: body });
      });
      try {
        await openOrderList(page, kind.menu, kind.customer);
        const [earlier] = (
          await ordersOf<Order>(await apiToken('store1'), 'okglass', kind.customer)
        ).filter((o) => o.orderStatus === 'confirmed');
        await rowOf(page, earlier.orderId).getByRole('button', { name: '再次下单' }).click();
        const dialog = kind.form(page);
        await expect
          .poll(() => dialog.locator('.el-dialog__title').innerText())
          .toBe('添加AFD订单');
        await dialog.getByRole('button', { name: '下一步' }).click();
        await dialog.getByRole('button', { name: '下一步' }).click();
        expect(await currentStep(dialog)).toBe('订镜参数');
        const reduction = formItem(dialog, '降幅');
        expect(await reduction.locator('input').inputValue()).toBe('');
        expect(await reduction.locator('.el-form-item__error').innerText()).toBe(
          '请检查输入值是否在有效范围内',
        );
        // Values that pass are carried over.
        expect(await formItem(dialog, '订片直径').locator('input').inputValue()).toBe('10.8');
        await fillField(dialog, 'reduction', '-2.5');
        await expect.poll(() => reduction.locator('.el-form-item__error').count()).toBe(0);
        const submit = dialog.getByRole('button', { name: '提交订单' });
        while (!(await submit.isVisible())) {
          await dialog.getByRole('button', { name: '下一步' }).click();
        }
        expect(await formItem(dialog, 'AFD').locator('.el-form-item__error').innerText()).toBe(
          '请选择AFD档位',
        );
        await dialog.getByRole('button', { name: '取 消' }).click();
        await dialog.waitFor({ state: 'hidden' });
      } finally {
        await page.unroute('**/api/v1/order/okglass/list**');
      }
    },
    SLOW,
  );
});
