/*
 * Finds WebView2Loader.dll beside the executable and refuses to go on unless the library and a
 * recent enough runtime are there. The constructor loads the module, resolves two entry points and
 * compares the runtime's version, throwing at the first step that fails. A constructed Loader
 * therefore has a non-null module_ and create_, and create_environment calls through without
 * checking.
 */
#include "platform/webview2_loader.hpp"

#include <string>

#include "platform/webview2_options.hpp"
#include "platform/win32_com.hpp"

namespace lanxi::platform::webview2 {

const char* const kLoaderMissingText =
    "岚溪订单系统无法启动：程序文件夹中缺少 WebView2Loader.dll。请重新安装岚溪订单系统。";
const char* const kRuntimeMissingText =
    "岚溪订单系统无法启动：未找到 Microsoft Edge WebView2 运行时，或其版本过旧。"
    "请安装 WebView2 运行时（常青版，下载地址 "
    "https://developer.microsoft.com/microsoft-edge/webview2/ ），然后重新打开岚溪订单系统。";
const char* const kWindowFailedText =
    "岚溪订单系统无法继续运行：程序内部出错，窗口已无法使用。请重新打开岚溪订单系统；"
    "如果问题反复出现，请重新安装岚溪订单系统或联系系统管理员。";

namespace {

std::wstring program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    // A result equal to the buffer size means the path was cut short, so the buffer doubles and
    // the call is repeated.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  return path.substr(0, path.find_last_of(L"\\/") + 1);
}

// "110.0.1587.40" and the like, compared part by part.
bool at_least(std::wstring_view version, std::wstring_view minimum) {
  auto next = [](std::wstring_view& text) {
    unsigned long value = 0;
    std::size_t i = 0;
    while (i < text.size() && text[i] >= L'0' && text[i] <= L'9') {
      value = value * 10 + static_cast<unsigned long>(text[i] - L'0');
      ++i;
    }
    text.remove_prefix(i < text.size() ? i + 1 : i);
    return value;
  };
  for (int part = 0; part < 4; ++part) {
    const unsigned long have = next(version);
    const unsigned long want = next(minimum);
    // The first differing part decides: 110.0.1600.2 passes against 110.0.1587.40 because 1600 >
    // 1587, whatever the last parts are.
    if (have != want) return have > want;
  }
  return true;
}

}  // namespace

Loader::Loader() {
  const std::wstring path = program_folder() + L"WebView2Loader.dll";
  module_ = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module_) throw RuntimeMissing(kLoaderMissingText);
  create_ = reinterpret_cast<CreateEnvironmentWithOptions>(
      reinterpret_cast<void*>(GetProcAddress(module_, "CreateCoreWebView2EnvironmentWithOptions")));
  const auto available = reinterpret_cast<GetAvailableBrowserVersionString>(reinterpret_cast<void*>(
      GetProcAddress(module_, "GetAvailableCoreWebView2BrowserVersionString")));
  if (!create_ || !available) {
    // The destructor does not run for an object whose constructor throws, so the module is freed
    // by hand before each throw from here on.
    FreeLibrary(module_);
    throw RuntimeMissing(kLoaderMissingText);
  }
  win32::CoTaskString version;
  if (FAILED(available(nullptr, version.put())) || version.view().empty() ||
      !at_least(version.view(), kMinimumRuntime)) {
    FreeLibrary(module_);
    throw RuntimeMissing(kRuntimeMissingText);
  }
}

Loader::~Loader() { FreeLibrary(module_); }

HRESULT Loader::create_environment(
    PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
    ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) const {
  return create_(nullptr, user_data_folder, options, done);
}

bool means_runtime_missing(HRESULT result) {
  // Only these two exact codes count; success and other failures give false.
  return result == HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) ||
         result == HRESULT_FROM_WIN32(ERROR_PRODUCT_VERSION);
}

}  // namespace lanxi::platform::webview2
