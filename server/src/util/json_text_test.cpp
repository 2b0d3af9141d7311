/*
 * Checks JsonText against the JSON library, either by comparing the written text with the
 * library's own dump or by parsing it back. The inputs aim at the writer's separate paths: plain
 * stretches skipped eight bytes at a time, escapes, well-formed and ill-formed UTF-8, nesting with
 * its commas, and numbers at their limits.
 */
#include "util/json_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "util/text.hpp"

namespace lanxi {
namespace {

using nlohmann::json;

// Compact, with non-ASCII text left unescaped and ill-formed bytes replaced instead of throwing,
// which are the choices JsonText makes.
std::string library_dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

TEST(JsonText, TextsAreWrittenAsTheJsonLibraryWritesThem) {
  // The explicit lengths matter where a text holds a NUL: "nul\0inside" is 10 bytes and would
  // otherwise end after 3.
  for (const std::string& text : {
           std::string(""),
           std::string("岚溪眼科 OK镜 ΔAC"),
           std::string("say \"hi\" \\ path/to"),
           std::string("line\nbreak\ttab\rreturn\bback\fform"),
           std::string("\x01\x1f\x7f", 3),
           std::string("nul\0inside", 10),
           std::string("😀 four bytes"),
       }) {
    util::JsonText out;
    out.value(text);
    EXPECT_EQ(out.text(), library_dump(json(text))) << text;
  }
}

// Plain stretches are passed over several bytes at a time: a byte that needs escaping or
// checking is found wherever it stands in such a stretch.
TEST(JsonText, BytesToEscapeAreFoundAtEveryPlace) {
  // Places 0 to 17 cover every position in the first two eight-byte words and the start of a
  // third. The filler is 20 bytes in all, so plain text follows the piece each time.
  for (std::size_t place = 0; place < 18; ++place) {
    for (const std::string& piece :
         {std::string("\""), std::string("\\"), std::string("\n"), std::string("\x1f"),
          std::string("\0", 1), std::string("岚"), std::string("\xFF")}) {
      const std::string text = std::string(place, 'a') + piece + std::string(20 - place, 'b');
      util::JsonText out;
      out.value(text);
      ASSERT_TRUE(util::valid_utf8(out.text())) << place << ' ' << out.text();
      // For the ill-formed byte the expected text is repaired first, so the writer must agree with
      // repair_utf8.
      const std::string expected = piece == "\xFF" ? util::repair_utf8(text) : text;
      EXPECT_EQ(out.text(), library_dump(json(expected))) << place << ' ' << out.text();
    }
  }
}

TEST(JsonText, IllFormedBytesBecomeReplacementCharacters) {
  struct Case {
    std::string text;
    std::string written;  // the text the JSON carries
  };
  // Each bad byte gives one U+FFFD, so a three-byte character cut after two gives two. The first
  // literal is split because a hex escape would take the following b as another digit.
  for (const Case& c : std::vector<Case>{
           {"a\xFF"
            "b",
            "a\xEF\xBF\xBD"
            "b"},
           {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},      // an overlong "/"
           {"岚\xE5\xB2", "岚\xEF\xBF\xBD\xEF\xBF\xBD"},  // cut short at the end
           {"\xE5\xB2\"", "\xEF\xBF\xBD\xEF\xBF\xBD\""},  // cut short before an escape
       }) {
    util::JsonText out;
    out.value(c.text);
    ASSERT_TRUE(util::valid_utf8(out.text())) << out.text();
    EXPECT_EQ(json::parse(out.text()), json(c.written)) << out.text();
  }
}

TEST(JsonText, NestedValuesAndNumbersParseBack) {
  util::JsonText rows;
  rows.begin_array();
  // This is -(2^53 + 1), which a double cannot hold exactly, so a detour through floating point
  // would show.
  rows.begin_object().key("id").value(std::int64_t{-9007199254740993}).end_object();
  rows.begin_object().end_object();
  rows.end_array();

  util::JsonText out;
  out.begin_object();
  // raw() puts in finished JSON as one value; key() has cleared the comma flag, so none is written
  // before it.
  out.key("rows").raw(rows.text());
  out.key("empty").begin_array().end_array();
  out.key("numbers").begin_array();
  for (double d :
       {-0.25, 4.0, 43.5, 1e-7, 1e21, std::numeric_limits<double>::infinity(), std::nan("")}) {
    out.value(d);
  }
  out.end_array();
  out.key("min").value(std::numeric_limits<std::int64_t>::min());
  out.key("none").null();
  out.end_object();

  const json parsed = json::parse(out.text());
  EXPECT_EQ(parsed["rows"], json::parse(R"([{"id":-9007199254740993},{}])"));
  EXPECT_EQ(parsed["empty"], json::array());
  EXPECT_EQ(parsed["numbers"], json::parse("[-0.25, 4.0, 43.5, 1e-7, 1e21, null, null]"));
  // A whole floating-point number keeps its fraction, as the JSON library writes it.
  EXPECT_TRUE(parsed["numbers"][1].is_number_float());
  EXPECT_EQ(parsed["min"].get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
  EXPECT_TRUE(parsed["none"].is_null());
}

}  // namespace
}  // namespace lanxi
