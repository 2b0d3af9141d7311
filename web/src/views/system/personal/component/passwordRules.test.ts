import { describe, expect, it } from 'vitest';
import { confirmPasswordProblem, newPasswordProblem } from './passwordRules';

describe('password change rules', () => {
  it.each([
    ['', '请输入密码'],
    ['12345', '密码长度不能少于6位'],
    ['123456', null],
    ['岚溪岚溪岚溪', null],
  ])('new password %j', (password, problem) => {
    expect(newPasswordProblem(password)).toBe(problem);
  });

  it.each([
    ['', 'secret1', '请确认密码'],
    ['secret2', 'secret1', '两次输入密码不一致'],
    ['secret1', 'secret1', null],
  ])('confirmation %j of %j', (confirm, password, problem) => {
    expect(confirmPasswordProblem(confirm, password)).toBe(problem);
  });
});
