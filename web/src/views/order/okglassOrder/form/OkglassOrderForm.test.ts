import { flushPromises, mount } from '@vue/test-utils';
import ElementPlus, { ElMessage } from 'element-plus';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import * as api from '@/api/order/okglass';
import EditOrderAFD from '../component/addOrEditOrderAFD.vue';

// Mounting Element Plus in the test DOM is slow on a busy machine; the limit is generous.
vi.setConfig({ testTimeout: 60_000 });

vi.mock('@/api/order/okglass', async (original) => ({
  ...(await original<typeof import('@/api/order/okglass')>()),
  preaddOkglassOrder: vi.fn(),
  createOkglassOrder: vi.fn(),
  editOkglassOrder: vi.fn(),
}));

const dialog = () => document.querySelector('.okglass-order-dialog') as HTMLElement;
const numberInput = (field: string) =>
  dialog().querySelector(`[data-field="${field}"] input`) as HTMLInputElement;

async function typeNumber(field: string, value: string) {
  const input = numberInput(field);
  input.value = value;
  input.dispatchEvent(new Event('input'));
  input.dispatchEvent(new Event('change'));
  await flushPromises();
}

async function click(text: string) {
  const button = [...dialog().querySelectorAll('button')].find(
    (b) => b.textContent?.trim() === text,
  );
  if (!button) throw new Error(`no button ${text}`);
  button.click();
  await flushPromises();
}

describe('EditOrderAFD', () => {
  beforeEach(() => {
    vi.mocked(api.preaddOkglassOrder).mockResolvedValue({
      code: 0,
      message: '',
      data: { orderId: 'A2026', shippingAddress: '杭州市西湖区' },
    });
  });
  afterEach(() => {
    document.body.innerHTML = '';
    vi.restoreAllMocks();
  });

  async function openEmpty() {
    const wrapper = mount(EditOrderAFD, {
      global: { plugins: [ElementPlus] },
      attachTo: document.body,
    });
    await (wrapper.vm as unknown as { openDialog: () => Promise<void> }).openDialog();
    await flushPromises();
    return wrapper;
  }

  it('opens in add mode with the preadd address', async () => {
    await openEmpty();
    expect(dialog().textContent).toContain('添加AFD订单');
    const address = [...dialog().querySelectorAll('input')].find((i) => i.value === '杭州市西湖区');
    expect(address).toBeDefined();
  });

  it('stays closed with "获取预订单信息失败" when preadd fails', async () => {
    vi.mocked(api.preaddOkglassOrder).mockRejectedValue(new Error('down'));
    const error = vi.spyOn(ElMessage, 'error');
    await openEmpty();
    expect(error).toHaveBeenCalledWith('获取预订单信息失败');
    expect(dialog()?.offsetParent ?? null).toBeNull();
  });

  it('opens the overcorrection only while the reduction is −4 and empties it after', async () => {
    await openEmpty();
    expect(numberInput('overcorrection').disabled).toBe(true);
    expect(numberInput('overcorrection').placeholder).toBe('降幅=-4.00时方可填写');

    await typeNumber('reduction', '-4');
    expect(numberInput('overcorrection').disabled).toBe(false);
    await typeNumber('overcorrection', '-1.5');
    expect(numberInput('overcorrection').value).toBe('-1.50');

    await typeNumber('reduction', '-3.75');
    expect(numberInput('overcorrection').disabled).toBe(true);
    expect(numberInput('overcorrection').value).toBe('');
  });

  it('takes the red mark off an out-of-range overcorrection that a reduction change empties', async () => {
    await openEmpty();
    const field = () => dialog().querySelector('[data-field="overcorrection"]')!.classList;
    await typeNumber('reduction', '-4');
    await typeNumber('overcorrection', '-7');
    expect(field()).toContain('is-range-invalid');
    await typeNumber('reduction', '-3.75');
    expect(numberInput('overcorrection').value).toBe('');
    expect(field()).not.toContain('is-range-invalid');
  });

  it('marks an out-of-range reduction red as it is typed', async () => {
    await openEmpty();
    await typeNumber('reduction', '-5');
    expect(dialog().querySelector('[data-field="reduction"]')!.classList).toContain(
      'is-range-invalid',
    );
    await typeNumber('reduction', '-3.5');
    expect(dialog().querySelector('[data-field="reduction"]')!.classList).not.toContain(
      'is-range-invalid',
    );
  });

  it('refuses to leave step 0 with an age of 121', async () => {
    const error = vi.spyOn(ElMessage, 'error');
    await openEmpty();
    await typeNumber('age', '121');
    await click('下一步');
    expect(error).toHaveBeenCalledWith('请填写完整必填信息');
    expect(dialog().querySelector('.el-step__title.is-process')?.textContent).toContain('基本信息');
  });
});
