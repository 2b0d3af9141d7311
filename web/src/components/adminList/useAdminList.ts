/**
 * The administration list pattern: the state and flow shared by every system and monitor list.
 *
 * Usage (a paged list with bulk delete):
 *
 *   const list = useAdminList<Post, PostQuery>({
 *     initialQuery: () => ({ pageNum: 1, pageSize: 10, postName: '', status: '' }),
 *     fetch: (query) => listPosts(query),            // an api/system operation
 *     rows: (data) => data?.postList,                 // the page's array in `data`
 *     rowKey: (row) => row.postId,
 *     remove: (ids) => deletePosts(ids),
 *     texts: {
 *       confirmOne: (row) => `此操作将永久删除岗位：“${row.postName}”，是否继续?`,
 *       confirmMany: '你确定要删除所选岗位？',
 *     },
 *   });
 *   onMounted(list.fetchList);
 *
 * and in the template `<admin-list :list="list" add-text="新增岗位" remove-text="删除岗位"
 * @add="…">` (components/adminList/AdminList.vue) with the search fields in its `search` slot
 * (`<admin-status-filter>` for the usual "状态"), extra buttons in `buttons` and the columns as
 * its default slot (`<admin-status-column>`, and `<admin-row-actions>` for "修改"/"删除"); row
 * buttons call `list.remove(row)`, the bulk button `list.remove()`.
 *
 * - `list.search()` ("查询", Enter) reloads with the query in force, page number included.
 * - `list.reset()` ("重置") puts the `resetKeys` (default: every key but pageNum and pageSize)
 *   back to their first values and reloads; the page and anything outside the form stay.
 * - A failed fetch keeps the previous rows; an answer overtaken by a newer request is dropped.
 * - `list.remove()` asks first ("请选择要删除的数据。" with nothing selected), reports "删除成功",
 *   runs `afterChange` and reloads; `list.confirmRun()` does the same for other actions.
 * - Without `pageNum` in the query the list is unpaged (tree tables); `showPagination` is true
 *   only for a paged list whose `total` is above 0.
 * - The editor dialog of a view uses `useEditDialog` (./useEditDialog.ts) and
 *   `<admin-edit-dialog>`.
 */
import { computed, reactive } from 'vue';
import { ElMessage, ElMessageBox } from 'element-plus';

type Key = string | number;

export interface AdminListTexts<Row> {
  /** The confirmation naming one row, for a row's "删除". */
  confirmOne?: (row: Row) => string;
  /** The confirmation for the selected rows. */
  confirmMany?: string;
  /** Shown instead of a confirmation when nothing is selected. */
  noSelection?: string;
  /** The confirm button of the delete box. */
  confirmButton?: string;
  /** The message after a successful delete. */
  removed?: string;
}

export interface AdminListOptions<Row, Query extends object, Data> {
  initialQuery: () => Query;
  fetch: (query: Query) => Promise<{ data: Data }>;
  /** The rows of an answer (a tree list builds its tree here); missing → none. */
  rows: (data: Data) => Row[] | null | undefined;
  /** `total` of an answer; by default `data.total`. */
  total?: (data: Data) => number | null | undefined;
  /** What the fetch sends; the query as it stands by default. */
  params?: (query: Query) => Query;
  /** The query keys "重置" restores; by default every key but pageNum and pageSize. */
  resetKeys?: (keyof Query)[];
  rowKey?: (row: Row) => Key;
  remove?: (ids: Key[]) => Promise<unknown>;
  texts?: AdminListTexts<Row>;
  /** Runs after every successful change, before the reload (the menu-cache refresh). */
  afterChange?: () => unknown;
}

export interface ConfirmRunOptions {
  text: string;
  run: () => Promise<unknown>;
  done: string;
  confirmButton?: string;
}

const DEFAULT_TEXTS = {
  noSelection: '请选择要删除的数据。',
  confirmMany: '你确定要删除所选数据？',
  confirmButton: '确认',
  removed: '删除成功',
};

/** A date-range picker cleared by the user leaves null; an array key travels as an array. */
function normalised<Query extends object>(query: Query, first: Query): Query {
  const out = { ...query } as Record<string, unknown>;
  for (const [key, value] of Object.entries(first)) {
    if (Array.isArray(value) && !Array.isArray(out[key])) out[key] = [];
  }
  return out as Query;
}

