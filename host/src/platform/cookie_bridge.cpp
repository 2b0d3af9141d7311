/*
 * Links the page's script to the cookie host and the profile file. At construction the saved text
 * seeds the host, the message handler is set up and a first script is installed. After that each
 * string message goes through receive, which, as the outcome asks, installs a fresh script,
 * rewrites the file, or does neither.
 */
#include "platform/cookie_bridge.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/gobject_ptr.hpp"

namespace lanxi::platform {

namespace {

constexpr const char* kHandlerName = "lanxiCookies";

// 128 random bits as hex text.
std::string random_key() {
  unsigned char bytes[16];
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked or be interrupted, so the loop asks for the rest.
  while (filled < sizeof bytes) {
    const ssize_t n = getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (n > 0) filled += static_cast<std::size_t>(n);
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string key;
  for (const unsigned char b : bytes) {
    // High half first: 0x3f becomes 3f. The key never contains the newline that ends it in a
    // message.
    key.push_back(kHex[b >> 4]);
    key.push_back(kHex[b & 15]);
  }
  return key;
}

// A file that can't be opened reads as empty text, from which the jar loads nothing.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Owner-only, and replaced in one rename so a crash never leaves half a file.
bool write_private(const std::filesystem::path& path, const std::string& text) {
  const std::string temporary = path.string() + ".tmp";
  const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = write(fd, text.data() + written, text.size() - written);
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  // The data is flushed before the rename, so the final name can't point at contents not yet on
  // disk. After a short write the old file stays.
  const bool ok = written == text.size() && fsync(fd) == 0;
  close(fd);
  return ok && std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

// host_ is built from the text behind file_, so file_ must stay declared before it; the parameter
// has been moved from by then.
CookieBridge::CookieBridge(WebKitUserContentManager* manager, std::filesystem::path file,
                           std::string_view origin_pattern)
    : manager_(manager),
      file_(std::move(file)),
      origin_pattern_(origin_pattern),
      host_(random_key(), read_text(file_), cookie_clock_ms()) {
  handler_ =
      g_signal_connect(manager_, (std::string("script-message-received::") + kHandlerName).c_str(),
                       G_CALLBACK(on_message), this);
  webkit_user_content_manager_register_script_message_handler(manager_, kHandlerName);
  install_script();
}

// The signal handler holds a bare pointer to this object, so it must be disconnected here, while
// the manager is still alive.
CookieBridge::~CookieBridge() {
  g_signal_handler_disconnect(manager_, handler_);
  webkit_user_content_manager_unregister_script_message_handler(manager_, kHandlerName);
}

void CookieBridge::on_message(WebKitUserContentManager*, WebKitJavascriptResult* result,
                              gpointer self) {
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  const GCharPtr text(jsc_value_to_string(value));
  static_cast<CookieBridge*>(self)->receive(text.get());
}

void CookieBridge::receive(std::string_view message) {
  const CookieHost::Outcome outcome = host_.receive(message, cookie_clock_ms());
  // The next document of this run starts with the jar as it is now.
  if (outcome.jar_changed) install_script();
  if (outcome.persistent_changed) save();
}

void CookieBridge::install_script() {
  const std::string source = host_.script(kHandlerName, cookie_clock_ms());
  const gchar* allow[] = {origin_pattern_.c_str(), nullptr};
  WebKitUserScript* script =
      webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
  // This drops every script of the manager, not just the previous cookie script, so scripts added
  // to it elsewhere would be lost.
  webkit_user_content_manager_remove_all_scripts(manager_);
  webkit_user_content_manager_add_script(manager_, script);
  webkit_user_script_unref(script);
}

void CookieBridge::save() const {
  if (!write_private(file_, host_.persistent_json(cookie_clock_ms()))) {
    g_warning("could not save cookies to %s", file_.c_str());
  }
}

}  // namespace lanxi::platform
