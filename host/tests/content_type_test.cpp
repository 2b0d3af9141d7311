/*
 * Runs a table of names and contents through content_type and compares the answers. The rows pit
 * the two sources of evidence against each other: leading bytes that contradict the extension,
 * names without a usable extension, and text that happens to carry a font's mark.
 */
#include "store/content_type.hpp"

#include <gtest/gtest.h>

#include <string>

namespace lanxi::store {
namespace {

struct Case {
  std::string_view name;
  // Owns its bytes, as some samples are put together at run time and others hold NUL bytes that
  // need an explicit length.
  std::string content;
  std::string_view expected;
};

TEST(ContentType, SignatureFirstThenExtension) {
  const std::string png = "\x89PNG\r\n\x1A\n....";
  // The "LP" mark of an EOT font sits at offset 34, so 34 zero bytes put it in place.
  const std::string eot = std::string(34, '\0') + "LP..";
  const Case cases[] = {
      {"/index.html", "<!doctype html>", "text/html"},
      {"/a.js", "export{}", "text/javascript"},
      {"/a.css", "", "text/css"},
      {"/a.svg", "<svg/>", "image/svg+xml"},
      {"/a.svg", png, "image/svg+xml"},  // svg goes by name whatever its bytes
      {"/a.png", png, "image/png"},
      {"/a.jpg", "\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"/a.png", "\xFF\xD8\xFF\xE0", "image/jpeg"},  // the bytes decide
      {"/favicon.ico", std::string("\0\0\1\0", 4), "image/vnd.microsoft.icon"},
      {"/a.woff", "wOFF....", "application/font-woff"},
      {"/a.woff2", "wOF2....", "application/font-woff"},
      {"/a.ttf", std::string("\0\1\0\0", 4), "application/font-sfnt"},
      {"/a.eot", eot, "application/octet-stream"},
      {"/a.css", std::string(34, 'x') + "LP{}", "text/css"},  // text is never taken for EOT
      {"/noextension", "text", "application/octet-stream"},
      {"/dir.v2/file", "text", "application/octet-stream"},
  };
  for (const auto& [name, content, expected] : cases) {
    EXPECT_EQ(content_type(name, content), expected) << name << " " << content;
  }
}

}  // namespace
}  // namespace lanxi::store
