// The not-found and no-permission pages.
export default {
  'zh-cn': {
    notFoundTitle: '地址输入错误，请重新输入地址~',
    notFoundMsg: '您可以先检查网址，然后重新输入或给我们反馈问题。',
    notFoundExit: '返回首页',
    noPowerTitle: '您未被授权，没有操作权限~',
    noPowerMsg: '如需访问此页面，请联系系统管理员为您分配相应的权限。',
    noPowerExit: '重新授权',
  },
  en: {
    notFoundTitle: 'Wrong address, please enter it again~',
    notFoundMsg: 'Please check the address and enter it again, or send us your feedback.',
    notFoundExit: 'Back to home',
    noPowerTitle: 'You are not authorised for this operation~',
    noPowerMsg: 'To open this page, ask your system administrator for the permission.',
    noPowerExit: 'Sign in again',
  },
  'zh-tw': {
    notFoundTitle: '地址輸入錯誤，請重新輸入地址~',
    notFoundMsg: '您可以先檢查網址，然後重新輸入或給我們回饋問題。',
    notFoundExit: '返回首頁',
    noPowerTitle: '您未被授權，沒有操作權限~',
    noPowerMsg: '如需訪問此頁面，請聯繫系統管理員為您分配相應的權限。',
    noPowerExit: '重新授權',
  },
};
