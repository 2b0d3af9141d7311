import { apiClient } from '@/utils/request';

export interface PartnerPreadd {
  orderId?: string;
  fittingInstitution?: string;
}

/** A fresh partner order number and the caller's fitting institution. */
export function preaddPartnerOrder() {
  return apiClient<PartnerPreadd>({ url: '/api/v1/order/tiantong/preadd', method: 'get' });
}
