/** Why a password change cannot be sent yet, or null when the fields are acceptable. */
export function newPasswordProblem(password: string): string | null {
  if (!password) return '请输入密码';
  if (password.length < 6) return '密码长度不能少于6位';
  return null;
}

export function confirmPasswordProblem(confirm: string, password: string): string | null {
  if (!confirm) return '请确认密码';
  if (confirm !== password) return '两次输入密码不一致';
  return null;
}
