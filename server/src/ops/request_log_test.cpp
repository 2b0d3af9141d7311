/*
 * Checks how a request id is taken or made and how one request is written as a logfmt line. The id
 * test compares the answer of request_id with the caller's text or with the shape made_here
 * accepts. The line tests go through line_of, which formats at one fixed time, so expected lines
 * can be spelled out as text. Between them they pin down when a value is quoted, how it is escaped
 * and where it is cut.
 */
#include "ops/request_log.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace lanxi::ops {
namespace {

// A made id is recognised by its shape alone: 16 lowercase hex digits. No refused text in the
// table below has that shape, so an id passed through by mistake fails the check.
bool made_here(const std::string& id) {
  return id.size() == 16 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

TEST(RequestId, TakesAPlainIdOfTheCallerAndMakesOneOtherwise) {
  struct Case {
    std::string sent;
    bool kept;
  };
  // The rows of 64 and 65 letters fix the longest id that is kept.
  const Case cases[] = {
      {"abc-123", true},
      {"A.b_c:d-9", true},
      {std::string(64, 'a'), true},
      {std::string(65, 'a'), false},
      {"", false},
      {"a\nb", false},
      {"a\r\nX-Other: 1", false},
      {"a\"b", false},
      {"a b", false},
      {"a=b", false},
      {"\xe4\xb8\x80", false},
  };
  for (const Case& c : cases) {
    const std::string id = request_id(c.sent);
    if (c.kept) {
      EXPECT_EQ(id, c.sent);
    } else {
      EXPECT_TRUE(made_here(id)) << c.sent << " -> " << id;
    }
  }
  EXPECT_NE(request_id(""), request_id(""));
}

// 2027-01-03T04:05:06.789Z
const auto kAt = std::chrono::system_clock::time_point(std::chrono::milliseconds(1798949106789));

std::string line_of(const RequestLine& line) {
  std::string out;
  format_request_line(line, kAt, out);
  return out;
}

TEST(RequestLine, HoldsEveryFieldInLogfmt) {
  RequestLine line{"r-1",
                   "127.0.0.1",
                   "GET",
                   "/api/v1/system/dict/data/getDictData",
                   200,
                   0,
                   std::chrono::nanoseconds(1'234'567),
                   "admin"};
  // 1,234,567 ns is 0.001234567 s; the expected 0.001234 shows that digits past the microsecond
  // are dropped, not rounded.
  EXPECT_EQ(line_of(line),
            "time=2027-01-03T04:05:06.789Z id=r-1 client=127.0.0.1 method=GET "
            "path=/api/v1/system/dict/data/getDictData status=200 code=0 duration=0.001234s "
            "account=admin\n");
  // A missing code and an empty account are both written as a dash, so every key keeps a value.
  line.code.reset();
  line.account = "";
  line.status = 404;
  line.duration = std::chrono::seconds(12);
  EXPECT_EQ(line_of(line),
            "time=2027-01-03T04:05:06.789Z id=r-1 client=127.0.0.1 method=GET "
            "path=/api/v1/system/dict/data/getDictData status=404 code=- duration=12.000000s "
            "account=-\n");
}

TEST(RequestLine, QuotesAndEscapesWhatAClientSent) {
  struct Case {
    std::string path;
    std::string written;
  };
  // The last two rows show that the limit of 256 bytes counts the value before escaping: slash,
  // newline and 254 letters make 256, though the newline is written as two characters. The space
  // after each proves that the value ends there.
  const Case cases[] = {
      {"/x\n\"y", R"(path="/x\n\"y")"},
      {"/a b", R"(path="/a b")"},
      {"/a=b", R"(path="/a=b")"},
      {"/back\\slash", R"(path="/back\\slash")"},
      {"/\x01\x7f", R"(path="/\x01\x7f")"},
      {"/\xff\xfe", R"(path="/\xff\xfe")"},
      {"/\xe8\xae\xa2\xe5\x8d\x95", "path=\"/\xe8\xae\xa2\xe5\x8d\x95\""},
      {"/" + std::string(300, 'a'), "path=/" + std::string(255, 'a') + " "},
      {"/\n" + std::string(300, 'a'), "path=\"/\\n" + std::string(254, 'a') + "\" "},
  };
  for (const Case& c : cases) {
    const std::string line =
        line_of({"id", "127.0.0.1", "GET", c.path, 404, {}, std::chrono::nanoseconds(0), ""});
    EXPECT_NE(line.find(c.written), std::string::npos) << line;
    // A single newline, at the end, means that client text cannot split one entry into two.
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_EQ(line.back(), '\n');
  }
}

TEST(RequestLine, KeepsAWellFormedNameAndCutsItOnACharacterBoundary) {
  const std::string name = "\xe5\xbc\xa0\xe4\xb8\x89";  // two characters of three bytes
  std::string line = line_of({"id", "::1", "PUT", "/p", 200, 1, std::chrono::nanoseconds(0), name});
  EXPECT_NE(line.find("account=\"" + name + "\"\n"), std::string::npos) << line;
  std::string long_name;
  for (int i = 0; i < 100; ++i) long_name += name;  // 600 bytes
  line = line_of({"id", "::1", "PUT", "/p", 200, 1, std::chrono::nanoseconds(0), long_name});
  // 256 bytes hold 85 characters of three bytes.
  std::string kept;
  // 42 pairs and one more character make 85 characters or 255 bytes; an 86th would end at byte
  // 258.
  for (int i = 0; i < 42; ++i) kept += name;
  kept += "\xe5\xbc\xa0";
  EXPECT_NE(line.find("account=\"" + kept + "\"\n"), std::string::npos) << line;
}

}  // namespace
}  // namespace lanxi::ops
