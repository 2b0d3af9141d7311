// JSON written straight into text, for answers of many values (list pages): building them as a
// tree first and then serialising it cost more than the database did.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lanxi::util {

// Appends values to one text; commas are placed by the writer. Texts are escaped as the JSON
// library does (UTF-8 kept as it is, ill-formed bytes replaced by U+FFFD); numbers that are not
// finite are written as null.
class JsonText {
 public:
  JsonText& begin_object() { return open('{'); }
  JsonText& end_object() { return close('}'); }
  JsonText& begin_array() { return open('['); }
  JsonText& end_array() { return close(']'); }
  JsonText& key(std::string_view name);
  JsonText& value(std::string_view text);
  JsonText& value(std::int64_t number);
  JsonText& value(double number);
  JsonText& null();
  // A value already written as JSON text.
  JsonText& raw(std::string_view json);

  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void separate();
  JsonText& open(char bracket);
  JsonText& close(char bracket);
  void quoted(std::string_view text);

  std::string out_;
  bool comma_ = false;  // a value was written in the open object or array
};

}  // namespace lanxi::util
