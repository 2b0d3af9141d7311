/*
 * Decides which pages may raise desktop notifications, and links a click on one back to the
 * window. Permission is settled in two places against the same origin: ahead of time, when the
 * context initialises its permissions, and again for each request, from the view's current
 * address. Those two handlers each get their own heap copy of the origin, owned by the signal
 * connection and deleted with it; the show and click handlers carry just the window pointer.
 */
#include "platform/notifications.hpp"

#include "platform/link_policy.hpp"

namespace lanxi::platform {

namespace {

struct Origin {
  std::string uri;
};

void on_initialize_permissions(WebKitWebContext* context, gpointer data) {
  const auto* origin = static_cast<const Origin*>(data);
  WebKitSecurityOrigin* own = webkit_security_origin_new_for_uri(origin->uri.c_str());
  GList* allowed = g_list_append(nullptr, own);
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
  // Frees the list cells but not their contents, so the origin needs its own unref.
  g_list_free(allowed);
  webkit_security_origin_unref(own);
}

// The request does not name the document that asks; the view's address is the top
// document's, and WebKit denies documents of other origins in a frame before asking.
gboolean on_permission_request(WebKitWebView* view, WebKitPermissionRequest* request,
                               gpointer data) {
  // FALSE lets the emission go on to WebKit's default handling; TRUE below marks the request as
  // answered.
  if (!WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return FALSE;
  const auto* origin = static_cast<const Origin*>(data);
  const gchar* uri = webkit_web_view_get_uri(view);
  // A view that has loaded nothing has a null address and is denied.
  if (uri && is_same_origin(uri, origin->uri)) {
    webkit_permission_request_allow(request);
  } else {
    webkit_permission_request_deny(request);
  }
  return TRUE;
}

void on_clicked(WebKitNotification*, gpointer window) { gtk_window_present(GTK_WINDOW(window)); }

gboolean on_show_notification(WebKitWebView*, WebKitNotification* notification, gpointer window) {
  // Tied to the window's lifetime: a notification that outlives the window no longer calls
  // on_clicked.
  g_signal_connect_object(notification, "clicked", G_CALLBACK(on_clicked), window,
                          G_CONNECT_DEFAULT);
  return FALSE;  // WebKit shows it through the desktop's notification service
}

void free_origin(gpointer data, GClosure*) { delete static_cast<Origin*>(data); }

}  // namespace

void handle_notifications(WebKitWebContext* context, WebKitWebView* view, GtkWindow* window,
                          const std::string& origin) {
  // Has to be connected before the context starts its web process, because the signal is emitted
  // at that point.
  g_signal_connect_data(context, "initialize-notification-permissions",
                        G_CALLBACK(on_initialize_permissions), new Origin{origin}, free_origin,
                        G_CONNECT_DEFAULT);
  g_signal_connect_data(view, "permission-request", G_CALLBACK(on_permission_request),
                        new Origin{origin}, free_origin, G_CONNECT_DEFAULT);
  g_signal_connect(view, "show-notification", G_CALLBACK(on_show_notification), window);
}

}  // namespace lanxi::platform
