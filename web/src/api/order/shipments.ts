// The shipments of every order kind: the maker's shipments recorded by the reviewer (many at
// once, all or nothing, or only checked line by line), and the store's receipt. The operations
// themselves are each kind's (orderOperations).
import type { OrderKind } from './common';

export type ShipmentKind = OrderKind;

/** The shipment of an order as list rows and the detail carry it; null before the shipment. */
export interface Shipment {
  courier: string;
  trackingNo: string;
  /** "YYYY-MM-DD" */
  shippedDate: string;
  shippedBy: string;
  receivedTime: string | null;
  receivedBy: string | null;
}

/** Which wait an order is past: the maker's shipment or the store's receipt. */
export type OverdueStage = 'ship' | 'receive';

/** The list filter of the shipment. */
export type ShipState = 'unshipped' | 'shipped' | 'received' | 'overdue';

/** One line of a shipping list: the order by key or by number. */
export interface ShipItem {
  id?: number;
  orderId?: string;
  courier: string;
  trackingNo: string;
  shippedDate: string;
}

/** The server's verdict on one line when only checked: `refusal` is empty for a good line. */
export interface ShipVerdict {
  orderId: string;
  id: number | null;
  refusal: string;
  /** The line corrects a shipment already recorded. */
  corrects: boolean;
}
