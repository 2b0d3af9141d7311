import type { App, Directive } from 'vue';
import { auth, authAll, auths } from '@/utils/authFunction';

// Checked once, when the element is inserted: later permission changes do not bring a
// removed element back. The server checks every operation itself.
function removeUnless(granted: (value: never) => boolean): Directive<HTMLElement> {
  return {
    mounted(el, binding) {
      if (!granted(binding.value as never)) el.parentNode?.removeChild(el);
    },
  };
}

/** Registers v-auth, v-auths and v-auth-all. */
export function authDirective(app: App): void {
  app.directive('auth', removeUnless(auth));
  app.directive('auths', removeUnless(auths));
  app.directive('auth-all', removeUnless(authAll));
}
