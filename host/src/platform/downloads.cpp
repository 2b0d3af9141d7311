/*
 * Lets a chooser decide where each download of a web context is saved. handle_downloads ties one
 * DownloadHandling to the context's signal, and each started download passes it on to its own
 * destination handler. The chooser answers through a callback, at once or later, and that answer
 * sets the destination or cancels the transfer. native_save_dialog supplies a chooser that answers
 * from the dialog's response.
 */
#include "platform/downloads.hpp"

#include <memory>

#include "platform/gobject_ptr.hpp"

namespace lanxi::platform {

namespace {

struct DownloadHandling {
  GtkWindow* parent;
  SaveLocationChooser chooser;
};

gboolean on_decide_destination(WebKitDownload* download, const gchar* suggested_name,
                               gpointer data) {
  auto* handling = static_cast<DownloadHandling*>(data);
  // The extra reference keeps the download alive until the answer arrives, which may be long after
  // this handler returns. It moves into a shared_ptr because std::function needs a copyable
  // callable.
  GObjectPtr<WebKitDownload> held(WEBKIT_DOWNLOAD(g_object_ref(download)));
  // Decided asynchronously: the transfer waits until a destination is set or it is cancelled.
  handling->chooser(handling->parent, suggested_name ? suggested_name : "",
                    [held = std::shared_ptr<WebKitDownload>(held.release(), GObjectUnref{})](
                        std::optional<std::string> path) {
                      if (!path) {
                        webkit_download_cancel(held.get());
                        return;
                      }
                      // The dialog already asked before replacing an existing file.
                      webkit_download_set_allow_overwrite(held.get(), TRUE);
                      webkit_download_set_destination(held.get(), path->c_str());
                    });
  // TRUE tells WebKit that the destination is handled here, even if it is not set yet.
  return TRUE;
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer data) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), data);
}

// Runs when the signal's closure is destroyed; the temporary owner frees the handling at the end
// of the statement.
void delete_handling(gpointer data, GClosure*) {
  std::unique_ptr<DownloadHandling>(static_cast<DownloadHandling*>(data));
}

void on_dialog_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<std::function<void(std::optional<std::string>)>> done(
      static_cast<std::function<void(std::optional<std::string>)>*>(data));
  // Stays empty for any response but accept, and the callback then gets nullopt.
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    const GCharPtr chosen(gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog)));
    if (chosen) path = chosen.get();
  }
  (*done)(std::move(path));
  g_object_unref(dialog);
}

}  // namespace

SaveLocationChooser native_save_dialog() {
  return [](GtkWindow* parent, const std::string& suggested_name,
            std::function<void(std::optional<std::string>)> done) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_current_name(chooser, suggested_name.c_str());
    const gchar* downloads = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (downloads) gtk_file_chooser_set_current_folder(chooser, downloads);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    auto holder =
        std::make_unique<std::function<void(std::optional<std::string>)>>(std::move(done));
    // Ownership of the callback passes to the response handler, which frees it and drops the
    // dialog's reference, so it must run just once for each dialog.
    g_signal_connect(dialog, "response", G_CALLBACK(on_dialog_response), holder.release());
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  };
}

void handle_downloads(WebKitWebContext* context, GtkWindow* parent,
                      const SaveLocationChooser& chooser) {
  auto handling = std::make_unique<DownloadHandling>(DownloadHandling{parent, chooser});
  g_signal_connect_data(context, "download-started", G_CALLBACK(on_download_started),
                        handling.release(), delete_handling, GConnectFlags{});
}

}  // namespace lanxi::platform
