#include "platform/webview2_cookies.hpp"

// clang-format off
#include <windows.h>
// clang-format on
#include <bcrypt.h>

#include <fstream>
#include <iterator>

#include "platform/platform.hpp"

namespace lanxi::platform::webview2 {

namespace {

// 128 random bits as hex text.
std::string random_key() {
  unsigned char bytes[16];
  if (!BCRYPT_SUCCESS(
          BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    throw PlatformError("no random numbers for the cookie bridge");
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (const unsigned char b : bytes) {
    key.push_back(kHex[b >> 4]);
    key.push_back(kHex[b & 15]);
  }
  return key;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaced in one move so a crash never leaves half a file; the profile folder lies in the
// user's own application data, which only the user can read.
bool write_replacing(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::path temporary = path;
  temporary += L".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.flush();
    if (!out) return false;
  }
  return MoveFileExW(temporary.c_str(), path.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

}  // namespace

CookieBridge::CookieBridge(ICoreWebView2* view, std::filesystem::path file, std::string origin)
    : view_(win32::ComPtr<ICoreWebView2>::share(view)),
      file_(std::move(file)),
      origin_(std::move(origin)),
      host_(random_key(), read_text(file_), cookie_clock_ms()) {
  EventToken token{};
  view_->add_WebMessageReceived(
      win32::make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
          [this](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) {
            receive(args);
            return S_OK;
          })
          .get(),
      &token);
  install_script();
}

void CookieBridge::receive(ICoreWebView2WebMessageReceivedEventArgs* args) {
  win32::CoTaskString source;
  win32::CoTaskString message;
  if (FAILED(args->get_Source(source.put())) ||
      !win32::narrow(source.view()).starts_with(origin_ + "/") ||
      FAILED(args->TryGetWebMessageAsString(message.put()))) {
    return;
  }
  const CookieHost::Outcome outcome =
      host_.receive(win32::narrow(message.view()), cookie_clock_ms());
  // The next document of this run starts with the jar as it is now.
  if (outcome.jar_changed) install_script();
  if (outcome.persistent_changed) save();
}

void CookieBridge::install_script() {
  // Documents of other origins (pages shown in a frame) get nothing, not even the key.
  const std::string source = "if (location.protocol + '//' + location.host === '" + origin_ +
                             "') {\n" + host_.script("", cookie_clock_ms()) + "\n}\n";
  if (!script_id_.empty()) view_->RemoveScriptToExecuteOnDocumentCreated(script_id_.c_str());
  script_id_.clear();
  const unsigned generation = ++generation_;
  const std::wstring text = win32::widen(source);
  view_->AddScriptToExecuteOnDocumentCreated(
      text.c_str(),
      win32::make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
          [this, generation](HRESULT result, LPCWSTR id) {
            if (FAILED(result) || !id) return S_OK;
            // A newer script was asked for meanwhile: this one is already out of date.
            if (generation != generation_) {
              view_->RemoveScriptToExecuteOnDocumentCreated(id);
            } else {
              script_id_ = id;
            }
            return S_OK;
          })
          .get());
}

void CookieBridge::save() const {
  if (!write_replacing(file_, host_.persistent_json(cookie_clock_ms()))) {
    OutputDebugStringW(L"lanxi-orders: could not save the cookies\n");
  }
}

}  // namespace lanxi::platform::webview2
