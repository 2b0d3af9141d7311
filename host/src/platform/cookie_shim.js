// document.cookie for the page's own origin. The web engine keeps no cookies for custom
// schemes, so the host supplies them: this script runs at document start with the cookies
// the host holds (`snapshot`), parses writes the way a browser does (RFC 6265) and reports
// each resulting cookie to the host, which keeps it for the next document of this run and,
// when it carries an expiry, in the profile. `proof` marks the messages as this script's.
// The host appends the call with the three arguments after this text.
(function (snapshot, handlerName, proof) {
  'use strict';
  // WebKitGTK: the named script message handler; WebView2 (no name): its one channel.
  const handlers = window.webkit && window.webkit.messageHandlers;
  const webview = window.chrome && window.chrome.webview;
  const channel = handlerName ? handlers && handlers[handlerName] : webview;
  if (!channel) return;
  const post = channel.postMessage.bind(channel);
  const jar = new Map();
  const MAX_LIFETIME_MS = 400 * 24 * 3600 * 1000; // browsers cap expiry at 400 days
  const keyOf = (name, path) => JSON.stringify([name, path]);
  for (const cookie of snapshot) jar.set(keyOf(cookie.name, cookie.path), cookie);

  // The directory of the document's path (RFC 6265 5.1.4).
  function defaultPath() {
    const path = location.pathname;
    if (!path.startsWith('/')) return '/';
    const slash = path.lastIndexOf('/');
    return slash === 0 ? '/' : path.slice(0, slash);
  }

  function pathMatches(cookiePath, requestPath) {
    if (requestPath === cookiePath) return true;
    if (!requestPath.startsWith(cookiePath)) return false;
    return cookiePath.endsWith('/') || requestPath[cookiePath.length] === '/';
  }

  // One `document.cookie = text` write as a cookie record, or null when a browser ignores it.
  function parse(text, now) {
    const parts = String(text).split(';');
    const pair = parts.shift();
    const equals = pair.indexOf('=');
    const name = equals < 0 ? '' : pair.slice(0, equals).trim();
    const value = (equals < 0 ? pair : pair.slice(equals + 1)).trim();
    if (name === '' && value === '') return null;
    if (/[\x00-\x08\x0a-\x1f\x7f]/.test(name + value)) return null;
    if (name.length + value.length > 4096) return null;
    let expires = null;
    let maxAge = null;
    let path = null;
    for (const attribute of parts) {
      const at = attribute.indexOf('=');
      const key = (at < 0 ? attribute : attribute.slice(0, at)).trim().toLowerCase();
      const argument = at < 0 ? '' : attribute.slice(at + 1).trim();
      if (key === 'expires') {
        const time = Date.parse(argument);
        if (!Number.isNaN(time)) expires = time;
      } else if (key === 'max-age') {
        if (/^-?[0-9]+$/.test(argument)) {
          const seconds = Number(argument);
          maxAge = seconds <= 0 ? 0 : now + seconds * 1000;
        }
      } else if (key === 'path') {
        path = argument.startsWith('/') ? argument : null;
      } else if (key === 'domain') {
        const domain = argument.replace(/^\./, '').toLowerCase();
        if (domain !== '' && domain !== location.hostname.toLowerCase()) return null;
      } else if (key === 'httponly') {
        return null; // scripts may not write HttpOnly cookies
      }
    }
    let expiry = maxAge !== null ? maxAge : expires;
    if (expiry !== null) expiry = Math.max(0, Math.min(expiry, now + MAX_LIFETIME_MS));
    return {
      name,
      value,
      path: path === null ? defaultPath() : path,
      expires: expiry,
      created: now,
    };
  }

  function read() {
    const now = Date.now();
    const requestPath = location.pathname || '/';
    const visible = [];
    for (const [key, cookie] of jar) {
      if (cookie.expires !== null && cookie.expires <= now) {
        jar.delete(key);
      } else if (pathMatches(cookie.path, requestPath)) {
        visible.push(cookie);
      }
    }
    visible.sort((a, b) => b.path.length - a.path.length || a.created - b.created);
    return visible.map((c) => (c.name === '' ? c.value : c.name + '=' + c.value)).join('; ');
  }

  function write(text) {
    const now = Date.now();
    const cookie = parse(text, now);
    if (cookie === null) return;
    const key = keyOf(cookie.name, cookie.path);
    const old = jar.get(key);
    if (cookie.expires !== null && cookie.expires <= now) {
      jar.delete(key);
    } else {
      if (old) cookie.created = old.created; // replacing keeps the original order
      jar.set(key, cookie);
    }
    post(proof + '\n' + JSON.stringify(cookie));
  }

  Object.defineProperty(Document.prototype, 'cookie', {
    configurable: true,
    enumerable: true,
    get: read,
    set: write,
  });
})
