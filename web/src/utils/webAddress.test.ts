import { describe, expect, it } from 'vitest';
import { webAddress } from './webAddress';

describe('webAddress', () => {
  it.each([
    'javascript:alert(document.cookie)',
    'JaVaScRiPt:alert(1)',
    ' javascript:alert(1)',
    'java\tscript:alert(1)',
    'java\nscript:alert(1)',
    '\u0001javascript:alert(1)',
    'data:text/html,<script>alert(1)</script>',
    'file:///etc/passwd',
    'vbscript:msgbox(1)',
    '//evil.example/page',
    'https:\\\\evil.example',
    'https:///path',
    'http://',
    '/home',
    '',
  ])('refuses %j', (link) => {
    expect(webAddress(link)).toBeNull();
  });

  it.each(['https://www.example.com/a?b=1#c', 'HTTP://EXAMPLE.COM', 'http://127.0.0.1:8080/x'])(
    'keeps %j as it is',
    (link) => {
      expect(webAddress(link)).toBe(link);
    },
  );

  it('refuses what is not text', () => {
    expect(webAddress(undefined)).toBeNull();
    expect(webAddress({ toString: () => 'https://example.com' })).toBeNull();
  });
});
