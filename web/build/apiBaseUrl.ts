// The order server's address is fixed at build time. Anything but HTTPS is refused unless it
// points at this machine (the developer and test setup), so a release build cannot talk to a
// remote server in the clear.
export function checkApiBaseUrl(value: string | undefined): string {
  if (!value) {
    throw new Error('VITE_API_BASE_URL is not set: give the order server base URL');
  }
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    throw new Error(`VITE_API_BASE_URL is not a URL: ${value}`);
  }
  const loopback = ['localhost', '127.0.0.1', '[::1]'].includes(url.hostname);
  if (url.protocol !== 'https:' && !(url.protocol === 'http:' && loopback)) {
    throw new Error(`VITE_API_BASE_URL must be https (or http on loopback): ${value}`);
  }
  if (url.pathname !== '/' || url.search || url.hash) {
    throw new Error(`VITE_API_BASE_URL must be an origin without a path: ${value}`);
  }
  return url.origin;
}
