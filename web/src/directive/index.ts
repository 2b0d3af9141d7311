import type { App } from 'vue';
import { authDirective } from './authDirective';
import { customDirective } from './customDirective';

/** Registers every global directive. */
export function directive(app: App): void {
  authDirective(app);
  customDirective(app);
}
