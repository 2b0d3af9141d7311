import type { ThemeConfigState } from '@/stores/themeConfig';

type Keys<V> = {
  [K in keyof ThemeConfigState]: ThemeConfigState[K] extends V ? K : never;
}[keyof ThemeConfigState];
export type SwitchKey = Keys<boolean>;
export type ColorKey =
  | 'primary'
  | 'topBar'
  | 'topBarColor'
  | 'menuBar'
  | 'menuBarColor'
  | 'columnsMenuBar'
  | 'columnsMenuBarColor';

export interface Control {
  key: keyof ThemeConfigState;
  /** Message key below message.layout. */
  label: string;
  kind: 'color' | 'switch' | 'number' | 'text' | 'select';
  options?: { value: string; label: string }[];
  /** Options shown by their value rather than a message. */
  raw?: boolean;
}

export interface Section {
  title: string;
  controls: Control[];
}

const sw = (key: SwitchKey, label: string): Control => ({ key, label, kind: 'switch' });
const color = (key: ColorKey, label: string): Control => ({ key, label, kind: 'color' });

/** The settings drawer, section by section, in the order it shows them. */
export const SECTIONS: Section[] = [
  { title: 'globalTheme', controls: [color('primary', 'globalTheme'), sw('isIsDark', 'darkMode')] },
  {
    title: 'topBarSection',
    controls: [
      color('topBar', 'topBar'),
      color('topBarColor', 'topBarColor'),
      sw('isTopBarColorGradual', 'topBarGradual'),
    ],
  },
  {
    title: 'menuSection',
    controls: [
      color('menuBar', 'menuBar'),
      color('menuBarColor', 'menuBarColor'),
      sw('isMenuBarColorGradual', 'menuBarGradual'),
    ],
  },
  {
    title: 'columnsSection',
    controls: [
      color('columnsMenuBar', 'columnsMenuBar'),
      color('columnsMenuBarColor', 'columnsMenuBarColor'),
      sw('isColumnsMenuBarColorGradual', 'columnsMenuBarGradual'),
    ],
  },
  {
    title: 'interfaceSection',
    controls: [
      sw('isCollapse', 'collapse'),
      sw('isUniqueOpened', 'uniqueOpened'),
      sw('isFixedHeader', 'fixedHeader'),
      sw('isClassicSplitMenu', 'classicSplitMenu'),
      sw('isLockScreen', 'lockScreen'),
      { key: 'lockScreenTime', label: 'lockScreenTime', kind: 'number' },
    ],
  },
  {
    title: 'displaySection',
    controls: [
      sw('isShowLogo', 'showLogo'),
      sw('isBreadcrumb', 'breadcrumb'),
      sw('isBreadcrumbIcon', 'breadcrumbIcon'),
      sw('isTagsview', 'tagsview'),
      sw('isTagsviewIcon', 'tagsviewIcon'),
      sw('isCacheTagsView', 'cacheTagsView'),
      sw('isSortableTagsView', 'sortableTagsView'),
      sw('isShareTagsView', 'shareTagsView'),
      sw('isFooter', 'footer'),
      sw('isGrayscale', 'grayscale'),
      sw('isInvert', 'invert'),
      sw('isWartermark', 'watermark'),
      { key: 'wartermarkText', label: 'watermarkText', kind: 'text' },
    ],
  },
  {
    title: 'otherSection',
    controls: [
      {
        key: 'tagsStyle',
        label: 'tagsStyle',
        kind: 'select',
        options: [
          { value: 'tags-style-one', label: 'tagsStyleOne' },
          { value: 'tags-style-four', label: 'tagsStyleFour' },
          { value: 'tags-style-five', label: 'tagsStyleFive' },
        ],
      },
      {
        key: 'animation',
        label: 'animation',
        kind: 'select',
        raw: true,
        options: ['slide-right', 'slide-left', 'opacitys'].map((v) => ({ value: v, label: v })),
      },
      {
        key: 'columnsAsideStyle',
        label: 'columnsAsideStyle',
        kind: 'select',
        options: [
          { value: 'columns-round', label: 'columnsRound' },
          { value: 'columns-card', label: 'columnsCard' },
        ],
      },
      {
        key: 'columnsAsideLayout',
        label: 'columnsAsideLayout',
        kind: 'select',
        options: [
          { value: 'columns-horizontal', label: 'columnsHorizontal' },
          { value: 'columns-vertical', label: 'columnsVertical' },
        ],
      },
    ],
  },
];

export const LAYOUTS = [
  { value: 'defaults', label: 'layoutDefaults' },
  { value: 'classic', label: 'layoutClassic' },
  { value: 'transverse', label: 'layoutTransverse' },
  { value: 'columns', label: 'layoutColumns' },
] as const;
