/*
 * Tests the three text steps that lead from a request URI to a store key: cutting out the path,
 * decoding its escapes and repairing its UTF-8. Each test runs a table of inputs through one
 * function.
 */
#include "store/path_decode.hpp"

#include <gtest/gtest.h>

#include "store/resolver.hpp"

namespace lanxi::store {
namespace {

struct Case {
  std::string_view input;
  std::string_view expected;
};

TEST(PercentDecode, DecodesValidEscapesAndKeepsInvalidOnes) {
  // In "/%%41" the first "%" is followed by "%4" and stays, then "%41" decodes to "A". The "/%00"
  // row gives its length, as a plain literal would end at the NUL.
  const Case cases[] = {
      {"/a%40b", "/a@b"}, {"/%e5%b2%9a", "/岚"},
      {"/%2F", "//"},     {"/100%", "/100%"},
      {"/%4", "/%4"},     {"/%zz", "/%zz"},
      {"/%%41", "/%A"},   {"/%00", std::string_view("/\0", 2)},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(percent_decode(input), expected) << input;
  }
}

TEST(RepairUtf8, ReplacesEachMaximalIllFormedSubpart) {
  // Some literals are split because a hex escape takes in all hex digits that follow, and "b" is
  // one. E5 B2 begins a valid sequence and gives one replacement; C0 can begin none, so C0 and AF
  // give one each.
  const Case cases[] = {
      {"plain", "plain"},
      {"岚溪", "岚溪"},
      {"a\xFF"
       "b",
       "a\uFFFDb"},
      {"\xE5\xB2", "\uFFFD"},  // truncated three-byte sequence: one replacement
      {"\xE5\xB2"
       "x",
       "\uFFFDx"},
      {"\xC0\xAF", "\uFFFD\uFFFD"},                      // overlong encoding
      {"\xED\xA0\x80", "\uFFFD\uFFFD\uFFFD"},            // surrogate
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
  };
  for (const auto& [input, expected] : cases) {
    // The input may not be valid UTF-8, so it is printed in escaped form.
    EXPECT_EQ(repair_utf8(input), expected) << ::testing::PrintToString(input);
  }
}

TEST(PathOfUri, TakesThePathWithoutQueryOrFragment) {
  const Case cases[] = {
      {"lanxi://localhost/index.html", "/index.html"},
      {"lanxi://localhost/assets/js/a.js?t=123", "/assets/js/a.js"},
      {"lanxi://localhost/fonts/a.woff#iefix", "/fonts/a.woff"},
      {"lanxi://localhost", ""},
      {"lanxi://localhost?x=1", ""},
      {"/system/user?x=%2F", "/system/user"},
  };
  for (const auto& [input, expected] : cases) {
    EXPECT_EQ(path_of_uri(input), expected) << input;
  }
}

}  // namespace
}  // namespace lanxi::store
