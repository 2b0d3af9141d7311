import { describe, expect, it } from 'vitest';
import { checkRejectReason } from './rejectReason';

describe('checkRejectReason', () => {
  it.each([
    ['', '驳回原因不能为空'],
    ['   \n\t', '驳回原因不能为空'],
    ['参数不全', true],
    ['驳'.repeat(200), true],
    ['驳'.repeat(201), '驳回原因不能超过200个字符'],
    // Characters, not UTF-16 units: 200 astral characters are 400 units but still allowed.
    ['😀'.repeat(200), true],
  ])('%j → %s', (text, expected) => {
    expect(checkRejectReason(text)).toBe(expected);
  });
});
