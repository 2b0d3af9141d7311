import { ElMessage, ElMessageBox } from 'element-plus';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SessionExpiredError } from '@/utils/request';
import { useOrderStatusChange } from './statusChange';

let error: ReturnType<typeof vi.spyOn>;

beforeEach(() => {
  error = vi.spyOn(ElMessage, 'error');
  vi.spyOn(ElMessageBox, 'confirm').mockResolvedValue('confirm' as never);
  vi.spyOn(ElMessageBox, 'prompt').mockResolvedValue({ value: '参数有误' } as never);
});
afterEach(() => {
  vi.restoreAllMocks();
});

describe('order status change', () => {
  it.each([
    ['confirmed', new SessionExpiredError(), []],
    ['rejected', new SessionExpiredError(), []],
    [
      'confirmed',
      new Error('订单已被他人修改，请刷新后重试'),
      ['操作失败: 订单已被他人修改，请刷新后重试'],
    ],
  ])('to %s failing with %s shows %j', async (status, failure, toasts) => {
    const reload = vi.fn();
    const { changeOrderStatus } = useOrderStatusChange({
      setStatus: () => Promise.reject(failure),
      reload,
    });
    await changeOrderStatus({ id: 1, orderId: 'N1' }, status);
    expect(error.mock.calls.map((call: unknown[]) => call[0])).toEqual(toasts);
    expect(reload).not.toHaveBeenCalled();
  });
});
