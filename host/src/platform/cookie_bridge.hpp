#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <string_view>

#include "platform/cookie_host.hpp"

namespace lanxi::platform {

// The cookie store of the page's own origin, which the web engine lacks for custom schemes:
// a script injected at document start (own origin only) emulates document.cookie and reports
// writes through a script message handler; session cookies stay in memory for this run,
// cookies with an expiry persist in a file of the profile. Every frame can reach the message
// handler, pages of other origins shown in a frame included, so a message counts only when it
// carries the per-run key that the script of the page's own origin alone was given.
class CookieBridge {
 public:
  CookieBridge(WebKitUserContentManager* manager, std::filesystem::path file,
               std::string_view origin_pattern);
  ~CookieBridge();
  CookieBridge(const CookieBridge&) = delete;
  CookieBridge& operator=(const CookieBridge&) = delete;

 private:
  static void on_message(WebKitUserContentManager* manager, WebKitJavascriptResult* result,
                         gpointer self);
  void receive(std::string_view message);
  void install_script();
  void save() const;

  WebKitUserContentManager* manager_;
  std::filesystem::path file_;
  std::string origin_pattern_;
  CookieHost host_;
  gulong handler_ = 0;
};

}  // namespace lanxi::platform
