/*
 * Keeps the decision, made from plain values alone, apart from the event handling that reads the
 * request and writes the answer back.
 */
#include "platform/webview2_permissions.hpp"

#include <string>

#include "platform/link_policy.hpp"
#include "platform/win32_com.hpp"

namespace lanxi::platform::webview2 {

PermissionState permission_for(std::string_view uri, PermissionKind kind,
                               std::string_view own_origin) {
  // Tested before the address, so an unreadable address changes nothing for the other kinds.
  if (kind != kPermissionKindNotifications) return kPermissionStateDefault;
  return is_same_origin(uri, own_origin) ? kPermissionStateAllow : kPermissionStateDeny;
}

HRESULT answer_permission_request(ICoreWebView2PermissionRequestedEventArgs* args,
                                  std::string_view own_origin) {
  PermissionKind kind{};
  // Without a kind there is nothing to decide, so the event is left untouched.
  if (FAILED(args->get_PermissionKind(&kind))) return S_OK;
  win32::CoTaskString uri;
  // An address that cannot be read is no origin of ours.
  const std::string address =
      SUCCEEDED(args->get_Uri(uri.put())) ? win32::narrow(uri.view()) : std::string();
  const PermissionState state = permission_for(address, kind, own_origin);
  // Default is not written back, so the event keeps the state it came with; a failing put_State is
  // the only error code returned from here.
  return state == kPermissionStateDefault ? S_OK : args->put_State(state);
}

}  // namespace lanxi::platform::webview2
