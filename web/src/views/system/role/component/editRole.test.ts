import { flushPromises, mount } from '@vue/test-utils';
import ElementPlus from 'element-plus';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import * as api from '@/api/system/role';
import { refreshUserMenus } from '@/router/backEnd';
import EditRole from './editRole.vue';

vi.mock('@/api/system/role', () => ({
  addRole: vi.fn(async () => ({ code: 0 })),
  editRole: vi.fn(async () => ({ code: 0 })),
  getRole: vi.fn(),
  getRoleParams: vi.fn(),
}));
vi.mock('@/router/backEnd', () => ({ refreshUserMenus: vi.fn(async () => undefined) }));

// 1 OK-lens orders ─ 2 list, 3 add; 4 system ─ 5 users.
const MENUS = [
  { id: 1, pid: 0, title: 'OK镜订单' },
  { id: 2, pid: 1, title: '订单列表' },
  { id: 3, pid: 1, title: '新增订单' },
  { id: 4, pid: 0, title: '系统管理' },
  { id: 5, pid: 4, title: '用户管理' },
];

async function openEditor(row?: api.RoleRow) {
  vi.mocked(api.getRoleParams).mockResolvedValue({ code: 0, message: '', data: { menu: MENUS } });
  const wrapper = mount(EditRole, { global: { plugins: [ElementPlus] }, attachTo: document.body });
  await (wrapper.vm as unknown as { openDialog: (r?: api.RoleRow) => Promise<void> }).openDialog(
    row,
  );
  await flushPromises();
  return wrapper;
}

function nodeBox(title: string): HTMLElement {
  const nodes = [...document.querySelectorAll<HTMLElement>('.el-tree-node__content')];
  const node = nodes.find((n) => n.textContent?.includes(title))!;
  return node.querySelector<HTMLElement>('.el-checkbox__input')!;
}

function checkBox(label: string): HTMLElement {
  const boxes = [...document.querySelectorAll<HTMLElement>('.el-dialog .el-checkbox')];
  return boxes.find((b) => b.textContent?.trim() === label)!;
}

async function save(name = '镜片角色') {
  const input = document.querySelector<HTMLInputElement>(
    '.el-dialog input[placeholder="请输入角色名称"]',
  )!;
  input.value = name;
  input.dispatchEvent(new Event('input'));
  await flushPromises();
  const button = [...document.querySelectorAll<HTMLElement>('.el-dialog__footer button')].pop()!;
  button.click();
  await flushPromises();
}

beforeEach(() => {
  vi.clearAllMocks();
  document.body.innerHTML = '';
});

// Mounting the toolkit's dialog is slow on a busy machine.
describe('role editor menu permissions', { timeout: 30_000 }, () => {
  it('with linkage on, a half-checked parent comes first in menuIds', async () => {
    await openEditor();
    checkBox('父子联动').click();
    await flushPromises();
    checkBox('展开/折叠').click();
    await flushPromises();
    nodeBox('订单列表').click();
    await flushPromises();
    await save();
    expect(api.addRole).toHaveBeenCalledWith(expect.objectContaining({ menuIds: [1, 2] }));
    expect(refreshUserMenus).toHaveBeenCalledTimes(1);
  });

  it('with linkage off, checking a child grants the child alone', async () => {
    await openEditor();
    checkBox('展开/折叠').click();
    await flushPromises();
    nodeBox('订单列表').click();
    await flushPromises();
    await save();
    expect(api.addRole).toHaveBeenCalledWith(
      expect.objectContaining({ menuIds: [2], dataScope: 3, id: 0 }),
    );
  });

  it.each([
    { linkage: false, expected: [1, 4] },
    { linkage: true, expected: [1, 2, 3, 4, 5] },
  ])('全选 with linkage $linkage checks $expected', async ({ linkage, expected }) => {
    await openEditor();
    if (linkage) checkBox('父子联动').click();
    await flushPromises();
    checkBox('全选/全不选').click();
    await flushPromises();
    await save();
    const sent = vi.mocked(api.addRole).mock.calls[0][0].menuIds;
    expect([...sent].sort()).toEqual(expected);
  });

  it('an edited role with scope 0 is saved with 3 and its stored grants', async () => {
    vi.mocked(api.getRole).mockResolvedValue({
      code: 0,
      message: '',
      data: { role: { id: 8, name: '旧角色', dataScope: 0, status: 1 }, menuIds: [2, 5] },
    });
    await openEditor({ id: 8 } as api.RoleRow);
    await save('旧角色');
    expect(api.editRole).toHaveBeenCalledWith(
      expect.objectContaining({ id: 8, dataScope: 3, menuIds: [2, 5] }),
    );
  });
});
