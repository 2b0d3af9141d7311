/*
 * Builds the GTK window with its WebKitGTK view and runs it until the window closes. run()
 * initialises GTK, constructs a Shell and opens it, then blocks in gtk_main. The Shell constructor
 * creates the web context, content manager and cookie bridge before the window and view, because
 * the view is built from them. Parts is shared with the destroy handler, which clears the widget
 * pointers and quits the loop. It holds the AppContext by reference, so the context must outlive
 * the Shell.
 */
#include "platform/gtk_webkit.hpp"

#include <string>
#include <vector>

#include "platform/cookie_bridge.hpp"
#include "platform/gobject_ptr.hpp"
#include "platform/navigation.hpp"
#include "platform/notifications.hpp"
#include "platform/platform.hpp"
#include "platform/scheme_handler.hpp"

namespace lanxi::platform::gtk {

namespace {

constexpr const char* kCookieFile = "lanxi-cookies.json";

// Returns a reference the caller must release, or null when the bytes do not decode. The extra
// reference keeps the image alive after the loader that owns it is gone.
GdkPixbuf* pixbuf_from_png(std::string_view png) {
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new_with_type("png", nullptr));
  if (!loader) return nullptr;
  // Closing tells the loader that the data is complete, so a truncated image can still fail there
  // after a successful write.
  const bool written =
      gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png.data()), png.size(),
                              nullptr) &&
      gdk_pixbuf_loader_close(loader.get(), nullptr);
  GdkPixbuf* pixbuf = written ? gdk_pixbuf_loader_get_pixbuf(loader.get()) : nullptr;
  return pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr;
}

void set_default_icons(const app::AppContext& context) {
  GList* icons = nullptr;
  for (const std::string_view png : context.icon_images) {
    if (GdkPixbuf* pixbuf = pixbuf_from_png(png)) icons = g_list_append(icons, pixbuf);
  }
  // GTK takes its own references, so the list and those from pixbuf_from_png are released right
  // after. Images that failed to decode are simply absent.
  gtk_window_set_default_icon_list(icons);
  g_list_free_full(icons, g_object_unref);
}

GtkWindow* create_window(const app::WindowTable& table) {
  GtkWindow* window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  const std::string label(table.label);
  const std::string title(table.title);
  gtk_window_set_role(window, label.c_str());
  gtk_widget_set_name(GTK_WIDGET(window), label.c_str());
  gtk_window_set_title(window, title.c_str());
  gtk_window_set_default_size(window, table.width, table.height);
  // With the table's defaults the window opens at 1440 by 900 and asks the window manager not to
  // let it shrink below 1200 by 700.
  GdkGeometry hints{};
  hints.min_width = table.min_width;
  hints.min_height = table.min_height;
  gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(window, table.resizable);
  if (table.centred) gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  return window;
}

WebKitWebContext* create_web_context(const Profile& profile) {
  const std::string data = profile.data_dir.string();
  const std::string cache = profile.cache_dir.string();
  GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
      "base-data-directory", data.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(manager.get());
  // The page runs in a bubblewrap-confined web process.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  // One single-page application in one window: no back-forward page cache and only a small
  // memory cache of resources, which keeps the web process lean through a day of use.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  return context;
}

}  // namespace

// Lives on the heap, so the address given to the destroy signal stays valid as long as the Shell.
// Members are destroyed in reverse order: the cookie bridge goes before the content manager it was
// given.
struct Shell::Parts {
  explicit Parts(const app::AppContext& application) : app(application) {}

  const app::AppContext& app;
  GObjectPtr<WebKitWebContext> context;
  GObjectPtr<WebKitUserContentManager> content;
  std::unique_ptr<CookieBridge> cookies;
  GtkWindow* window = nullptr;    // owned by GTK's toplevel list
  WebKitWebView* view = nullptr;  // owned by the window
  gulong destroy_handler = 0;

  // Closing the window ends the event loop.
  static void on_destroy(GtkWidget*, gpointer self) {
    auto* parts = static_cast<Parts*>(self);
    // Null pointers tell the Shell's destructor that the window is already gone.
    parts->window = nullptr;
    parts->view = nullptr;
    gtk_main_quit();
  }
};

