import { flushPromises, mount } from '@vue/test-utils';
import ElementPlus from 'element-plus';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import * as api from '@/api/system/user';
import EditUser from './editUser.vue';
import { isEmailAddress, isMobileNumber } from './userRules';

vi.mock('@/api/system/user', () => ({
  addUser: vi.fn(async () => ({ code: 0 })),
  editUser: vi.fn(async () => ({ code: 0 })),
  getEditUser: vi.fn(),
  getUserParams: vi.fn(async () => ({ code: 0, data: { roleList: [], posts: [] } })),
  sendVerifyCode: vi.fn(async () => ({ code: 0 })),
}));

const STORED = {
  id: 12,
  deptId: 3,
  userName: 'store9',
  userNickname: '九号店',
  mobile: '13800000009',
  userEmail: '',
  sex: 1,
  userStatus: 1,
  remark: '',
  isAdmin: 0,
};

async function openEditor(row?: api.UserRow) {
  const wrapper = mount(EditUser, {
    props: {
      deptData: [{ deptId: 3, deptName: '总部' }],
      genderData: [{ label: '男', value: '1', isDefault: 0 }],
    },
    global: { plugins: [ElementPlus] },
    attachTo: document.body,
  });
  await (wrapper.vm as unknown as { openDialog: (r?: api.UserRow) => Promise<void> }).openDialog(
    row,
  );
  await flushPromises();
  return wrapper;
}

const labels = () =>
  [...document.querySelectorAll('.el-dialog .el-form-item__label')].map((l) => l.textContent);

function saveButton(): HTMLElement {
  return [...document.querySelectorAll<HTMLElement>('.el-dialog__footer button')].pop()!;
}

beforeEach(() => {
  vi.clearAllMocks();
  document.body.innerHTML = '';
});

// Mounting the toolkit's dialog is slow on a busy machine.
describe('user editor', { timeout: 30_000 }, () => {
  it.each([
    {
      mode: 'add',
      row: undefined,
      shown: ['用户名', '账户密码'],
      hidden: ['邮箱验证码', '操作验证码'],
    },
    {
      mode: 'edit',
      row: { id: 12 } as api.UserRow,
      shown: ['邮箱验证码', '操作验证码'],
      hidden: ['用户名', '账户密码'],
    },
  ])('$mode shows its own fields', async ({ row, shown, hidden }) => {
    vi.mocked(api.getEditUser).mockResolvedValue({ code: 0, message: '', data: { user: STORED } });
    await openEditor(row);
    for (const label of shown) expect(labels()).toContain(label);
    for (const label of hidden) expect(labels()).not.toContain(label);
    expect(labels()).toEqual(
      expect.arrayContaining(['用户昵称', '部门', '手机号', '邮箱', '用户类型']),
    );
  });

  it('edit sends the whole form with password "-" and the gender as text', async () => {
    vi.mocked(api.getEditUser).mockResolvedValue({
      code: 0,
      message: '',
      data: { user: STORED, checkedRoleIds: [2] },
    });
    await openEditor({ id: 12 } as api.UserRow);
    expect(document.querySelector('.el-dialog__title')?.textContent).toBe('修改用户');
    saveButton().click();
    await flushPromises();
    expect(api.editUser).toHaveBeenCalledWith({
      userId: 12,
      deptId: 3,
      userName: 'store9',
      nickName: '九号店',
      password: '-',
      mobile: '13800000009',
      email: '',
      emailCode: '',
      operatorCode: '',
      sex: '1',
      status: 1,
      remark: '',
      postIds: [],
      roleIds: [2],
      isAdmin: 0,
    });
  });

  it('a new user without a department is refused and nothing is sent', async () => {
    await openEditor();
    saveButton().click();
    await flushPromises();
    await vi.waitFor(() => expect(document.body.textContent).toContain('归属部门不能为空'));
    expect(api.addUser).not.toHaveBeenCalled();
  });

  it('the e-mail code needs an address first; both send buttons share one busy flag', async () => {
    vi.mocked(api.getEditUser).mockResolvedValue({ code: 0, message: '', data: { user: STORED } });
    await openEditor({ id: 12 } as api.UserRow);
    const sends = () => [
      ...document.querySelectorAll<HTMLButtonElement>('.el-dialog .el-input-group__append button'),
    ];
    sends()[0].click();
    await flushPromises();
    expect(api.sendVerifyCode).not.toHaveBeenCalled();
    let release: () => void = () => undefined;
    vi.mocked(api.sendVerifyCode).mockImplementationOnce(
      () => new Promise((r) => (release = () => r({ code: 0, message: '', data: null }))),
    );
    sends()[1].click();
    await flushPromises();
    expect(api.sendVerifyCode).toHaveBeenCalledWith('');
    expect(sends().map((b) => b.disabled)).toEqual([true, true]);
    release();
    await flushPromises();
    expect(sends().map((b) => b.disabled)).toEqual([false, false]);
  });
});

describe('user field rules', () => {
  it.each([
    ['13800000000', true],
    ['19912345678', true],
    ['12800000000', false],
    ['138000000001', false],
    ['1380000000', false],
  ])('mobile %s → %s', (text, ok) => expect(isMobileNumber(text)).toBe(ok));

  it.each([
    ['a.b@example.cn', true],
    ['x@[192.168.1.20]', true],
    ['no-at-sign', false],
    ['x@example.c', false],
    ['x@[300.1.1.1]', false],
    [`${'a'.repeat(310)}@example.com`, false],
  ])('e-mail %s → %s', (text, ok) => expect(isEmailAddress(text)).toBe(ok));
});
