#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>

namespace lanxi::platform {

// Carries out one print operation the page asked for with window.print(); its page setup is
// already A4 portrait. The page waits until the runner returns.
using PrintRunner = std::function<void(WebKitPrintOperation* operation, GtkWindow* parent)>;

// GTK's print dialog, modal over the window; the settings chosen there (printer, copies) are
// offered again at the next print of the program run.
PrintRunner native_print_dialog();

// No dialog: every print goes to the next PDF file print-1.pdf, print-2.pdf, … in `folder`
// through GTK's file printer. For the host's test driver; the program never uses it.
PrintRunner print_to_pdf_files(std::filesystem::path folder);

// Every print the view's page asks for goes to `runner`, on A4 portrait paper.
void handle_printing(WebKitWebView* view, GtkWindow* parent, const PrintRunner& runner);

}  // namespace lanxi::platform
