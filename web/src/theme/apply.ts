import { ElMessage } from 'element-plus';
import type { ThemeConfigState } from '@/stores/themeConfig';
import { localStore } from '@/utils/storage';
import { getDarkColor, getLightColor, primaryShades } from './color';

const WHITE = ['#FFFFFF', '#FFF', '#fff', '#ffffff'];

/** A white menu background needs a border to stand apart from the page. */
export const isWhiteMenu = (color: string) => WHITE.includes(color);

function bar(name: string, color: string, text: string, gradual: boolean) {
  return {
    [`--next-bg-${name}`]: color,
    [`--next-bg-${name}Color`]: text,
    [`--next-bg-${name}-image`]: gradual
      ? `linear-gradient(to bottom left, ${color}, ${getLightColor(color, 0.6)})`
      : 'none',
  };
}

/** The document root's custom properties for a configuration. */
export function themeProperties(cfg: ThemeConfigState): Record<string, string> {
  // In the dark theme the top bar is the dark theme's own surface and text, whatever its
  // light colours are.
  const topBar = cfg.isIsDark
    ? bar('topBar', 'var(--el-bg-color)', 'var(--el-text-color-regular)', false)
    : bar('topBar', cfg.topBar, cfg.topBarColor, cfg.isTopBarColorGradual);
  // Text in the primary colour where it marks a state (the active tab, a checked radio): darker
  // than the primary on light grounds, the primary itself on the dark ground.
  const primaryText: Record<string, string> = cfg.primary
    ? { '--lanxi-primary-text': cfg.isIsDark ? cfg.primary : getDarkColor(cfg.primary, 0.4) }
    : {};
  return {
    ...(cfg.primary ? primaryShades(cfg.primary, undefined, cfg.isIsDark) : {}),
    ...primaryText,
    ...topBar,
    ...bar('menuBar', cfg.menuBar, cfg.menuBarColor, cfg.isMenuBarColorGradual),
    '--next-bg-menuBar-light-1': getLightColor(cfg.menuBar, 0.05),
    ...bar(
      'columnsMenuBar',
      cfg.columnsMenuBar,
      cfg.columnsMenuBarColor,
      cfg.isColumnsMenuBarColorGradual,
    ),
  };
}

/** Puts a configuration on the page: colours, dark mode, grey and colour-weak filters. */
export function applyTheme(cfg: ThemeConfigState): void {
  if (!cfg.primary) ElMessage.warning('全局主题 primary 颜色值不能为空');
  const root = document.documentElement;
  for (const [name, value] of Object.entries(themeProperties(cfg))) {
    root.style.setProperty(name, value);
  }
  if (cfg.isIsDark) {
    root.setAttribute('data-theme', 'dark');
    root.classList.add('dark');
  } else {
    root.removeAttribute('data-theme');
    root.classList.remove('dark');
  }
  const filter = cfg.isGrayscale ? 'grayscale(1)' : cfg.isInvert ? 'invert(80%)' : '';
  document.body.style.setProperty('filter', filter);
}

/** Saves the configuration and the root's inline style, restored at the next start. */
export function saveTheme(cfg: ThemeConfigState): void {
  localStore.set('themeConfig', cfg);
  localStore.set('themeConfigStyle', document.documentElement.style.cssText);
}

/** Puts back the root style saved by an earlier run. */
export function restoreThemeStyle(): void {
  const style = localStore.get<string>('themeConfigStyle');
  if (style) document.documentElement.style.cssText = style;
}
