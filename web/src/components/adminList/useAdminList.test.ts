import { beforeEach, describe, expect, it, vi } from 'vitest';

const { message, confirm } = vi.hoisted(() => ({
  message: { success: vi.fn(), error: vi.fn() },
  confirm: vi.fn(),
}));
vi.mock('element-plus', () => ({ ElMessage: message, ElMessageBox: { confirm } }));

import { useAdminList } from './useAdminList';
import { useEditDialog } from './useEditDialog';

interface Row {
  id: number;
  name: string;
}
interface Query {
  pageNum: number;
  pageSize: number;
  name: string;
  status: string;
  dateRange: string[];
  deptId: string;
}
type Answer = { data: { rows?: Row[]; total?: number } } | Error;

const row = (id: number): Row => ({ id, name: `r${id}` });

function setUp(answers: Answer[], extra: { resetKeys?: (keyof Query)[] } = {}) {
  const fetch = vi.fn(async (query: Query) => {
    void query;
    const next = answers.shift() ?? { data: {} };
    if (next instanceof Error) throw next;
    return next;
  });
  const remove = vi.fn(async (ids: (string | number)[]) => ids);
  const afterChange = vi.fn();
  const list = useAdminList<Row, Query, { rows?: Row[]; total?: number }>({
    initialQuery: () => ({
      pageNum: 1,
      pageSize: 10,
      name: '',
      status: '',
      dateRange: [],
      deptId: '',
    }),
    fetch,
    rows: (data) => data.rows,
    remove,
    afterChange,
    texts: { confirmOne: (r) => `删除“${r.name}”?`, confirmMany: '删除所选?' },
    ...extra,
  });
  return { list, fetch, remove, afterChange, sent: (i: number) => fetch.mock.calls[i][0] };
}

beforeEach(() => {
  vi.clearAllMocks();
  confirm.mockResolvedValue('confirm');
});

describe('administration list flow', () => {
  it.each([
    {
      name: '查询 keeps the page number and sends the filters in force',
      act: async (l: ReturnType<typeof setUp>['list']) => {
        Object.assign(l.state.query, { pageNum: 3, name: '张' });
        await l.search();
      },
      expected: { pageNum: 3, pageSize: 10, name: '张', status: '' },
    },
    {
      name: '重置 restores the first values of the form but keeps page and outside filters',
      act: async (l: ReturnType<typeof setUp>['list']) => {
        Object.assign(l.state.query, { pageNum: 2, name: '张', status: '1', deptId: '7' });
        await l.reset();
      },
      resetKeys: ['name', 'status', 'dateRange'] as (keyof Query)[],
      expected: { pageNum: 2, name: '', status: '', deptId: '7', dateRange: [] },
    },
    {
      name: '重置 by default restores every search key',
      act: async (l: ReturnType<typeof setUp>['list']) => {
        Object.assign(l.state.query, { pageNum: 2, name: '张', deptId: '7' });
        await l.reset();
      },
      expected: { pageNum: 2, name: '', deptId: '' },
    },
    {
      name: 'the pagination event sends the chosen page and size',
      act: async (l: ReturnType<typeof setUp>['list']) => {
        await l.turnPage({ page: 4, limit: 20 });
      },
      expected: { pageNum: 4, pageSize: 20 },
    },
    {
      name: 'a cleared date-range picker travels as an empty range',
      act: async (l: ReturnType<typeof setUp>['list']) => {
        l.state.query.dateRange = null as unknown as string[];
        await l.search();
      },
      expected: { dateRange: [] },
    },
  ])('$name', async ({ act, expected, resetKeys }) => {
    const s = setUp([{ data: { rows: [row(1)], total: 1 } }], { resetKeys });
    await act(s.list);
    expect(s.fetch).toHaveBeenCalledTimes(1);
    expect(s.sent(0)).toMatchObject(expected);
  });

  it('shows the rows and total of an answer; a missing array is an empty page', async () => {
    const s = setUp([{ data: { rows: [row(1), row(2)], total: 12 } }, { data: {} }]);
    await s.list.fetchList();
    expect([s.list.state.rows.map((r) => r.id), s.list.state.total]).toEqual([[1, 2], 12]);
    expect(s.list.showPagination).toBe(true);
    await s.list.fetchList();
    expect([s.list.state.rows, s.list.state.total, s.list.showPagination]).toEqual([[], 0, false]);
  });

  it('keeps the previous rows when a fetch fails, and lifts the loading mask', async () => {
    const s = setUp([{ data: { rows: [row(7)], total: 1 } }, new Error('down')]);
    await s.list.fetchList();
    await s.list.fetchList();
    expect(s.list.state.rows.map((r) => r.id)).toEqual([7]);
    expect(s.list.state.loading).toBe(false);
  });

  it('drops an answer overtaken by a newer request', async () => {
    let releaseFirst: (v: Answer) => void = () => undefined;
    const s = setUp([]);
    s.fetch.mockImplementationOnce(() => new Promise((r) => (releaseFirst = r as never)));
    s.fetch.mockImplementationOnce(async () => ({ data: { rows: [row(2)], total: 1 } }));
    const first = s.list.fetchList();
    await s.list.fetchList();
    releaseFirst({ data: { rows: [row(1)], total: 1 } });
    await first;
    expect(s.list.state.rows.map((r) => r.id)).toEqual([2]);
  });

  it('bulk delete sends the selected keys after the confirmation, then refreshes and reloads', async () => {
    const s = setUp([{ data: {} }]);
    s.list.select([row(3), row(5)]);
    expect(await s.list.remove()).toBe(true);
    expect(confirm.mock.calls[0].slice(0, 2)).toEqual(['删除所选?', '提示']);
    expect(confirm.mock.calls[0][2]).toMatchObject({ confirmButtonText: '确认', type: 'warning' });
    expect(s.remove).toHaveBeenCalledWith([3, 5]);
    expect(message.success).toHaveBeenCalledWith('删除成功');
    expect(s.afterChange).toHaveBeenCalledTimes(1);
    expect(s.fetch).toHaveBeenCalledTimes(1);
  });

  it('a row delete names the row and sends its key alone', async () => {
    const s = setUp([]);
    s.list.select([row(3)]);
    await s.list.remove(row(9));
    expect(confirm.mock.calls[0][0]).toBe('删除“r9”?');
    expect(s.remove).toHaveBeenCalledWith([9]);
  });

  it.each([
    { name: 'nothing selected', selected: [] as Row[], cancel: false, fails: false },
    { name: 'the box cancelled', selected: [row(1)], cancel: true, fails: false },
    { name: 'the delete refused', selected: [row(1)], cancel: false, fails: true },
  ])('bulk delete with $name changes nothing', async ({ selected, cancel, fails }) => {
    const s = setUp([]);
    s.list.select(selected);
    if (cancel) confirm.mockRejectedValueOnce('cancel');
    if (fails) s.remove.mockRejectedValueOnce(new Error('refused'));
    expect(await s.list.remove()).toBe(false);
    expect(message.success).not.toHaveBeenCalled();
    expect(s.afterChange).not.toHaveBeenCalled();
    expect(s.fetch).not.toHaveBeenCalled();
    if (selected.length === 0) {
      expect(message.error).toHaveBeenCalledWith('请选择要删除的数据。');
      expect(confirm).not.toHaveBeenCalled();
    }
  });

  it('a list without pageNum is unpaged: no bar whatever the total', async () => {
    const list = useAdminList<Row, { title: string }, { rules: Row[] }>({
      initialQuery: () => ({ title: '' }),
      fetch: async () => ({ data: { rules: [row(1)] } }),
      rows: (data) => data.rules,
      total: (data) => data.rules.length,
    });
    await list.fetchList();
    expect([list.paged, list.state.total, list.showPagination]).toEqual([false, 1, false]);
  });
});

