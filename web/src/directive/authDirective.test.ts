import { beforeEach, describe, expect, it } from 'vitest';
import { mount } from '@vue/test-utils';
import { createPinia, setActivePinia } from 'pinia';
import { authDirective } from './authDirective';
import { useUserInfo } from '@/stores/userInfo';

const EXPORT = 'api/v1/order/okglass/export';
const LIST = 'api/v1/order/okglass/list';

const view = {
  template: `<div>
    <button id="one" v-auth="'${EXPORT}'">export</button>
    <button id="any" v-auths="['${EXPORT}', '${LIST}']">any</button>
    <button id="all" v-auth-all="['${EXPORT}', '${LIST}']">all</button>
  </div>`,
};

describe('permission directives', () => {
  beforeEach(() => setActivePinia(createPinia()));

  it.each([
    ['everything', ['*/*/*'], { one: true, any: true, all: true }],
    ['list only', [LIST], { one: false, any: true, all: false }],
    ['nothing', [], { one: false, any: false, all: false }],
  ])('with %s held', (_name, permissions, shown) => {
    useUserInfo().permissions = permissions;
    const wrapper = mount(view, { global: { plugins: [authDirective] } });
    for (const [id, present] of Object.entries(shown)) {
      expect(wrapper.find(`#${id}`).exists()).toBe(present);
    }
  });
});
