#pragma once

#include <filesystem>
#include <string>

#include "platform/cookie_host.hpp"
#include "platform/webview2_api.hpp"
#include "platform/win32_com.hpp"

namespace lanxi::platform::webview2 {

// document.cookie for the page's own origin under WebView2, which keeps no cookies for custom
// schemes either: the same script and jar as on Linux (CookieHost). The script is added to
// every document and runs only in documents of `origin`; its messages arrive through the
// view's web-message channel and count only with the per-run key and from `origin`. Session
// cookies live for the run; cookies with an expiry are kept in `file`.
class CookieBridge {
 public:
  CookieBridge(ICoreWebView2* view, std::filesystem::path file, std::string origin);
  CookieBridge(const CookieBridge&) = delete;
  CookieBridge& operator=(const CookieBridge&) = delete;

 private:
  void receive(ICoreWebView2WebMessageReceivedEventArgs* args);
  void install_script();
  void save() const;

  win32::ComPtr<ICoreWebView2> view_;
  std::filesystem::path file_;
  std::string origin_;
  CookieHost host_;
  std::wstring script_id_;   // the script documents get now
  unsigned generation_ = 0;  // of the latest script asked for
};

}  // namespace lanxi::platform::webview2
