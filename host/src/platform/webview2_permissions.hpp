#pragma once

#include <string_view>

#include "platform/webview2_api.hpp"

// Which permission requests of the page the Windows program answers itself.
namespace lanxi::platform::webview2 {

// Desktop notifications are granted to the page's own origin and denied to every other;
// every other kind keeps the runtime's default.
PermissionState permission_for(std::string_view uri, PermissionKind kind,
                               std::string_view own_origin);

// Answers a PermissionRequested event by permission_for.
HRESULT answer_permission_request(ICoreWebView2PermissionRequestedEventArgs* args,
                                  std::string_view own_origin);

}  // namespace lanxi::platform::webview2
