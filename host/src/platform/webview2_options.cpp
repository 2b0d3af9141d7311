/*
 * Implements the objects from which the WebView2 runtime reads the environment's settings and
 * custom schemes. Getters hand out copies in CoTaskMemAlloc memory or references of their own, so
 * the caller can free or release them without touching the stored state. Setters for texts and
 * lists run under win32::guarded, so that running out of memory becomes a failure code instead of
 * an exception crossing the COM boundary.
 */
#include "platform/webview2_options.hpp"

#include <algorithm>

namespace lanxi::platform::webview2 {

namespace {

// The caller frees the copy with CoTaskMemFree. An empty text still yields an allocated string
// holding just the terminator, so a null *out means only that memory ran out.
HRESULT hand_out(std::wstring_view text, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = win32::co_task_copy(text);
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT hand_out(BOOL value, BOOL* out) {
  if (!out) return E_POINTER;
  *out = value;
  return S_OK;
}

HRESULT take(LPCWSTR value, std::wstring& into) {
  return win32::guarded("environment option", [&] {
    // Null is stored as the empty text, since assigning a null pointer to a std::wstring is
    // undefined.
    into = value ? value : L"";
    return S_OK;
  });
}

}  // namespace

SchemeRegistration::SchemeRegistration(std::wstring scheme,
                                       std::vector<std::wstring> allowed_origins)
    : scheme_(std::move(scheme)), allowed_origins_(std::move(allowed_origins)) {}

HRESULT SchemeRegistration::get_SchemeName(LPWSTR* name) { return hand_out(scheme_, name); }

HRESULT SchemeRegistration::get_TreatAsSecure(BOOL* value) {
  return hand_out(treat_as_secure_, value);
}

HRESULT SchemeRegistration::put_TreatAsSecure(BOOL value) {
  treat_as_secure_ = value;
  return S_OK;
}

// The caller frees each string and then the array, all with CoTaskMemFree. Count and pointer are
// cleared first and set only once every copy exists, so a failure leaves the caller nothing to
// free.
HRESULT SchemeRegistration::GetAllowedOrigins(UINT32* count, LPWSTR** origins) {
  if (!count || !origins) return E_POINTER;
  *count = 0;
  *origins = nullptr;
  if (allowed_origins_.empty()) return S_OK;
  auto* list = static_cast<LPWSTR*>(CoTaskMemAlloc(allowed_origins_.size() * sizeof(LPWSTR)));
  if (!list) return E_OUTOFMEMORY;
  for (std::size_t i = 0; i < allowed_origins_.size(); ++i) {
    list[i] = win32::co_task_copy(allowed_origins_[i]);
    if (!list[i]) {
      // Entries 0 to i - 1 exist at this point: when the copy for i = 2 fails, entries 0 and 1 are
      // freed, then the array.
      for (std::size_t j = 0; j < i; ++j) CoTaskMemFree(list[j]);
      CoTaskMemFree(list);
      return E_OUTOFMEMORY;
    }
  }
  *origins = list;
  *count = static_cast<UINT32>(allowed_origins_.size());
  return S_OK;
}

HRESULT SchemeRegistration::SetAllowedOrigins(UINT32 count, LPCWSTR* origins) {
  if (count > 0 && !origins) return E_POINTER;
  // Checked before anything is stored, because a std::wstring cannot be built from null. With
  // count 0 the range is empty, so a null `origins` is accepted and clears the list.
  if (std::find(origins, origins + count, nullptr) != origins + count) return E_INVALIDARG;
  return win32::guarded("allowed origins", [&] {
    allowed_origins_.assign(origins, origins + count);
    return S_OK;
  });
}

HRESULT SchemeRegistration::get_HasAuthorityComponent(BOOL* value) {
  return hand_out(has_authority_, value);
}

HRESULT SchemeRegistration::put_HasAuthorityComponent(BOOL value) {
  has_authority_ = value;
  return S_OK;
}

EnvironmentOptions::EnvironmentOptions(
    std::vector<win32::ComPtr<ICoreWebView2CustomSchemeRegistration>> schemes)
    : schemes_(std::move(schemes)) {}

HRESULT EnvironmentOptions::get_AdditionalBrowserArguments(LPWSTR* value) {
  return hand_out(arguments_, value);
}

HRESULT EnvironmentOptions::put_AdditionalBrowserArguments(LPCWSTR value) {
  return take(value, arguments_);
}

HRESULT EnvironmentOptions::get_Language(LPWSTR* value) { return hand_out(language_, value); }

HRESULT EnvironmentOptions::put_Language(LPCWSTR value) { return take(value, language_); }

HRESULT EnvironmentOptions::get_TargetCompatibleBrowserVersion(LPWSTR* value) {
  // Until a put replaces it, this is kMinimumRuntime, not an empty text.
  return hand_out(target_version_, value);
}

HRESULT EnvironmentOptions::put_TargetCompatibleBrowserVersion(LPCWSTR value) {
  return take(value, target_version_);
}

HRESULT EnvironmentOptions::get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* allow) {
  return hand_out(single_sign_on_, allow);
}

HRESULT EnvironmentOptions::put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL allow) {
  single_sign_on_ = allow;
  return S_OK;
}

// Fills the out-parameters in the same order as GetAllowedOrigins, but the array holds interface
// pointers instead of copies, so nothing can fail once it is allocated.
HRESULT EnvironmentOptions::GetCustomSchemeRegistrations(
    UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) {
  if (!count || !registrations) return E_POINTER;
  *count = 0;
  *registrations = nullptr;
  if (schemes_.empty()) return S_OK;
  auto* list = static_cast<ICoreWebView2CustomSchemeRegistration**>(
      CoTaskMemAlloc(schemes_.size() * sizeof(ICoreWebView2CustomSchemeRegistration*)));
  if (!list) return E_OUTOFMEMORY;
  for (std::size_t i = 0; i < schemes_.size(); ++i) {
    // get() leaves schemes_ its own reference. Without the AddRef below, the caller's Release
    // would use up that one and schemes_ could point at a deleted object.
    list[i] = schemes_[i].get();
    list[i]->AddRef();  // the caller releases each entry
  }
  *registrations = list;
  *count = static_cast<UINT32>(schemes_.size());
  return S_OK;
}

HRESULT EnvironmentOptions::SetCustomSchemeRegistrations(
    UINT32 count, ICoreWebView2CustomSchemeRegistration** registrations) {
  if (count > 0 && !registrations) return E_POINTER;
  // ComPtr::share accepts null, so a null entry let through here would be stored and later crash
  // GetCustomSchemeRegistrations at its AddRef.
  if (std::find(registrations, registrations + count, nullptr) != registrations + count) {
    return E_INVALIDARG;
  }
  return win32::guarded("custom schemes", [&] {
    // Built aside and moved in at the end: if push_back throws, the references taken so far are
    // released and schemes_ keeps its old entries.
    std::vector<win32::ComPtr<ICoreWebView2CustomSchemeRegistration>> schemes;
    for (UINT32 i = 0; i < count; ++i) {
      schemes.push_back(
          win32::ComPtr<ICoreWebView2CustomSchemeRegistration>::share(registrations[i]));
    }
    schemes_ = std::move(schemes);
    return S_OK;
  });
}

}  // namespace lanxi::platform::webview2
