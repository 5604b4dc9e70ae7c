/*
 * Serves the interface files to WebKit through the application's URI scheme. The handler
 * registered on the web context looks the request path up in the shell's files. It answers with
 * the body, the content type and the content-security policy, or with a not-found error.
 */
#include <libsoup/soup.h>

#include "shell/gtk/gtk_shell.hpp"

namespace depot::shell::gtk {

namespace {

void serve(WebKitURISchemeRequest* request, gpointer data) {
  auto& shell = *static_cast<GtkShell*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  const std::string origin_prefix = std::string(kOrigin) + "/";
  const ServedFile* file = nullptr;
  // A URI outside the application origin is never looked up and gets the not-found error.
  if (uri != nullptr && std::string_view(uri).starts_with(origin_prefix)) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    // A request with no path is treated as the root, which is the start page.
    file = shell.app.files->find(path != nullptr ? path : "/");
  }
  if (file == nullptr) {
    GError* error = g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found: %s", uri != nullptr ? uri : "");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  // The files live as long as the shell: no copy.
  GBytes* bytes = g_bytes_new_static(file->body.data(), file->body.size());
  // The stream holds a reference of its own to the bytes, so the unref at the end drops only this
  // function's reference.
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(file->body.size()));
  webkit_uri_scheme_response_set_content_type(response, file->mime_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", file->mime_type.c_str());
  soup_message_headers_append(headers, "Content-Security-Policy", shell.app.content_security_policy.c_str());
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  // After finishing the request, the function releases its own references to the response, the
  // stream and the bytes.
  g_object_unref(response);
  g_object_unref(stream);
  g_bytes_unref(bytes);
}

}  // namespace

void register_app_scheme(GtkShell& shell, WebKitWebContext* context) {
  // The shell is passed as user data without a destroy callback, so it must outlive every request
  // the context serves through this scheme.
  webkit_web_context_register_uri_scheme(context, kScheme, serve, &shell, nullptr);
}

}  // namespace depot::shell::gtk
