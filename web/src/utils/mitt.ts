import mitt from 'mitt';

/** Events passed between views and the shell. */
export type MittEvents = {
  openSetingsDrawer: void;
  getI18nConfig: unknown;
  layoutMobileResize: { layout: string; clientWidth: number };
  getBreadcrumbIndexSetFilterRoutes: void;
  openOrCloseSortable: void;
  openShareTagsView: void;
  onTagsViewRefreshRouterView: string;
  onCurrentContextmenuClick: unknown;
  setSendColumnsChildren: unknown;
  setSendClassicChildren: unknown;
  restoreDefault: void;
};

/** The one event bus of the client. */
export const mittBus = mitt<MittEvents>();

export default mittBus;
