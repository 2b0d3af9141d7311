import { describe, expect, it } from 'vitest';
import { checkApiBaseUrl } from './apiBaseUrl';

describe('checkApiBaseUrl', () => {
  it.each([
    ['https://orders.example.com', 'https://orders.example.com'],
    ['http://127.0.0.1:8900', 'http://127.0.0.1:8900'],
    ['http://localhost:8900/', 'http://localhost:8900'],
  ])('accepts %s', (input, origin) => {
    expect(checkApiBaseUrl(input)).toBe(origin);
  });

  it.each([
    [undefined, /not set/],
    ['orders.example.com', /not a URL/],
    ['http://orders.example.com', /must be https/],
    ['https://orders.example.com/api', /without a path/],
  ])('refuses %s', (input, message) => {
    expect(() => checkApiBaseUrl(input)).toThrow(message);
  });
});
