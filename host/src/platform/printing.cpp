#include "platform/printing.hpp"

#include <iostream>
#include <memory>
#include <string>

#include "platform/gobject_ptr.hpp"

namespace lanxi::platform {

namespace {

struct PrintHandling {
  GtkWindow* parent;
  PrintRunner runner;
};

// Order sheets are A4 portrait; the printer's own default paper may be another.
GtkPageSetup* a4_portrait() {
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size_and_default_margins(setup, a4);
  gtk_paper_size_free(a4);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  return setup;
}

void on_failed(WebKitPrintOperation*, GError* error, gpointer) {
  std::cerr << "printing failed: " << (error ? error->message : "unknown error") << '\n';
}

// The page's window.print(): WebKit runs the operation while the page waits, so the print
// layout the page shows is what goes to paper. Returning TRUE keeps WebKit's own dialog away.
gboolean on_print(WebKitWebView*, WebKitPrintOperation* operation, gpointer data) {
  auto* handling = static_cast<PrintHandling*>(data);
  const GObjectPtr<GtkPageSetup> setup(a4_portrait());
  webkit_print_operation_set_page_setup(operation, setup.get());
  g_signal_connect(operation, "failed", G_CALLBACK(on_failed), nullptr);
  handling->runner(operation, handling->parent);
  return TRUE;
}

void delete_handling(gpointer data, GClosure*) {
  std::unique_ptr<PrintHandling>(static_cast<PrintHandling*>(data));
}

}  // namespace

PrintRunner native_print_dialog() {
  auto remembered = std::make_shared<GObjectPtr<GtkPrintSettings>>();
  return [remembered](WebKitPrintOperation* operation, GtkWindow* parent) {
    if (*remembered) webkit_print_operation_set_print_settings(operation, remembered->get());
    if (webkit_print_operation_run_dialog(operation, parent) ==
        WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
      GtkPrintSettings* chosen = webkit_print_operation_get_print_settings(operation);
      if (chosen) remembered->reset(gtk_print_settings_copy(chosen));
    }
  };
}

PrintRunner print_to_pdf_files(std::filesystem::path folder) {
  auto printed = std::make_shared<int>(0);
  return [folder = std::move(folder), printed](WebKitPrintOperation* operation, GtkWindow*) {
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / ("print-" + std::to_string(++*printed) + ".pdf");
    const GCharPtr uri(g_filename_to_uri(file.c_str(), nullptr, nullptr));
    const GObjectPtr<GtkPrintSettings> settings(gtk_print_settings_new());
    // The printer of GTK's file back end, under its untranslated name (the driver runs in the
    // C locale).
    gtk_print_settings_set_printer(settings.get(), "Print to File");
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_FILE_FORMAT, "pdf");
    gtk_print_settings_set(settings.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
    webkit_print_operation_set_print_settings(operation, settings.get());
    webkit_print_operation_print(operation);
  };
}

void handle_printing(WebKitWebView* view, GtkWindow* parent, const PrintRunner& runner) {
  auto handling = std::make_unique<PrintHandling>(PrintHandling{parent, runner});
  g_signal_connect_data(view, "print", G_CALLBACK(on_print), handling.release(), delete_handling,
                        GConnectFlags{});
}

}  // namespace lanxi::platform
