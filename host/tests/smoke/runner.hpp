#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/gtk_webkit.hpp"
#include "scenario.hpp"

namespace lanxi::smoke {

struct Paths {
  std::filesystem::path root;       // relative paths of eval-file
  std::filesystem::path out;        // relative paths of screenshot
  std::filesystem::path downloads;  // relative paths of expect-file
  std::filesystem::path prints;     // relative paths of expect-print
};

// Plays one segment of a scenario against the open window, step by step on the event loop.
// Every step must finish within a generous bound, which only guards against a hang.
class Runner {
 public:
  Runner(platform::gtk::Shell& shell, std::vector<Step> steps, Paths paths);
  ~Runner();
  Runner(const Runner&) = delete;
  Runner& operator=(const Runner&) = delete;

  // Runs until every step has passed or one has failed, then closes the window as a user
  // would; true when all passed.
  bool run();

 private:
  using Check = std::function<void(std::function<void(bool done, std::string detail)>)>;

  void start_next();
  void start(const Step& step);
  void pass();
  void fail(const std::string& why);
  void finish();
  // Re-runs `check` every 100 ms until it reports done or the step's bound passes.
  void poll(Check check);
  void evaluate(const std::string& body, std::function<void(bool ok, std::string result)> done);
  void expect_json(const std::string& argument);
  void screenshot(const std::filesystem::path& path);

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                             gpointer self);
  static void on_crash(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);

  platform::gtk::Shell& shell_;
  std::vector<Step> steps_;
  Paths paths_;
  std::size_t index_ = 0;
  unsigned generation_ = 0;  // drops callbacks of a step that already ended
  gint64 deadline_ = 0;
  int loads_finished_ = 0;
  int loads_awaited_ = 0;
  bool failed_ = false;
  bool finished_ = false;
  std::vector<gulong> handlers_;
};

}  // namespace lanxi::smoke