describe('editor dialog flow', () => {
  function dialogSetUp(valid = true) {
    const add = vi.fn(async (form: { id: number; name: string }) => form);
    const edit = vi.fn(async (form: { id: number; name: string }) => form);
    const saved = vi.fn();
    const dialog = useEditDialog({
      initialForm: () => ({ id: 0, name: '' }),
      isNew: (form) => form.id === 0,
      add,
      edit,
      texts: { added: '添加成功', edited: '修改成功' },
      saved,
    });
    dialog.bindForm({
      validate: () => (valid ? Promise.resolve(true) : Promise.reject(new Error('invalid'))),
    });
    return { dialog, add, edit, saved };
  }

  it('opens on a fresh form, filled by the loader', async () => {
    const { dialog } = dialogSetUp();
    await dialog.open();
    dialog.form.name = 'typed';
    dialog.close();
    await dialog.open((form) => Object.assign(form, { id: 4 }));
    expect(dialog.form).toEqual({ id: 4, name: '' });
    expect(dialog.visible).toBe(true);
  });

  it('a late answer of an earlier opening does not fill the current form', async () => {
    const { dialog } = dialogSetUp();
    let fill: () => void = () => undefined;
    void dialog.open((form) => new Promise<void>((r) => (fill = () => ((form.id = 9), r()))));
    await dialog.open();
    fill();
    expect(dialog.form.id).toBe(0);
  });

  it.each([
    { name: 'adds a new record', id: 0, call: 'add', text: '添加成功' },
    { name: 'edits an existing record', id: 5, call: 'edit', text: '修改成功' },
  ] as const)('$name, closes and tells the list', async ({ id, call, text }) => {
    const s = dialogSetUp();
    await s.dialog.open((form) => Object.assign(form, { id, name: 'x' }));
    expect(await s.dialog.save()).toBe(true);
    expect(s[call]).toHaveBeenCalledWith({ id, name: 'x' });
    expect(message.success).toHaveBeenCalledWith(text);
    expect([s.dialog.visible, s.dialog.saving]).toEqual([false, false]);
    expect(s.saved).toHaveBeenCalledTimes(1);
  });

  it('a failed save keeps the dialog open with the input, and ends the busy state', async () => {
    const s = dialogSetUp();
    s.add.mockRejectedValueOnce(new Error('refused'));
    await s.dialog.open();
    s.dialog.form.name = 'kept';
    expect(await s.dialog.save()).toBe(false);
    expect([s.dialog.visible, s.dialog.saving, s.dialog.form.name]).toEqual([true, false, 'kept']);
    expect(s.saved).not.toHaveBeenCalled();
  });

  it('a second save while the first is out sends nothing more', async () => {
    const s = dialogSetUp();
    let answer: () => void = () => undefined;
    s.add.mockImplementationOnce((form) => new Promise((r) => (answer = () => r(form))));
    await s.dialog.open();
    const first = s.dialog.save();
    const second = s.dialog.save();
    await vi.waitFor(() => expect(s.add).toHaveBeenCalledTimes(1));
    expect(s.dialog.saving).toBe(true);
    answer();
    expect([await first, await second]).toEqual([true, true]);
    expect(s.add).toHaveBeenCalledTimes(1);
    expect(message.success).toHaveBeenCalledTimes(1);
    expect(s.dialog.saving).toBe(false);
  });

  it('an invalid form sends nothing', async () => {
    const s = dialogSetUp(false);
    await s.dialog.open();
    expect(await s.dialog.save()).toBe(false);
    expect(s.add).not.toHaveBeenCalled();
    expect(s.dialog.visible).toBe(true);
  });
});
