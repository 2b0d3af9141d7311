import type { CustomListQuery } from '@/api/order/custom';
import type { ButtonType } from '../shared/orderActions';

export const EXPORT_PERMISSION = 'api/v1/order/custom/export';

const STATUS: Record<string, { text: string; type?: ButtonType }> = {
  pending: { text: '待确认', type: 'warning' },
  confirmed: { text: '已确认', type: 'success' },
  processing: { text: '处理中' },
  completed: { text: '已完成', type: 'info' },
  cancelled: { text: '已取消', type: 'danger' },
  rejected: { text: '已驳回', type: 'danger' },
};

/** Tag of a status, in the list and the detail; `type` undefined is the default tag. */
export function statusTag(key: string | undefined): { text: string; type?: ButtonType } {
  return STATUS[key ?? ''] ?? { text: key ?? '' };
}

/** The filter offers every status except `rejected`. */
export const STATUS_OPTIONS = ['pending', 'confirmed', 'processing', 'completed', 'cancelled'].map(
  (value) => ({ label: STATUS[value].text, value }),
);

/** A fresh query: texts empty, export state unset, no range. */
export function initialCustomQuery(): CustomListQuery {
  return {
    pageNum: 1,
    pageSize: 10,
    customerName: '',
    deptName: '',
    phone: '',
    productName: '',
    orderStatus: '',
    exported: undefined,
    dateRange: [],
  };
}
