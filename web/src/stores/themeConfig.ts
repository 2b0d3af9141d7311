import { defineStore } from 'pinia';
import type { ComponentSize, LanguageName } from '@/types/theme';
import { localStore } from '@/utils/storage';

export type { ComponentSize, LanguageName };

export type LayoutName = 'defaults' | 'classic' | 'transverse' | 'columns';

export interface ThemeConfigState {
  isDrawer: boolean;
  primary: string;
  isIsDark: boolean;
  topBar: string;
  topBarColor: string;
  isTopBarColorGradual: boolean;
  menuBar: string;
  menuBarColor: string;
  isMenuBarColorGradual: boolean;
  columnsMenuBar: string;
  columnsMenuBarColor: string;
  isColumnsMenuBarColorGradual: boolean;
  isCollapse: boolean;
  isUniqueOpened: boolean;
  isFixedHeader: boolean;
  isFixedHeaderChange: boolean;
  isClassicSplitMenu: boolean;
  isLockScreen: boolean;
  lockScreenTime: number;
  isShowLogo: boolean;
  isShowLogoChange: boolean;
  isBreadcrumb: boolean;
  isTagsview: boolean;
  isBreadcrumbIcon: boolean;
  isTagsviewIcon: boolean;
  isCacheTagsView: boolean;
  isSortableTagsView: boolean;
  isShareTagsView: boolean;
  isFooter: boolean;
  isGrayscale: boolean;
  isInvert: boolean;
  isWartermark: boolean;
  wartermarkText: string;
  tagsStyle: 'tags-style-one' | 'tags-style-four' | 'tags-style-five';
  animation: 'slide-right' | 'slide-left' | 'opacitys';
  columnsAsideStyle: 'columns-round' | 'columns-card';
  columnsAsideLayout: 'columns-horizontal' | 'columns-vertical';
  layout: LayoutName;
  isRequestRoutes: boolean;
  globalTitle: string;
  globalViceTitle: string;
  globalI18n: LanguageName;
  globalComponentSize: ComponentSize;
}

/** The lock screen starts counting from this many seconds again after every unlock. */
export const DEFAULT_LOCK_SCREEN_TIME = 30;

/**
 * Whether the lock screen is on screen now: `isLockScreen` only switches the count-down on,
 * the screen comes when it has run down.
 */
export function lockScreenShown(
  config: Pick<ThemeConfigState, 'isLockScreen' | 'lockScreenTime'>,
): boolean {
  return config.isLockScreen && config.lockScreenTime <= 1;
}

/** A fresh copy of the appearance defaults (what a first start and a reset show). */
export function defaultThemeConfig(): ThemeConfigState {
  return {
    isDrawer: false,
    primary: '#409eff',
    isIsDark: false,
    topBar: '#ffffff',
    topBarColor: '#606266',
    isTopBarColorGradual: false,
    menuBar: '#354E67',
    menuBarColor: '#eaeaea',
    isMenuBarColorGradual: false,
    columnsMenuBar: '#545c64',
    columnsMenuBarColor: '#e6e6e6',
    isColumnsMenuBarColorGradual: false,
    isCollapse: false,
    isUniqueOpened: false,
    isFixedHeader: false,
    isFixedHeaderChange: false,
    isClassicSplitMenu: false,
    isLockScreen: false,
    lockScreenTime: DEFAULT_LOCK_SCREEN_TIME,
    isShowLogo: true,
    isShowLogoChange: false,
    isBreadcrumb: true,
    isTagsview: true,
    isBreadcrumbIcon: false,
    isTagsviewIcon: false,
    isCacheTagsView: false,
    isSortableTagsView: true,
    isShareTagsView: false,
    isFooter: false,
    isGrayscale: false,
    isInvert: false,
    isWartermark: false,
    wartermarkText: 'LanXi',
    tagsStyle: 'tags-style-five',
    animation: 'slide-right',
    columnsAsideStyle: 'columns-round',
    columnsAsideLayout: 'columns-vertical',
    layout: 'defaults',
    isRequestRoutes: true,
    globalTitle: '岚溪眼科订单管理系统',
    globalViceTitle: '岚溪眼科订单管理系统',
    globalI18n: 'zh-cn',
    globalComponentSize: 'large',
  };
}

const STORAGE_KEY = 'themeConfig';

/** The configuration saved by an earlier run, if any, completed with the defaults. */
export function savedThemeConfig(): ThemeConfigState | null {
  const saved = localStore.get<Partial<ThemeConfigState>>(STORAGE_KEY);
  return saved && typeof saved === 'object' ? { ...defaultThemeConfig(), ...saved } : null;
}

export const useThemeConfig = defineStore('themeConfig', {
  state: () => ({ themeConfig: savedThemeConfig() ?? defaultThemeConfig() }),
  actions: {
    setThemeConfig(data: { themeConfig: Partial<ThemeConfigState> } | Partial<ThemeConfigState>) {
      const next = 'themeConfig' in data && data.themeConfig ? data.themeConfig : data;
      this.themeConfig = { ...defaultThemeConfig(), ...(next as Partial<ThemeConfigState>) };
    },
    /** Writes the whole configuration to local storage (every change made in the shell). */
    save() {
      localStore.set(STORAGE_KEY, this.themeConfig);
    },
    /** Takes the saved configuration when there is one. */
    load() {
      const saved = savedThemeConfig();
      if (saved) this.themeConfig = saved;
    },
  },
});
