// The anchor of the start-up benchmark: the least a GTK + WebKitGTK program does to show a
// static page. It loads PAGE into a fresh profile and prints, once the page has marked itself
// drawn, the page's load end and that mark as epoch milliseconds; then it stays open until it
// is ended, so the benchmark can measure it at rest.
//   lanxi-bare-page [--sandbox] --profile DIR PAGE
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstring>
#include <iostream>
#include <string>

namespace {

// Resolves with the page's own record of when it was loaded and drawn (see page.html).
constexpr const char* kTimings = R"(
  await new Promise((resolve) => {
    const check = () =>
      performance.getEntriesByName('signin-drawn').length ? resolve() : setTimeout(check, 10);
    check();
  });
  return { loadEnd: performance.timing.loadEventEnd,
           drawn: performance.timeOrigin + performance.getEntriesByName('signin-drawn')[0].startTime };
)";

void print_timings(GObject* view, GAsyncResult* result, gpointer) {
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (!value) {
    std::cerr << "bare page: " << (error ? error->message : "no timings") << std::endl;
    gtk_main_quit();
    return;
  }
  gchar* json = jsc_value_to_json(value, 0);
  std::cout << "timings " << json << std::endl;
  g_free(json);
  g_object_unref(value);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  webkit_web_view_call_async_javascript_function(view, kTimings, -1, nullptr, nullptr, nullptr,
                                                 nullptr, print_timings, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  bool sandbox = false;
  std::string profile, page;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--sandbox") == 0) {
      sandbox = true;
    } else if (std::strcmp(argv[i], "--profile") == 0 && i + 1 < argc) {
      profile = argv[++i];
    } else {
      page = argv[i];
    }
  }
  if (profile.empty() || page.empty()) {
    std::cerr << "usage: lanxi-bare-page [--sandbox] --profile DIR PAGE\n";
    return 2;
  }
  gtk_init(&argc, &argv);
  const std::string data = profile + "/data", cache = profile + "/cache";
  WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager);
  webkit_web_context_set_sandbox_enabled(context, sandbox);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
  GtkWidget* view = webkit_web_view_new_with_context(context);
  gtk_container_add(GTK_CONTAINER(window), view);
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gchar* uri = g_filename_to_uri(page.c_str(), nullptr, nullptr);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), uri);
  g_free(uri);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
