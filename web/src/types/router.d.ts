import 'vue-router';
import type { MenuMeta } from './menu';

declare module 'vue-router' {
  // eslint-disable-next-line @typescript-eslint/no-empty-object-type
  interface RouteMeta extends MenuMeta {}
}

export {};
