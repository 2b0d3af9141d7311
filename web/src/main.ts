import { createApp, defineAsyncComponent } from 'vue';
// Toasts, boxes and the loading lock are called from code, so their styles are not picked up
// by the on-demand component import.
import 'element-plus/es/components/message/style/css';
import 'element-plus/es/components/message-box/style/css';
import 'element-plus/es/components/loading/style/css';
import App from './App.vue';
import { i18n } from '@/i18n';
import { router } from '@/router';
import { pinia } from '@/stores';
import { directive } from '@/directive';
import { useDict } from '@/composables/useDict';
import { getOptionValue, selectDictLabel } from '@/utils/dict';
import { getUpFileUrl, handleTree, parseTime } from '@/utils/common';
import { watchControlNames } from '@/utils/controlNames';
import { mittBus } from '@/utils/mitt';
import SvgIcon from '@/components/svgIcon/index.vue';
import { pruneDrafts } from '@/views/order/shared/drafts';

// Unsubmitted order forms are kept for 30 days.
pruneDrafts();

const app = createApp(App);

directive(app);
// The pagination bar and the icon set are for the pages behind sign-in: each comes in a chunk of
// its own, so the sign-in page loads neither.
app.component(
  'pagination',
  defineAsyncComponent(() => import('@/components/pagination/index.vue')),
);
// Every Element Plus icon as `ele-<Name>` (menus name their icons by text), registered before
// the first page other than sign-in is entered.
let icons: Promise<void> | undefined;
router.beforeEach(async (to) => {
  if (to.name === 'login') return;
  icons ??= import('@element-plus/icons-vue/global').then((all) => {
    all.default(app, { prefix: 'ele-' });
  });
  await icons;
});
app.component('SvgIcon', SvgIcon);

Object.assign(app.config.globalProperties, {
  useDict,
  selectDictLabel,
  getOptionValue,
  parseTime,
  handleTree,
  getUpFileUrl,
  mittBus,
  i18n,
});

app.use(pinia).use(router).use(i18n).mount('#app');
watchControlNames();
