#include "platform/webview2_cookies.hpp"

// clang-format off
#include <windows.h>
// clang-format on
#include <bcrypt.h>

#include <fstream>
#include <iterator>
#include <memory>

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

struct CookieBridge::State : std::enable_shared_from_this<State> {
  State(ICoreWebView2* view, std::filesystem::path file, std::string origin)
      : view(win32::ComPtr<ICoreWebView2>::share(view)),
        file(std::move(file)),
        origin(std::move(origin)),
        host(random_key(), read_text(this->file), cookie_clock_ms()) {}

  void receive(ICoreWebView2WebMessageReceivedEventArgs* args);
  void install_script();
  void retire();
  void save() const;

  win32::ComPtr<ICoreWebView2> view;
  std::filesystem::path file;
  std::string origin;
  CookieHost host;
  std::wstring script_id;   // the script documents get now
  unsigned generation = 0;  // of the latest script asked for
  bool retired = false;     // the bridge is gone
};

CookieBridge::CookieBridge(ICoreWebView2* view, std::filesystem::path file, std::string origin)
    : state_(std::make_shared<State>(view, std::move(file), std::move(origin))) {
  EventToken token{};
  state_->view->add_WebMessageReceived(
      win32::make_handler<ICoreWebView2WebMessageReceivedEventHandler>(
          [state = std::weak_ptr<State>(state_)](ICoreWebView2*,
                                                 ICoreWebView2WebMessageReceivedEventArgs* args) {
            if (const auto live = state.lock()) live->receive(args);
            return S_OK;
          })
          .get(),
      &token);
  state_->install_script();
}

CookieBridge::~CookieBridge() { state_->retire(); }

void CookieBridge::State::receive(ICoreWebView2WebMessageReceivedEventArgs* args) {
  win32::CoTaskString source;
  win32::CoTaskString message;
  if (retired || FAILED(args->get_Source(source.put())) ||
      !win32::narrow(source.view()).starts_with(origin + "/") ||
      FAILED(args->TryGetWebMessageAsString(message.put()))) {
    return;
  }
  const CookieHost::Outcome outcome =
      host.receive(win32::narrow(message.view()), cookie_clock_ms());
  // The next document of this run starts with the jar as it is now.
  if (outcome.jar_changed) install_script();
  if (outcome.persistent_changed) save();
}

void CookieBridge::State::install_script() {
  // Documents of other origins (pages shown in a frame) get nothing, not even the key.
  const std::string source = "if (location.protocol + '//' + location.host === '" + origin +
                             "') {\n" + host.script("", cookie_clock_ms()) + "\n}\n";
  if (!script_id.empty()) view->RemoveScriptToExecuteOnDocumentCreated(script_id.c_str());
  script_id.clear();
  const unsigned asked = ++generation;
  const std::wstring text = win32::widen(source);
  // The handler keeps the state alive until the runtime has answered.
  view->AddScriptToExecuteOnDocumentCreated(
      text.c_str(),
      win32::make_handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
          [self = shared_from_this(), asked](HRESULT result, LPCWSTR id) {
            if (FAILED(result) || !id) return S_OK;
            // A newer script was asked for meanwhile, or the bridge is gone: this one is out
            // of date.
            if (asked != self->generation) {
              self->view->RemoveScriptToExecuteOnDocumentCreated(id);
            } else {
              self->script_id = id;
            }
            return S_OK;
          })
          .get());
}

void CookieBridge::State::retire() {
  retired = true;
  ++generation;  // scripts still on their way are taken back when they arrive
  if (!script_id.empty()) view->RemoveScriptToExecuteOnDocumentCreated(script_id.c_str());
  script_id.clear();
}

void CookieBridge::State::save() const {
  if (!write_replacing(file, host.persistent_json(cookie_clock_ms()))) {
    OutputDebugStringW(L"lanxi-orders: could not save the cookies\n");
  }
}

}  // namespace lanxi::platform::webview2
