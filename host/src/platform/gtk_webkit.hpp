#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>

#include "app/context.hpp"
#include "platform/downloads.hpp"
#include "platform/printing.hpp"

// The Linux implementation of the platform layer: a GTK 3 window holding a WebKitGTK view.
// Exposed beyond platform.hpp so the host's test driver can open the very same window.
namespace lanxi::platform::gtk {

// Where the web view keeps the page's storage: the user's data and cache folders, under the
// application identifier.
struct Profile {
  std::filesystem::path data_dir;
  std::filesystem::path cache_dir;
};

Profile user_profile(const app::AppContext& context);

// Names the program after the context's identity and initialises GTK; throws PlatformError
// when there is no usable display.
void init_toolkit(const app::AppContext& context);

struct ShellOptions {
  SaveLocationChooser choose_save_location = native_save_dialog();
  PrintRunner print = native_print_dialog();
};

// The main window with its web view, web context and profile.
class Shell {
 public:
  Shell(const app::AppContext& context, const Profile& profile, ShellOptions options = {});
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  GtkWindow* window() const;
  WebKitWebView* view() const;

  // Shows the window and loads the start page; closing the window quits the event loop.
  void open();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace lanxi::platform::gtk
