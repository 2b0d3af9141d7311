import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { defineComponent, h, reactive } from 'vue';
import { mount } from '@vue/test-utils';
import { sessionStore } from '@/utils/storage';
import {
  chooseDraft,
  draftKey,
  draftsOf,
  DRAFT_LIFETIME_MS,
  pruneDrafts,
  readDraft,
  writeDraft,
  type OrderDraft,
} from './drafts';
import { DRAFT_DELAY_MS, useOrderDraft } from './useOrderDraft';

const confirm = vi.hoisted(() => vi.fn());
vi.mock('element-plus', () => ({
  ElMessageBox: { confirm },
  ElMessage: { warning: vi.fn() },
}));

const DAY = 24 * 60 * 60 * 1000;

function draft(account: number, order: string, savedAt: number, patient = ''): OrderDraft {
  return { account, kind: 'afd', order, savedAt, patient, context: undefined, values: {} };
}

beforeEach(() => {
  localStorage.clear();
  sessionStore.clear();
  confirm.mockReset();
});

describe('draft storage', () => {
  it('lists and reads only the asking account’s drafts, newest first, of the given kinds', () => {
    writeDraft(draft(1, 'new', 100, '甲'));
    writeDraft(draft(1, '41', 300, '乙'));
    writeDraft({ ...draft(1, 'new', 200, '丙'), kind: 'custom' });
    writeDraft(draft(2, 'new', 400, '丁'));
    expect(draftsOf(1, ['afd', 'custom']).map((d) => d.patient)).toEqual(['乙', '丙', '甲']);
    expect(draftsOf(1, ['custom']).map((d) => d.patient)).toEqual(['丙']);
    expect(draftsOf(2, ['afd']).map((d) => d.patient)).toEqual(['丁']);
    expect(draftsOf(3, ['afd', 'high', 'norm', 'custom', 'partner'])).toEqual([]);
    expect(readDraft({ account: 3, kind: 'afd', order: 'new' })).toBeNull();
    // An entry put under another account's key is not that account's draft.
    localStorage.setItem(
      draftKey({ account: 3, kind: 'afd', order: 'new' }),
      JSON.stringify(draft(1, 'new', 500)),
    );
    expect(readDraft({ account: 3, kind: 'afd', order: 'new' })).toBeNull();
    expect(draftsOf(3, ['afd'])).toEqual([]);
  });

  it('removes drafts older than 30 days and unreadable entries, nothing else', () => {
    const now = Date.UTC(2026, 11, 15, 8);
    writeDraft(draft(1, '1', now - DRAFT_LIFETIME_MS - 1));
    writeDraft(draft(1, '2', now - DRAFT_LIFETIME_MS));
    writeDraft(draft(2, '3', now - 31 * DAY));
    writeDraft(draft(2, '4', now - DAY));
    localStorage.setItem('orderDraft:1:afd:5', '{not json');
    localStorage.setItem('themeConfig', '{}');
    pruneDrafts(now);
    expect(draftsOf(1, ['afd']).map((d) => d.order)).toEqual(['2']);
    expect(draftsOf(2, ['afd']).map((d) => d.order)).toEqual(['4']);
    expect(localStorage.getItem('orderDraft:1:afd:5')).toBeNull();
    expect(localStorage.getItem('themeConfig')).toBe('{}');
  });
});

interface Form {
  customerName: string;
  sphere?: number | null;
}

const LABELS: Record<string, string> = { customerName: '客户姓名', notes: '备注', sphere: '球镜' };

/** A dialog's form with its draft, as the order dialogs use it. */
function mountForm() {
  const form = reactive<Form>({ customerName: '' });
  let api!: ReturnType<typeof useOrderDraft<Form, { design: string }>>;
  const wrapper = mount(
    defineComponent({
      setup() {
        api = useOrderDraft<Form, { design: string }>({
          values: () => form,
          restore: (values) => Object.assign(form, values),
          patient: () => form.customerName,
          context: () => ({ design: 'afd' }),
          fieldLabel: (key) => LABELS[key],
        });
        return () => h('div');
      },
    }),
  );
  return { form, draft: api, wrapper };
}

const stored = (account = 7, order = 'new') => readDraft<Form>({ account, kind: 'afd', order });

