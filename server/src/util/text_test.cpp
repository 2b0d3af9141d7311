/*
 * Runs the UTF-8 helpers over small tables of inputs, checking character counts, clipping to a
 * byte budget, validity and repair.
 */
#include "util/text.hpp"

#include <gtest/gtest.h>

namespace lanxi {
namespace {

TEST(Utf8Text, LengthCountsCharactersAndCutsKeepWholeOnes) {
  EXPECT_EQ(util::utf8_length("abc"), 3u);
  EXPECT_EQ(util::utf8_length("岚溪眼科"), 4u);
  struct Case {
    std::string text;
    std::size_t max_bytes;
    std::string clipped;
  };
  // Each of these Chinese characters takes three bytes, so a budget of 11 leaves room for three
  // whole ones, 9 bytes.
  for (const Case& c : std::vector<Case>{
           {"岚溪眼科", 12, "岚溪眼科"},
           {"岚溪眼科", 11, "岚溪眼"},  // the cut falls inside 科: it goes whole
           {"a岚", 2, "a"},
           {"岚", 0, ""},
       }) {
    EXPECT_EQ(util::clip_utf8(c.text, c.max_bytes), c.clipped) << c.text << " " << c.max_bytes;
  }
  struct Repair {
    std::string text;
    bool valid;
    std::string repaired;
  };
  // Repair goes byte by byte: a character cut to two bytes becomes two U+FFFD. The "b" is a
  // separate literal because \xFF would otherwise take it in as another hex digit.
  for (const Repair& r : std::vector<Repair>{
           {"岚溪", true, "岚溪"},
           {"a\xFF"
            "b",
            false,
            "a\xEF\xBF\xBD"
            "b"},
           {"\xC0\xAF", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // an overlong "/"
           {"\xED\xA0\x80", false, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
           {"\xE5\xB2", false, "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // cut short
       }) {
    EXPECT_EQ(util::valid_utf8(r.text), r.valid);
    EXPECT_EQ(util::repair_utf8(r.text), r.repaired);
  }
}

}  // namespace
}  // namespace lanxi
