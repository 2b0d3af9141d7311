import { createI18n } from 'vue-i18n';
import elZhCn from 'element-plus/es/locale/lang/zh-cn.mjs';
import elEn from 'element-plus/es/locale/lang/en.mjs';
import elZhTw from 'element-plus/es/locale/lang/zh-tw.mjs';
import zhCn from './lang/zh-cn';
import en from './lang/en';
import zhTw from './lang/zh-tw';
import { mergePageMessages } from './merge';
import type { LanguageName } from '@/types/theme';

const pages = mergePageMessages(import.meta.glob('./pages/**/*.ts', { eager: true }));

/** The UI toolkit's own texts per language, handed to its configuration provider. */
export const elementLocales = { 'zh-cn': elZhCn, en: elEn, 'zh-tw': elZhTw } as const;

function table(lang: LanguageName, shell: Record<string, unknown>) {
  return { message: { ...shell, ...pages[lang] } };
}

// Server menus may carry titles in plain text: missing keys are shown as they stand and
// without console noise.
export const i18n = createI18n({
  legacy: false,
  globalInjection: true,
  locale: 'zh-cn',
  fallbackLocale: 'zh-cn',
  missingWarn: false,
  fallbackWarn: false,
  messages: {
    'zh-cn': table('zh-cn', zhCn),
    en: table('en', en),
    'zh-tw': table('zh-tw', zhTw),
  },
});
