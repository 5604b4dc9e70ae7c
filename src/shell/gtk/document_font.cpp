// The printed documents' font. A PDF of this WebKit embeds every font file it
// uses whole, so a document window draws its text in a font made for printing
// (fonts/print: Latin, Arabic and common signs, a quarter of a system font's
// size) instead of the system's. The font travels inside the program and
// reaches the page as a user style sheet; the page itself is not changed.
#include <string>

#include "shell/gtk/gtk_shell.hpp"

extern "C" void depotone_print_fonts_register_resource(void);

namespace depot::shell::gtk {

namespace {

constexpr const char* kFontFamily = "Korvel Print Sans";

struct Face {
  const char* resource;
  int weight;
};

constexpr Face kFaces[] = {
    {"/org/korvel/depotone/fonts/KorvelPrintSans-Regular.ttf", 400},
    {"/org/korvel/depotone/fonts/KorvelPrintSans-Bold.ttf", 700},
};

std::string font_face_rule(const Face& face) {
  GBytes* bytes = g_resources_lookup_data(face.resource, G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
  if (bytes == nullptr) return {};
  gsize size = 0;
  const auto* data = static_cast<const guchar*>(g_bytes_get_data(bytes, &size));
  gchar* encoded = g_base64_encode(data, size);
  std::string rule = std::string("@font-face{font-family:\"") + kFontFamily +
                     "\";font-style:normal;font-weight:" + std::to_string(face.weight) +
                     ";src:url(data:font/ttf;base64," + encoded + ")format(\"truetype\")}";
  g_free(encoded);
  g_bytes_unref(bytes);
  return rule;
}

// The PDF output writes a face again for each ink its text is drawn in, told
// apart by eight steps of each colour channel: the page footer's grey
// (#52616f) would carry a second copy of the regular face, a third of a
// one-page PDF. It is drawn instead in an ink within the body text's steps
// (#18232f), 74 % opaque, which gives that grey on the white page.
constexpr const char* kFooterInk = "rgba(21,41,60,.74)";

// Every element, whatever the page's own rules say; characters the font
// lacks fall back to the system's sans-serif.
std::string print_font_css() {
  depotone_print_fonts_register_resource();
  std::string css;
  for (const Face& face : kFaces) css += font_face_rule(face);
  css += std::string("*{font-family:\"") + kFontFamily + "\",sans-serif!important}";
  css += std::string("footer{color:") + kFooterInk + "!important}";
  return css;
}

}  // namespace

void add_print_font(WebKitUserContentManager* manager) {
  static const std::string css = print_font_css();
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(
      css.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(manager, sheet);
  webkit_user_style_sheet_unref(sheet);
}

}  // namespace depot::shell::gtk
