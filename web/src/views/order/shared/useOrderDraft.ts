// The draft of one order dialog, the same for every kind:
//
//   const draft = useOrderDraft({ values, restore, patient, context });
//   // once the dialog is filled and shown:
//   await draft.begin('afd', { id: order?.id, number: order?.orderId });
//   // a save that succeeded:            draft.saved();
//   // a save that failed:               draft.keep();
//   // the dialog closed without saving: draft.closed();
//   // something typed since it opened:  draft.changed();
//
// Between `begin` and `saved` or `closed` every change of `values()` is written at most one
// second later (and at once when the page is left), and a draft whose values are back to those
// the dialog opened with is removed. `begin` offers a draft found for the same account, kind
// and order, or restores it without asking when it was chosen in the drafts list. An edit's
// draft remembers the order's revision and record it was typed over: when the order has been
// saved since (on another PC, by someone else), the offer names the fields that changed, and a
// draft chosen in the list is not restored without that question either. A restored form keeps
// the revision it opened on (the binding's `restore` must not take it from the draft), so that
// the save that follows the warning is not refused again.
import { onBeforeUnmount, watch } from 'vue';
import { ElMessage, ElMessageBox } from 'element-plus';
import { parseTime } from '@/utils/common';
import {
  currentAccount,
  NEW_ORDER,
  readDraft,
  removeDraft,
  takeChosen,
  writeDraft,
  type DraftAddress,
  type DraftBase,
  type DraftKind,
} from './drafts';

/** The longest a typed value waits before it is in local storage. */
export const DRAFT_DELAY_MS = 1000;

export interface DraftBinding<T, C> {
  /** The form's values to keep: plain data, read inside a watcher (so reactive). */
  values: () => T;
  /** Puts kept values back into the form. */
  restore: (values: T) => void;
  /** The patient's name as typed. */
  patient: () => string | undefined;
  /** What reopens the form from the drafts list. */
  context: () => C;
  /** The form's label of an order field, or undefined for one the form does not show. */
  fieldLabel?: (key: string) => string | undefined;
}

export interface DraftOrder {
  /** The edited order's id; absent for a new order. */
  id?: number | string;
  /** The edited order's number, shown in the drafts list. */
  number?: string;
  /** Separates the new-order drafts of one kind (the chosen product). */
  variant?: string;
  /** The edited order as delivered (with its `revision`). */
  record?: object;
}

/** Whether a draft's order is a new one. */
export function isNewOrder(order: string): boolean {
  return order === NEW_ORDER || order.startsWith(`${NEW_ORDER}:`);
}

function orderOf({ id, variant }: DraftOrder): string {
  if (id !== undefined && id !== null && id !== '') return String(id);
  return variant ? `${NEW_ORDER}:${variant}` : NEW_ORDER;
}

// Server bookkeeping of a record, not values of the form.
const NOT_FIELDS = new Set(['revision', 'modifyTime', 'actions', 'orderStatus', 'exported']);

/**
 * The labels of the fields in which the order now differs from the one a draft was typed over,
 * or null when the order has not been saved since.
 */
export function changedSince(
  base: DraftBase | undefined,
  record: object | undefined,
  fieldLabel: (key: string) => string | undefined = () => undefined,
): string[] | null {
  const now = record as Record<string, unknown> | undefined;
  if (!base || typeof now?.revision !== 'number' || now.revision <= base.revision) return null;
  const labels: string[] = [];
  for (const key of new Set([...Object.keys(base.record), ...Object.keys(now)])) {
    if (NOT_FIELDS.has(key)) continue;
    if (JSON.stringify(base.record[key] ?? null) === JSON.stringify(now[key] ?? null)) continue;
    const label = fieldLabel(key);
    if (label && !labels.includes(label)) labels.push(label);
  }
  return labels;
}

function offerRestore(savedAt: number, changed: string[] | null): Promise<boolean> {
  const found = `发现未提交的草稿（${parseTime(savedAt)}）`;
  const text =
    changed === null
      ? `${found}，是否恢复？`
      : `${found}，但此订单在草稿之后已被修改${
          changed.length > 0 ? `（${changed.join('、')}）` : ''
        }，恢复后保存将以草稿覆盖这些修改。是否恢复？`;
  return ElMessageBox.confirm(text, changed === null ? '提示' : '订单已被修改', {
    confirmButtonText: '恢复',
    cancelButtonText: '丢弃',
    type: changed === null ? 'info' : 'warning',
    // Either answer is a decision: the box cannot be dismissed without one.
    showClose: false,
    closeOnClickModal: false,
    closeOnPressEscape: false,
  }).then(
    () => true,
    () => false,
  );
}

function baseOf(record: object | undefined): DraftBase | undefined {
  const copy = record && (JSON.parse(JSON.stringify(record)) as Record<string, unknown>);
  return typeof copy?.revision === 'number' ? { revision: copy.revision, record: copy } : undefined;
}

export function useOrderDraft<T, C = unknown>(binding: DraftBinding<T, C>) {
  let address: DraftAddress | undefined;
  let number: string | undefined;
  let opened = '';
  let base: DraftBase | undefined;
  let timer: ReturnType<typeof setTimeout> | undefined;
  let warned = false;

  const snapshot = () => JSON.stringify(binding.values());

  function cancelTimer() {
    clearTimeout(timer);
    timer = undefined;
  }

  /** Writes the values now (or removes the draft when nothing differs from the opening). */
  function keep() {
    cancelTimer();
    if (!address) return;
    const text = snapshot();
    if (text === opened) {
      removeDraft(address);
      return;
    }
    const written = writeDraft({
      ...address,
      number,
      savedAt: Date.now(),
      patient: binding.patient()?.trim() ?? '',
      context: binding.context(),
      values: JSON.parse(text) as unknown,
      base,
    });
    if (!written && !warned) {
      warned = true;
      ElMessage.warning('草稿保存失败：本地存储空间不足');
    }
  }

  watch(snapshot, () => {
    if (address && timer === undefined) timer = setTimeout(keep, DRAFT_DELAY_MS);
  });

  const onPageHide = () => keep();
  window.addEventListener('pagehide', onPageHide);
  onBeforeUnmount(() => {
    window.removeEventListener('pagehide', onPageHide);
    keep();
    address = undefined;
  });

  async function begin(kind: DraftKind, order: DraftOrder = {}): Promise<void> {
    cancelTimer();
    address = undefined;
    const account = currentAccount();
    if (account === undefined) return;
    const here: DraftAddress = { account, kind, order: orderOf(order) };
    const chosen = takeChosen(here);
    opened = snapshot();
    const draft = readDraft<T>(here);
    const changed = changedSince(draft?.base, order.record, binding.fieldLabel);
    const restore =
      draft && ((chosen && changed === null) || (await offerRestore(draft.savedAt, changed)));
    if (draft && restore) binding.restore(draft.values);
    else if (draft) removeDraft(here);
    base = baseOf(order.record);
    number = order.number;
    warned = false;
    address = here;
    if (snapshot() !== opened) keep();
  }

  /** The save succeeded: the draft is removed and no longer written. */
  function saved() {
    cancelTimer();
    if (address) removeDraft(address);
    address = undefined;
  }

  /** The dialog closed without saving: what was typed is kept. */
  function closed() {
    keep();
    address = undefined;
  }

  /** Whether the values differ from those the dialog opened with. */
  function changed(): boolean {
    return address !== undefined && snapshot() !== opened;
  }

  return { begin, saved, keep, closed, changed };
}
