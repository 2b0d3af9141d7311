import { computed } from 'vue';
import { useThemeConfig } from '@/stores/themeConfig';
import { useTagsViewRoutes } from '@/stores/tagsViewRoutes';

/** The error pages fill the main area: its height depends on what the shell shows. */
export function useErrorHeight() {
  const theme = useThemeConfig();
  const tags = useTagsViewRoutes();
  return computed(() => {
    if (tags.isTagsViewCurrenFull) return 'calc(100vh - 30px)';
    return `calc(100vh - ${theme.themeConfig.isTagsview ? 114 : 80}px)`;
  });
}
