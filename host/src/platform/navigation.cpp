#include "platform/navigation.hpp"

namespace lanxi::platform {

namespace {

void open_in_browser(GtkWindow* parent, const gchar* uri) {
  GError* error = nullptr;
  if (!gtk_show_uri_on_window(parent, uri, GDK_CURRENT_TIME, &error)) {
    g_warning("could not open %s: %s", uri, error->message);
    g_error_free(error);
  }
}

const gchar* request_uri(WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  return request ? webkit_uri_request_get_uri(request) : nullptr;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                          WebKitPolicyDecisionType type, gpointer parent) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    const gchar* uri =
        request_uri(webkit_navigation_policy_decision_get_navigation_action(navigation));
    if (uri && is_local_file(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    const gchar* uri =
        request_uri(webkit_navigation_policy_decision_get_navigation_action(navigation));
    webkit_policy_decision_ignore(decision);
    if (uri && opens_externally(uri)) open_in_browser(GTK_WINDOW(parent), uri);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    // Only here does the engine say whether the load is the top-level document; sub-frames
    // (pages the menu shows in an iframe) keep loading inside the view.
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    WebKitURIRequest* request = webkit_response_policy_decision_get_request(response);
    const gchar* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    if (uri && opens_externally(uri) &&
        webkit_response_policy_decision_is_main_frame_main_resource(response)) {
      webkit_policy_decision_ignore(decision);
      open_in_browser(GTK_WINDOW(parent), uri);
      return TRUE;
    }
  }
  return FALSE;
}

// The engine asks for a new view only when decide-policy let a new window through; the
// single-window program never creates one.
GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction* action, gpointer parent) {
  const gchar* uri = request_uri(action);
  if (uri && opens_externally(uri)) open_in_browser(GTK_WINDOW(parent), uri);
  return nullptr;
}

}  // namespace

void route_external_navigation(WebKitWebView* view, GtkWindow* parent) {
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), parent);
  g_signal_connect(view, "create", G_CALLBACK(on_create), parent);
}

}  // namespace lanxi::platform
