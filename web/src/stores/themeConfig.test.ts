import { beforeEach, describe, expect, it } from 'vitest';
import { createPinia, setActivePinia } from 'pinia';
import { defaultThemeConfig, useThemeConfig } from './themeConfig';

describe('themeConfig', () => {
  beforeEach(() => {
    localStorage.clear();
    setActivePinia(createPinia());
  });

  it('starts from the 43 defaults on a first start', () => {
    const store = useThemeConfig();
    expect(Object.keys(store.themeConfig)).toHaveLength(43);
    expect(store.themeConfig).toMatchObject({
      layout: 'defaults',
      globalComponentSize: 'large',
      globalI18n: 'zh-cn',
      primary: '#409eff',
      lockScreenTime: 30,
      tagsStyle: 'tags-style-five',
      globalTitle: '岚溪眼科订单管理系统',
    });
  });

  it('saves the whole configuration and takes it back at the next start', () => {
    const store = useThemeConfig();
    store.themeConfig.primary = '#ff0000';
    store.themeConfig.layout = 'columns';
    store.save();
    expect(JSON.parse(localStorage.getItem('themeConfig') ?? '{}')).toEqual(store.themeConfig);

    setActivePinia(createPinia());
    expect(useThemeConfig().themeConfig).toMatchObject({ primary: '#ff0000', layout: 'columns' });
  });

  it('fills keys missing from an older saved configuration with the defaults', () => {
    localStorage.setItem('themeConfig', JSON.stringify({ isCollapse: true }));
    const store = useThemeConfig();
    expect(store.themeConfig).toEqual({ ...defaultThemeConfig(), isCollapse: true });
  });

  it('is back to the defaults once local storage is cleared (一键恢复默认)', () => {
    const store = useThemeConfig();
    store.themeConfig.primary = '#123456';
    store.save();
    localStorage.clear();
    setActivePinia(createPinia());
    expect(useThemeConfig().themeConfig).toEqual(defaultThemeConfig());
  });
});
