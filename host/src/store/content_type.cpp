/*
 * Picks a content type from the leading bytes first and from the file extension second.
 * content_type walks the signatures, then tries the embedded OpenType test, then falls back to the
 * extension table, with application/octet-stream as the last resort. The returned views refer to
 * string literals, so they stay valid for the whole run.
 */
#include "store/content_type.hpp"

#include <array>
#include <utility>

namespace lanxi::store {

namespace {

constexpr std::string_view kOctetStream = "application/octet-stream";

struct Signature {
  std::size_t offset;
  // A magic containing NUL bytes needs an explicit length. Built from the literal alone, one that
  // starts with NUL would be empty and match all content.
  std::string_view magic;
  std::string_view type;
};

// Checked in order; the first match wins.
constexpr std::array kSignatures{
    Signature{0, "\x89PNG\r\n\x1A\n", "image/png"},
    Signature{0, "\xFF\xD8\xFF", "image/jpeg"},
    Signature{0, "GIF87a", "image/gif"},
    Signature{0, "GIF89a", "image/gif"},
    Signature{0, std::string_view("\x00\x00\x01\x00", 4), "image/vnd.microsoft.icon"},
    Signature{0, "wOFF", "application/font-woff"},
    Signature{0, "wOF2", "application/font-woff"},
    Signature{0, std::string_view("\x00\x01\x00\x00", 4), "application/font-sfnt"},
    Signature{0, "OTTO", "application/font-sfnt"},
};

// Embedded OpenType keeps its magic "LP" at offset 34, after binary size and version fields;
// requiring a NUL before it keeps text that happens to hold "LP" there from matching.
bool is_embedded_opentype(std::string_view content) {
  // The size test must come first: 36 is offset 34 plus the two magic bytes, and substr(34, 2)
  // throws on content shorter than 34 bytes.
  return content.size() >= 36 && content.substr(34, 2) == "LP" &&
         content.substr(0, 34).find('\0') != std::string_view::npos;
}

constexpr std::array<std::pair<std::string_view, std::string_view>, 18> kByExtension{{
    {"html", "text/html"},
    {"htm", "text/html"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"css", "text/css"},
    {"svg", "image/svg+xml"},
    {"ico", "image/vnd.microsoft.icon"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"woff", "application/font-woff"},
    {"woff2", "application/font-woff"},
    {"ttf", "application/font-sfnt"},
    {"eot", kOctetStream},
    {"json", "application/json"},
    {"txt", "text/plain"},
    {"wasm", "application/wasm"},
}};

std::string_view extension_of(std::string_view name) {
  const auto slash = name.rfind('/');
  const auto dot = name.rfind('.');
  // A dot before the last slash belongs to a folder: "v1.2/readme" has no extension, while
  // "v1.2/app.js" gives "js".
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return name.substr(dot + 1);
}

std::string_view by_extension(std::string_view extension) {
  for (const auto& [known, type] : kByExtension) {
    // The comparison is case-sensitive, so "PNG" gets the fallback, as does an empty extension.
    if (known == extension) return type;
  }
  return kOctetStream;
}

}  // namespace

std::string_view content_type(std::string_view name, std::string_view content) {
  const std::string_view extension = extension_of(name);
  if (extension != "svg") {
    for (const Signature& signature : kSignatures) {
      // The size test keeps substr within the content. A match outranks the name: PNG bytes under
      // "logo.jpg" give image/png.
      if (content.size() >= signature.offset + signature.magic.size() &&
          content.substr(signature.offset, signature.magic.size()) == signature.magic) {
        return signature.type;
      }
    }
    if (is_embedded_opentype(content)) return kOctetStream;
  }
  // Reached by text formats, which have no signature above, and by binary names whose bytes
  // matched nothing: such an "x.png" is still image/png.
  return by_extension(extension);
}

}  // namespace lanxi::store
