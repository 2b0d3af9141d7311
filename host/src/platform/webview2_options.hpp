#pragma once

#include <string>
#include <vector>

#include "platform/webview2_api.hpp"
#include "platform/win32_com.hpp"

namespace lanxi::platform::webview2 {

// The oldest runtime that has what the program uses (custom scheme registrations).
inline constexpr wchar_t kMinimumRuntime[] = L"110.0.1587.40";

// The runtime calls these objects; what their methods could throw (memory running out while
// copying a text) is answered with a failure code instead, and entries that are null are
// refused with E_INVALIDARG.

// One custom scheme: its name, whether its addresses carry an authority ("lanxi://localhost/…")
// and the origins allowed to send it requests with an Origin header.
class SchemeRegistration final : public win32::ComObject<ICoreWebView2CustomSchemeRegistration> {
 public:
  SchemeRegistration(std::wstring scheme, std::vector<std::wstring> allowed_origins);

  HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* name) override;
  HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL value) override;
  HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override;
  HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32 count, LPCWSTR* origins) override;
  HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* value) override;
  HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL value) override;

 private:
  std::wstring scheme_;
  std::vector<std::wstring> allowed_origins_;
  BOOL treat_as_secure_ = FALSE;
  BOOL has_authority_ = TRUE;
};

// The options the environment is created with: the minimum runtime and the custom schemes;
// everything else keeps the runtime's defaults.
class EnvironmentOptions final
    : public win32::ComObject<ICoreWebView2EnvironmentOptions, ICoreWebView2EnvironmentOptions4> {
 public:
  explicit EnvironmentOptions(
      std::vector<win32::ComPtr<ICoreWebView2CustomSchemeRegistration>> schemes);

  HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override;
  HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override;
  HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) override;
  HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) override;
  HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
      UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override;
  HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(
      UINT32 count, ICoreWebView2CustomSchemeRegistration** registrations) override;

 private:
  std::wstring arguments_;
  std::wstring language_;
  std::wstring target_version_ = kMinimumRuntime;
  BOOL single_sign_on_ = FALSE;
  std::vector<win32::ComPtr<ICoreWebView2CustomSchemeRegistration>> schemes_;
};

}  // namespace lanxi::platform::webview2
