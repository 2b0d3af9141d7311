import { createApp } from 'vue';
import * as ElementIcons from '@element-plus/icons-vue';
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
import { getOptionValue, selectDictLabel, useDict } from '@/utils/dict';
import { getUpFileUrl, handleTree, parseTime } from '@/utils/common';
import { mittBus } from '@/utils/mitt';
import Pagination from '@/components/pagination/index.vue';
import SvgIcon from '@/components/svgIcon/index.vue';

const app = createApp(App);

directive(app);
for (const [name, icon] of Object.entries(ElementIcons)) app.component(`ele-${name}`, icon);
app.component('pagination', Pagination);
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
