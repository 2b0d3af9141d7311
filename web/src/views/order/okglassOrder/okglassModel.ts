import type { ButtonType } from '../shared/orderActions';

export const OKGLASS_DESIGNS = {
  afd: { name: 'AFD', lensTypes: { plain: 'AFD片', toric: 'AFD环曲片' } },
  high: { name: '高定', lensTypes: { plain: '高定片', toric: '高定环曲片' } },
  norm: { name: '标定', lensTypes: { plain: '标定片', toric: '标定环曲片' } },
} as const;

/** A design key outside the table is shown as the key itself. */
export function designName(orderType: string | undefined): string {
  const d = OKGLASS_DESIGNS[orderType as keyof typeof OKGLASS_DESIGNS];
  return d ? d.name : (orderType ?? '');
}

export const DESIGN_OPTIONS = [
  { label: '标定', value: 'norm' },
  { label: '高定', value: 'high' },
  { label: 'AFD', value: 'afd' },
];

const LIST_STATUS: Record<string, { text: string; type: ButtonType }> = {
  pending: { text: '待确认', type: 'warning' },
  confirmed: { text: '已确认', type: 'success' },
  rejected: { text: '驳回修改', type: 'danger' },
  completed: { text: '完成', type: 'info' },
};

/** List tag of a status; `type` undefined means the toolkit's default tag. */
export function listStatus(key: string | undefined): { text: string; type?: ButtonType } {
  return LIST_STATUS[key ?? ''] ?? { text: key ?? '' };
}

export const STATUS_OPTIONS = Object.entries(LIST_STATUS).map(([value, s]) => ({
  label: s.text,
  value,
}));

export interface StatusBadge {
  text: string;
  color?: string;
  background?: string;
  border?: string;
}

const DETAIL_STATUS: Record<string, StatusBadge> = {
  pending: { text: '待审核', color: '#1890ff', background: '#e6f7ff', border: '#91d5ff' },
  confirmed: { text: '已确认', color: '#52c41a', background: '#f6ffed', border: '#b7eb8f' },
  rejected: { text: '已驳回', color: '#f5222d', background: '#fff2f0', border: '#ffccc7' },
  completed: { text: '已完成', color: '#722ed1', background: '#f9f0ff', border: '#d3adf7' },
  deleted: { text: '已删除' },
};

export function detailStatus(key: string | undefined): StatusBadge {
  return DETAIL_STATUS[key ?? ''] ?? { text: key ?? '' };
}

export const EXPORT_PERMISSION = 'api/v1/order/okglass/export';