export function useAdminList<Row, Query extends object, Data = Record<string, unknown>>(
  options: AdminListOptions<Row, Query, Data>,
) {
  const texts = { ...DEFAULT_TEXTS, ...options.texts };
  const first = options.initialQuery();
  const resetKeys =
    options.resetKeys ??
    (Object.keys(first).filter((k) => k !== 'pageNum' && k !== 'pageSize') as (keyof Query)[]);
  let latest = 0;

  const state = reactive({
    query: options.initialQuery(),
    rows: [] as Row[],
    total: 0,
    loading: false,
    /** Keys of the selected rows, replaced at every change of the table's selection. */
    selected: [] as Key[],
  });

  const query = () => state.query as Query;
  const paged = 'pageNum' in first;

  async function fetchList(): Promise<void> {
    const ticket = ++latest;
    state.loading = true;
    try {
      const base = normalised(query(), first);
      const { data } = await options.fetch(options.params ? options.params(base) : base);
      if (ticket !== latest) return;
      state.rows = (options.rows(data) ?? []) as never;
      const total = options.total ? options.total(data) : (data as { total?: number })?.total;
      state.total = Number(total ?? 0);
    } catch {
      // apiClient has shown the failure; the previous rows stay on screen.
    } finally {
      if (ticket === latest) state.loading = false;
    }
  }

  function reset(): Promise<void> {
    const fresh = options.initialQuery();
    for (const key of resetKeys) (state.query as Query)[key] = fresh[key];
    return fetchList();
  }

  /** The pagination bar's event: the page and page size chosen. */
  function turnPage({ page, limit }: { page: number; limit: number }): Promise<void> {
    Object.assign(state.query as object, { pageNum: page, pageSize: limit });
    return fetchList();
  }

  function select(rows: Row[]): void {
    const key = options.rowKey ?? ((row: Row) => (row as { id: Key }).id);
    state.selected = rows.map(key);
  }

  /** Asks with a warning box; on confirmation runs, reports, refreshes and reloads. */
  async function confirmRun(run: ConfirmRunOptions): Promise<boolean> {
    try {
      await ElMessageBox.confirm(run.text, '提示', {
        confirmButtonText: run.confirmButton ?? texts.confirmButton,
        cancelButtonText: '取消',
        type: 'warning',
      });
    } catch {
      return false;
    }
    try {
      await run.run();
    } catch {
      return false;
    }
    ElMessage.success(run.done);
    // A failed refresh has been reported by apiClient; the list is read again all the same.
    await Promise.resolve()
      .then(options.afterChange)
      .catch(() => undefined);
    await fetchList();
    return true;
  }

  /** Deletes one row, or the selected rows when none is given. */
  function remove(row?: Row): Promise<boolean> {
    const key = options.rowKey ?? ((r: Row) => (r as { id: Key }).id);
    const ids = row === undefined ? [...state.selected] : [key(row)];
    if (ids.length === 0) {
      ElMessage.error(texts.noSelection);
      return Promise.resolve(false);
    }
    const text =
      row !== undefined && options.texts?.confirmOne
        ? options.texts.confirmOne(row)
        : texts.confirmMany;
    return confirmRun({
      text,
      run: () => options.remove!(ids),
      done: texts.removed,
      confirmButton: texts.confirmButton,
    });
  }

  const showPagination = computed(() => paged && state.total > 0);
  const page = computed(() => Number((state.query as { pageNum?: number }).pageNum ?? 1));
  const limit = computed(() => Number((state.query as { pageSize?: number }).pageSize ?? 10));

  return reactive({
    state,
    paged,
    showPagination,
    page,
    limit,
    fetchList,
    search: fetchList,
    reset,
    turnPage,
    select,
    remove,
    confirmRun,
  });
}

/** What the list component needs of a list state, whatever its row and query types. */
export interface AdminList {
  state: { query: object; rows: object[]; total: number; loading: boolean };
  showPagination: boolean;
  page: number;
  limit: number;
  search(): Promise<void>;
  reset(): Promise<void>;
  turnPage(value: { page: number; limit: number }): Promise<void>;
  select(rows: object[]): void;
  remove(row?: object): Promise<boolean>;
}