describe('a dialog’s draft', () => {
  beforeEach(() => {
    vi.useFakeTimers({ now: Date.UTC(2026, 11, 15, 8) });
    sessionStore.set('userInfo', { id: 7, userName: 'store1' });
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it('is written at most one second after typing, and removed when the typing is undone', async () => {
    const { form, draft } = mountForm();
    await draft.begin('afd');
    form.customerName = '王小明';
    await vi.advanceTimersByTimeAsync(DRAFT_DELAY_MS - 1);
    expect(stored()).toBeNull();
    form.sphere = -2.25;
    await vi.advanceTimersByTimeAsync(1);
    expect(stored()).toMatchObject({
      account: 7,
      patient: '王小明',
      context: { design: 'afd' },
      values: { customerName: '王小明', sphere: -2.25 },
      savedAt: Date.UTC(2026, 11, 15, 8) + DRAFT_DELAY_MS,
    });
    form.customerName = '';
    delete form.sphere;
    await vi.advanceTimersByTimeAsync(DRAFT_DELAY_MS);
    expect(stored()).toBeNull();
  });

  it('is kept at once on closing and on leaving the page, removed by a successful save', async () => {
    const { form, draft } = mountForm();
    await draft.begin('afd', { id: 41, number: 'OK2026121500010' });
    form.customerName = '李四';
    draft.closed();
    expect(stored(7, '41')).toMatchObject({ number: 'OK2026121500010', patient: '李四' });

    // Opened again: the draft is offered and restored.
    confirm.mockResolvedValue(undefined);
    form.customerName = '';
    await draft.begin('afd', { id: 41 });
    expect(form.customerName).toBe('李四');
    form.customerName = '李四四';
    window.dispatchEvent(new Event('pagehide'));
    expect(stored(7, '41')?.patient).toBe('李四四');

    draft.saved();
    expect(stored(7, '41')).toBeNull();
    form.customerName = '李四五';
    await vi.advanceTimersByTimeAsync(5 * DRAFT_DELAY_MS);
    expect(stored(7, '41')).toBeNull();
  });

  it.each([
    ['restore', true, '王小明', true],
    ['discard', false, '', false],
  ])('offers a found draft: %s', async (_answer, accepts, shownName, kept) => {
    writeDraft({
      ...draft(7, 'new', Date.UTC(2026, 11, 14, 9)),
      values: { customerName: '王小明' },
    });
    confirm.mockImplementation(() => (accepts ? Promise.resolve() : Promise.reject('cancel')));
    const { form, draft: formDraft } = mountForm();
    await formDraft.begin('afd');
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(confirm.mock.calls[0][0]).toMatch(
      /^发现未提交的草稿（2026-12-14 \d\d:00:00），是否恢复？$/,
    );
    expect(form.customerName).toBe(shownName);
    expect(stored() !== null).toBe(kept);
  });

  it('restores a draft chosen in the drafts list without asking', async () => {
    writeDraft({ ...draft(7, '41', Date.now()), values: { customerName: '赵六', sphere: 1.5 } });
    chooseDraft({ account: 7, kind: 'afd', order: '41' });
    const { form, draft: formDraft } = mountForm();
    await formDraft.begin('afd', { id: 41 });
    expect(confirm).not.toHaveBeenCalled();
    expect({ ...form }).toEqual({ customerName: '赵六', sphere: 1.5 });
  });

  it('neither offers nor writes another account’s draft', async () => {
    writeDraft({ ...draft(8, 'new', Date.now()), values: { customerName: '别家' } });
    const { form, draft: formDraft } = mountForm();
    await formDraft.begin('afd');
    expect(confirm).not.toHaveBeenCalled();
    expect(form.customerName).toBe('');
    form.customerName = '本店';
    formDraft.closed();
    expect(stored(8)?.values.customerName).toBe('别家');
    expect(stored(7)?.values.customerName).toBe('本店');
  });

  it('writes nothing without a signed-in account', async () => {
    sessionStore.clear();
    const { form, draft: formDraft } = mountForm();
    await formDraft.begin('afd');
    form.customerName = '无人';
    formDraft.closed();
    expect(localStorage.length).toBe(0);
  });

  it('names what changed when the order was saved after the draft was typed', async () => {
    const v0 = { id: 41, revision: 0, customerName: '王五', notes: '', sphere: 1, actions: [] };
    const { form, draft: formDraft } = mountForm();
    Object.assign(form, { customerName: '王五' });
    await formDraft.begin('afd', { id: 41, record: v0 });
    form.customerName = '王五五';
    formDraft.closed();
    expect(stored(7, '41')?.base).toEqual({ revision: 0, record: v0 });

    // Opened on the same revision: the plain offer.
    confirm.mockResolvedValue(undefined);
    form.customerName = '王五';
    await formDraft.begin('afd', { id: 41, record: v0 });
    expect(confirm.mock.calls[0][0]).toMatch(/^发现未提交的草稿（.*），是否恢复？$/);
    formDraft.closed();

    // Saved elsewhere since (the note and the server's bookkeeping changed): the offer warns
    // and names the note; restoring keeps the draft's values over the newer order.
    const v1 = { ...v0, revision: 1, notes: '他人改过', modifyTime: '2026-12-15 09:00:00' };
    Object.assign(form, { customerName: '王五', notes: '他人改过' });
    await formDraft.begin('afd', { id: 41, record: v1 });
    expect(confirm).toHaveBeenCalledTimes(2);
    expect(confirm.mock.calls[1][0]).toBe(
      '发现未提交的草稿（2026-12-15 08:00:00），但此订单在草稿之后已被修改（备注），' +
        '恢复后保存将以草稿覆盖这些修改。是否恢复？',
    );
    expect(confirm.mock.calls[1][2]).toMatchObject({ type: 'warning' });
    expect(form.customerName).toBe('王五五');
    formDraft.closed();
    expect(stored(7, '41')?.base?.revision).toBe(1);

    // Chosen in the drafts list, a stale draft is not restored without the question either;
    // discarded, it is gone.
    confirm.mockReset();
    confirm.mockRejectedValue('cancel');
    chooseDraft({ account: 7, kind: 'afd', order: '41' });
    Object.assign(form, { customerName: '王五', notes: '又改', sphere: 2 });
    await formDraft.begin('afd', {
      id: 41,
      record: { ...v1, revision: 3, notes: '又改', sphere: 2 },
    });
    expect(confirm).toHaveBeenCalledTimes(1);
    expect(confirm.mock.calls[0][0]).toContain('（备注、球镜）');
    expect(form.customerName).toBe('王五');
    expect(stored(7, '41')).toBeNull();
  });
});
