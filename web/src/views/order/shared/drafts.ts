// Unsubmitted order forms kept in local storage, one entry per account, kind and order, so that
// nothing typed is lost to a failed save, a closed dialog, a reload, a crash or an ended
// session. A draft belongs to the user id it was typed under: lists and look-ups only ever
// read the signed-in account's entries. The dialogs write them through `useOrderDraft`.
import { ref } from 'vue';
import { sessionStore } from '@/utils/storage';
import type { UserRecord } from '@/types/menu';

/** The forms that keep drafts: the three OK-lens designs, custom lenses, partner lenses. */
export type DraftKind = 'afd' | 'high' | 'norm' | 'custom' | 'partner';

export const DRAFT_KIND_NAMES: Record<DraftKind, string> = {
  afd: 'AFD订单',
  high: '高定订单',
  norm: '标定订单',
  custom: '订制片订单',
  partner: '朗安康天瞳订单',
};

/** A new order's drafts are kept under this in place of an order id. */
export const NEW_ORDER = 'new';

/** Drafts older than this are removed when the application starts. */
export const DRAFT_LIFETIME_MS = 30 * 24 * 60 * 60 * 1000;

const PREFIX = 'orderDraft:';

export interface DraftAddress {
  /** The user id of the account it was typed under. */
  account: number;
  kind: DraftKind;
  /** `NEW_ORDER`, or the id of the edited order. */
  order: string;
}

/** The edited order as the form opened on it, so that a later opening sees what changed since. */
export interface DraftBase {
  /** The order's revision (raised by every edit on the server). */
  revision: number;
  /** The order as delivered then. */
  record: Record<string, unknown>;
}

export interface OrderDraft<T = unknown, C = unknown> extends DraftAddress {
  /** When it was last written (milliseconds since the epoch). */
  savedAt: number;
  /** The edited order's number, shown in the drafts list. */
  number?: string;
  /** The patient's name as typed, shown in the drafts list. */
  patient: string;
  /** What reopens the form from the drafts list (the edited order, the chosen product). */
  context: C;
  /** The form's values. */
  values: T;
  /** An edit's order as the form opened on it; absent for new orders (and older drafts). */
  base?: DraftBase;
}

/**
 * Bumped on every write and removal, so that counts and lists shown on other pages follow
 * (the storage event reaches only other windows).
 */
export const draftsChanged = ref(0);

export function draftKey({ account, kind, order }: DraftAddress): string {
  return `${PREFIX}${account}:${kind}:${order}`;
}

/** The signed-in account's user id, or undefined when no account is known. */
export function currentAccount(): number | undefined {
  const id = sessionStore.get<UserRecord>('userInfo')?.id;
  return typeof id === 'number' && id > 0 ? id : undefined;
}

function parse(text: string | null): OrderDraft | null {
  if (text === null) return null;
  try {
    const draft = JSON.parse(text) as OrderDraft;
    return typeof draft?.savedAt === 'number' && typeof draft.account === 'number' ? draft : null;
  } catch {
    return null;
  }
}

export function readDraft<T, C = unknown>(address: DraftAddress): OrderDraft<T, C> | null {
  const draft = parse(localStorage.getItem(draftKey(address)));
  return draft?.account === address.account ? (draft as OrderDraft<T, C>) : null;
}

/** Writes a draft; false when the storage refused it (full). */
export function writeDraft(draft: OrderDraft): boolean {
  try {
    localStorage.setItem(draftKey(draft), JSON.stringify(draft));
  } catch {
    return false;
  }
  draftsChanged.value++;
  return true;
}

export function removeDraft(address: DraftAddress): void {
  const key = draftKey(address);
  if (localStorage.getItem(key) === null) return;
  localStorage.removeItem(key);
  draftsChanged.value++;
}

function draftKeys(): string[] {
  const keys: string[] = [];
  for (let i = 0; i < localStorage.length; i++) {
    const key = localStorage.key(i);
    if (key?.startsWith(PREFIX)) keys.push(key);
  }
  return keys;
}

/** The account's drafts of the given kinds, newest first. */
export function draftsOf(account: number, kinds: readonly DraftKind[]): OrderDraft[] {
  const own = `${PREFIX}${account}:`;
  return draftKeys()
    .filter((key) => key.startsWith(own))
    .map((key) => parse(localStorage.getItem(key)))
    .filter((d): d is OrderDraft => d !== null && d.account === account && kinds.includes(d.kind))
    .sort((a, b) => b.savedAt - a.savedAt);
}

/** Removes the drafts of every account written before `now` − 30 days, and unreadable ones. */
export function pruneDrafts(now = Date.now()): void {
  for (const key of draftKeys()) {
    const draft = parse(localStorage.getItem(key));
    if (!draft || now - draft.savedAt > DRAFT_LIFETIME_MS) localStorage.removeItem(key);
  }
}

// A draft chosen in the drafts list: the form it opens restores it without asking again.
let chosen: string | undefined;

export function chooseDraft(address: DraftAddress): void {
  chosen = draftKey(address);
}

/** Whether the draft at the address was chosen in the list; the choice is used up. */
export function takeChosen(address: DraftAddress): boolean {
  const taken = chosen === draftKey(address);
  chosen = undefined;
  return taken;
}
