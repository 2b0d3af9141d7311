/*
 * Answers the page's custom-scheme requests from the asset table: the URI is cut down to a path,
 * the path is resolved, and the body goes back as a stream with its type headers. The body is not
 * copied on the way. Its ownership passes from the response to a GBytes and on to the stream, and
 * free_body deletes it when the last reference goes.
 */
#include "platform/scheme_handler.hpp"

#include <libsoup/soup.h>

#include <memory>
#include <string>

#include "platform/gobject_ptr.hpp"
#include "store/resolver.hpp"

namespace lanxi::platform {

namespace {

// Hands the buffer back to the owner type it was released from.
void free_body(gpointer body) { std::unique_ptr<std::uint8_t[]>(static_cast<std::uint8_t*>(body)); }

void answer(WebKitURISchemeRequest* request, gpointer table) {
  const std::string_view path = store::path_of_uri(webkit_uri_scheme_request_get_uri(request));
  store::Response response = store::resolve(*static_cast<const store::Table*>(table), path);
  // A missing asset ends as a load error, so the page sees a failed request and not a 404
  // response.
  if (response.status != 200) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no such asset");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const gsize size = response.body.size;
  GBytes* bytes =
      g_bytes_new_with_free_func(response.body.data.release(), size, free_body, nullptr);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  // The stream keeps its own reference, so the buffer lives as long as the stream does.
  g_bytes_unref(bytes);

  const std::string type(response.content_type);
  GObjectPtr<WebKitURISchemeResponse> reply(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(reply.get(), 200, nullptr);
  webkit_uri_scheme_response_set_content_type(reply.get(), type.c_str());
  // Scripts see the type only through the header (fetch().headers), so set it too.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", type.c_str());
  soup_message_headers_replace(headers, store::kTypeOptionsHeader, store::kTypeOptions);
  webkit_uri_scheme_response_set_http_headers(reply.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

}  // namespace

void register_asset_scheme(WebKitWebContext* context, const app::AppContext& app) {
  const std::string scheme(app::kScheme);
  // No destroy callback is given: the table stays the caller's and has to outlive the context. The
  // const_cast just fits the gpointer parameter; answer reads the table as const again.
  webkit_web_context_register_uri_scheme(context, scheme.c_str(), answer,
                                         const_cast<store::Table*>(app.assets), nullptr);
}

}  // namespace lanxi::platform
