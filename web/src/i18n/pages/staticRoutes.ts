// Titles of the routes the client defines itself.
export default {
  'zh-cn': { notFound: '找不到此页面', noPower: '没有权限' },
  en: { notFound: 'Page not found', noPower: 'No permission' },
  'zh-tw': { notFound: '找不到此頁面', noPower: '沒有權限' },
};