Profile user_profile(const app::AppContext& context) {
  const std::string id(context.identity.identifier);
  return {std::filesystem::path(g_get_user_data_dir()) / id,
          std::filesystem::path(g_get_user_cache_dir()) / id};
}

void init_toolkit(const app::AppContext& context) {
  // Before GTK starts: the window class (and so the desktop entry match) derives from it.
  const std::string program(context.identity.package_name);
  const std::string product(context.identity.product_name);
  g_set_prgname(program.c_str());
  g_set_application_name(product.c_str());
  // Unlike gtk_init, the check variant returns on failure instead of ending the process, so the
  // caller gets an exception to report.
  if (!gtk_init_check(nullptr, nullptr)) {
    throw PlatformError("cannot open the display");
  }
}

Shell::Shell(const app::AppContext& app, const Profile& profile, ShellOptions options)
    : parts_(std::make_unique<Parts>(app)) {
  std::error_code error;
  // A folder that already exists is no error. The cookie file's path lies inside this one.
  std::filesystem::create_directories(profile.data_dir, error);
  if (error) throw PlatformError("cannot create the profile folder " + profile.data_dir.string());

  set_default_icons(app);

  parts_->context.reset(create_web_context(profile));
  // Registered before the view exists, so the scheme is known by the time open() loads the start
  // page.
  register_asset_scheme(parts_->context.get(), app);
  parts_->content.reset(webkit_user_content_manager_new());
  parts_->cookies = std::make_unique<CookieBridge>(
      parts_->content.get(), profile.data_dir / kCookieFile, app.origin() + "/*");

  parts_->window = create_window(app.window);
  parts_->destroy_handler =
      g_signal_connect(parts_->window, "destroy", G_CALLBACK(Parts::on_destroy), parts_.get());
  WebKitSettings* settings = webkit_settings_new_with_settings("enable-developer-extras",
                                                               app.window.developer_tools, nullptr);
  // Flat forms and tables gain nothing from compositing through OpenGL, and store PCs often
  // have no capable GPU: there the compositor runs on a software OpenGL whose buffers and
  // compiled shaders kept the web process at 2.4 times a plain page's memory. Pages are drawn
  // by the processor instead.
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  // The context and content manager can only be set while the view is being constructed, hence
  // g_object_new with properties. The view holds its own reference to the settings, so the local
  // one is dropped next.
  parts_->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,                  //
                                              "web-context", parts_->context.get(),  //
                                              "user-content-manager", parts_->content.get(),
                                              "settings", settings, nullptr));
  g_object_unref(settings);
  gtk_container_add(GTK_CONTAINER(parts_->window), GTK_WIDGET(parts_->view));
  handle_downloads(parts_->context.get(), parts_->window, options.choose_save_location);
  handle_printing(parts_->view, parts_->window, options.print);
  route_external_navigation(parts_->view, parts_->window);
  handle_notifications(parts_->context.get(), parts_->view, parts_->window, app.origin());
}

// After the user closes the window the pointer is null and nothing is left to do. Otherwise the
// handler is disconnected first, so that destroying the window does not call gtk_main_quit from
// here.
Shell::~Shell() {
  if (parts_->window != nullptr) {
    g_signal_handler_disconnect(parts_->window, parts_->destroy_handler);
    gtk_widget_destroy(GTK_WIDGET(parts_->window));
  }
}

// Null once the window has been destroyed, as is view().
GtkWindow* Shell::window() const { return parts_->window; }

WebKitWebView* Shell::view() const { return parts_->view; }

void Shell::open() {
  gtk_widget_show_all(GTK_WIDGET(parts_->window));
  webkit_web_view_load_uri(parts_->view, parts_->app.start_url().c_str());
}

}  // namespace lanxi::platform::gtk

namespace lanxi::platform {

// GTK must be initialised before the Shell creates widgets. An exception from setup leaves before
// the loop starts; after a normal close, the Shell is destroyed once gtk_main returns.
void run(const app::AppContext& context) {
  gtk::init_toolkit(context);
  gtk::Shell shell(context, gtk::user_profile(context));
  shell.open();
  gtk_main();
}

}  // namespace lanxi::platform
