#pragma once

#include "platform/platform.hpp"
#include "platform/webview2_api.hpp"

namespace lanxi::platform::webview2 {

// The window cannot work, and what() says in Chinese why and what to do. The program shows it
// in a message box and writes it to standard error.
class ShownFailure : public PlatformError {
 public:
  using PlatformError::PlatformError;
};

// The web view cannot start because something is not installed; what() says what to install.
class RuntimeMissing : public ShownFailure {
 public:
  using ShownFailure::ShownFailure;
};

// The text for a missing loader library, for a missing or too old WebView2 runtime, and for a
// fault of the program itself that left the window unable to work.
extern const char* const kLoaderMissingText;
extern const char* const kRuntimeMissingText;
extern const char* const kWindowFailedText;

// WebView2Loader.dll, loaded from the program's own folder (never from the search path, so a
// DLL planted in the working folder is not picked up).
class Loader {
 public:
  // Throws RuntimeMissing when the library or a runtime at least as new as kMinimumRuntime is
  // missing.
  Loader();
  ~Loader();
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;

  HRESULT create_environment(
      PCWSTR user_data_folder, ICoreWebView2EnvironmentOptions* options,
      ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* done) const;

 private:
  HMODULE module_ = nullptr;
  CreateEnvironmentWithOptions create_ = nullptr;
};

// Whether an environment creation failed because no usable runtime is installed.
bool means_runtime_missing(HRESULT result);

}  // namespace lanxi::platform::webview2
