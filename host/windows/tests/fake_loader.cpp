// A stand-in for WebView2Loader.dll, for checking the program's start under Wine, where no
// WebView2 runtime exists. LANXI_FAKE_WEBVIEW2 picks what it pretends:
//   absent  - no runtime installed (the loader's answer on such a machine);
//   old     - a runtime older than the program needs;
//   present - a runtime is installed; environment creation reads the options the program
//             passes, prints them to standard error and then fails as on a machine whose
//             runtime went missing in between.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/webview2_api.hpp"
#include "platform/win32_com.hpp"

using namespace lanxi::platform::webview2;
using lanxi::platform::win32::narrow;

namespace {

std::string mode() {
  const char* value = std::getenv("LANXI_FAKE_WEBVIEW2");
  return value ? value : "absent";
}

std::string take(LPWSTR text) {
  std::string result = text ? narrow(text) : "(null)";
  CoTaskMemFree(text);
  return result;
}

void describe(ICoreWebView2EnvironmentOptions* options, PCWSTR user_data_folder) {
  LPWSTR text = nullptr;
  options->get_TargetCompatibleBrowserVersion(&text);
  std::fprintf(stderr, "fake loader: target version %s\n", take(text).c_str());
  std::fprintf(stderr, "fake loader: user data %s\n",
               user_data_folder ? narrow(user_data_folder).c_str() : "(default)");
  ICoreWebView2EnvironmentOptions4* options4 = nullptr;
  if (FAILED(options->QueryInterface(ICoreWebView2EnvironmentOptions4::iid,
                                     reinterpret_cast<void**>(&options4)))) {
    std::fprintf(stderr, "fake loader: no custom schemes\n");
    return;
  }
  UINT32 count = 0;
  ICoreWebView2CustomSchemeRegistration** schemes = nullptr;
  options4->GetCustomSchemeRegistrations(&count, &schemes);
  for (UINT32 i = 0; i < count; ++i) {
    BOOL authority = FALSE;
    BOOL secure = TRUE;
    UINT32 origin_count = 0;
    LPWSTR* origins = nullptr;
    schemes[i]->get_SchemeName(&text);
    const std::string name = take(text);
    schemes[i]->get_HasAuthorityComponent(&authority);
    schemes[i]->get_TreatAsSecure(&secure);
    schemes[i]->GetAllowedOrigins(&origin_count, &origins);
    std::string allowed;
    for (UINT32 j = 0; j < origin_count; ++j) allowed += (j ? "," : "") + take(origins[j]);
    CoTaskMemFree(origins);
    std::fprintf(stderr, "fake loader: scheme %s authority %d secure %d origins %s\n", name.c_str(),
                 authority ? 1 : 0, secure ? 1 : 0, allowed.c_str());
    schemes[i]->Release();
  }
  CoTaskMemFree(schemes);
  options4->Release();
}

}  // namespace

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE
    GetAvailableCoreWebView2BrowserVersionString(PCWSTR, LPWSTR* version) {
  *version = nullptr;
  const std::string pretend = mode();
  if (pretend == "absent") return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
  *version =
      lanxi::platform::win32::co_task_copy(pretend == "old" ? L"100.0.1185.36" : L"131.0.2903.70");
  return S_OK;
}

extern "C" __declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR, PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  if (options) describe(options, user_data_folder);
  handler->Invoke(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), nullptr);
  return S_OK;
}
