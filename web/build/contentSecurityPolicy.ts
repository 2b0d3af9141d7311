import type { Plugin } from 'vite';

/**
 * The page's Content-Security-Policy, the same under the desktop host and asset-serve because it
 * travels in the start page itself. Every source it allows is one the application uses (see
 * web/README.md, "Content-Security-Policy").
 */
export function contentSecurityPolicy(apiOrigin: string): string {
  return [
    "default-src 'self'",
    "script-src 'self'",
    "style-src 'self'",
    // Attachment thumbnails and the image viewer show the files read through the API as blob: URLs.
    `img-src 'self' data: blob: ${apiOrigin}`,
    "font-src 'self'",
    `connect-src ${apiOrigin}`,
    // Menu entries shown embedded load their web address in a frame.
    'frame-src http: https:',
    "object-src 'none'",
    "base-uri 'self'",
    "form-action 'none'",
  ].join('; ');
}

/** Puts the policy first in the built start page (the dev server's own scripts need none). */
export function contentSecurityPolicyMeta(apiOrigin: string): Plugin {
  return {
    name: 'lanxi-content-security-policy',
    apply: 'build',
    transformIndexHtml: () => [
      {
        tag: 'meta',
        attrs: {
          'http-equiv': 'Content-Security-Policy',
          content: contentSecurityPolicy(apiOrigin),
        },
        injectTo: 'head-prepend',
      },
    ],
  };
}
