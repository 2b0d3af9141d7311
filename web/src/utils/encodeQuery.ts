// Query strings for the order server. The server reads arrays as repeated `key[]` pairs and
// nested objects as dotted keys, so the encoding is fixed here instead of left to a library's
// defaults (which differ in bracket style and in which characters stay unescaped).

/** RFC 3986 percent-encoding: only A–Z a–z 0–9 - . _ ~ stay as they are. */
export function encodeRfc3986(text: string): string {
  return encodeURIComponent(text).replace(
    /[!'()*]/g,
    (c) => `%${c.charCodeAt(0).toString(16).toUpperCase()}`,
  );
}

function scalarText(value: unknown): string {
  if (value === null) return '';
  if (value instanceof Date) return value.toISOString();
  return String(value);
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !(value instanceof Date);
}

function collect(key: string, value: unknown, pairs: string[]): void {
  if (value === undefined) return;
  if (Array.isArray(value)) {
    for (const element of value) collect(`${key}[]`, element, pairs);
    return;
  }
  if (isPlainObject(value)) {
    for (const [sub, inner] of Object.entries(value)) collect(`${key}.${sub}`, inner, pairs);
    return;
  }
  pairs.push(`${encodeRfc3986(key)}=${encodeRfc3986(scalarText(value))}`);
}

/** Encodes request parameters as the query string the order server expects. */
export function encodeQuery(params: object | null | undefined): string {
  const pairs: string[] = [];
  if (!params) return '';
  for (const [key, value] of Object.entries(params)) collect(key, value, pairs);
  return pairs.join('&');
}
