// @vitest-environment happy-dom
import { describe, expect, it } from 'vitest';
import { nameControls } from './controlNames';

function draw(html: string): HTMLElement {
  document.body.innerHTML = html;
  nameControls(document.body);
  return document.body;
}

describe('nameControls', () => {
  it.each([
    [
      'a select in a labelled form item takes the label',
      `<div class="el-form-item"><label class="el-form-item__label">订单状态</label>
       <div class="el-select"><input id="x" role="combobox" readonly></div></div>`,
      '订单状态',
    ],
    [
      'a search field without a shown label takes its placeholder',
      `<div class="el-form-item"><input id="x" placeholder="请输入用户名称"></div>`,
      '请输入用户名称',
    ],
    [
      "a select without a label takes its placeholder's words",
      `<div class="el-select"><div class="el-select__placeholder"><span>请选择状态</span></div>
       <input id="x" role="combobox"></div>`,
      '请选择状态',
    ],
    [
      'an upload button takes the name given around it',
      `<div data-control-name="上传头像"><div id="x" class="el-upload" role="button"></div></div>`,
      '上传头像',
    ],
  ])('%s', (_case, html, name) => {
    expect(draw(html).querySelector('#x')!.getAttribute('aria-label')).toBe(name);
  });

  it('leaves a control that is already named alone', () => {
    const body = draw(`
      <label for="a">账号</label><input id="a" placeholder="请输入账号">
      <input id="b" aria-label="密码" placeholder="请输入密码">
      <span id="t">验证码</span><input id="c" aria-labelledby="t" placeholder="请输入验证码">`);
    expect(body.querySelector('#a')!.hasAttribute('aria-label')).toBe(false);
    expect(body.querySelector('#b')!.getAttribute('aria-label')).toBe('密码');
    expect(body.querySelector('#c')!.hasAttribute('aria-label')).toBe(false);
  });

  it('names a control labelled by an empty element, and none that shows no words', () => {
    const body = draw(`
      <span id="e"></span><input id="x" aria-labelledby="e" placeholder="请输入手机号">
      <input id="y">`);
    expect(body.querySelector('#x')!.getAttribute('aria-label')).toBe('请输入手机号');
    expect(body.querySelector('#y')!.hasAttribute('aria-label')).toBe(false);
  });
});
