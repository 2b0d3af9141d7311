#pragma once

#include <filesystem>
#include <memory>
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
//
// The runtime may answer after the bridge is gone (a script added just before the window
// closed): its handlers hold the bridge's state, not the bridge, and a bridge that is gone
// takes its script back and reads no more messages.
class CookieBridge {
 public:
  CookieBridge(ICoreWebView2* view, std::filesystem::path file, std::string origin);
  ~CookieBridge();
  CookieBridge(const CookieBridge&) = delete;
  CookieBridge& operator=(const CookieBridge&) = delete;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace lanxi::platform::webview2
