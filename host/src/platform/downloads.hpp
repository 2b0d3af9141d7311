#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <optional>
#include <string>

namespace lanxi::platform {

// Asks where to save a download: gets the window and the suggested file name and calls back
// with the chosen absolute path, or nullopt when the user cancels.
using SaveLocationChooser =
    std::function<void(GtkWindow* parent, const std::string& suggested_name,
                       std::function<void(std::optional<std::string>)> done)>;

// The native save dialog.
SaveLocationChooser native_save_dialog();

// Every download of the context asks `chooser` for its destination under the suggested name.
void handle_downloads(WebKitWebContext* context, GtkWindow* parent,
                      const SaveLocationChooser& chooser);

}  // namespace lanxi::platform
