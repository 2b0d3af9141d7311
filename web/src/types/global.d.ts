import type { I18n } from 'vue-i18n';
import type { useDict } from '@/composables/useDict';
import type { getOptionValue, selectDictLabel } from '@/utils/dict';
import type { getUpFileUrl, handleTree, parseTime } from '@/utils/common';
import type { mittBus } from '@/utils/mitt';

// The helpers every view may use from its template without importing them.
declare module 'vue' {
  interface ComponentCustomProperties {
    useDict: typeof useDict;
    selectDictLabel: typeof selectDictLabel;
    getOptionValue: typeof getOptionValue;
    parseTime: typeof parseTime;
    handleTree: typeof handleTree;
    getUpFileUrl: typeof getUpFileUrl;
    mittBus: typeof mittBus;
    i18n: I18n;
  }
}

export {};
