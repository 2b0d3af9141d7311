#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "db/db.hpp"

namespace lanxi::order {

enum class FieldType {
  Text,          // JSON string; absent or null is stored as ""
  OptionalText,  // JSON string; absent, null or "" is stored as NULL and delivered as null
  Number,        // JSON number or null
  Integer,       // JSON number without fraction, or null
  Flag,          // JSON boolean or 0/1; delivered as 1 or 0; absent counts as 1
};

// Longest text (in characters) any order text field takes: more than a name, an address or a
// note needs, and it keeps every list page small.
inline constexpr std::size_t kMaxTextLength = 500;

// One field a client writes: its JSON key, its column and its name in refusals.
struct FieldSpec {
  std::string_view key;
  std::string_view column;
  std::string_view label;
  FieldType type;
};

// The client-written fields of a record, read from a request body with their types checked.
class RecordValues {
 public:
  // Reads every field of `fields` from `body`; a value of the wrong type gives the refusal text.
  static std::variant<RecordValues, std::string> read(std::span<const FieldSpec> fields,
                                                      const nlohmann::json& body);

  std::optional<double> number(std::string_view key) const;
  // The text, "" when unset.
  std::string text(std::string_view key) const;
  bool flag(std::string_view key) const;
  bool isSet(std::string_view key) const;

  void setText(std::string_view key, std::string value);
  void clear(std::string_view key);

  std::span<const FieldSpec> fields() const { return fields_; }
  // Bound values in field order, for INSERT and UPDATE statements.
  db::Params params() const;

 private:
  std::size_t indexOf(std::string_view key) const;

  std::span<const FieldSpec> fields_;
  std::vector<db::Value> values_;
};

// "a, b, c": the columns of `fields` for a statement.
std::string columnList(std::span<const FieldSpec> fields);
// The places of the columns of `fields` in `row` (the same in every row of its result).
std::vector<std::size_t> fieldPlaces(std::span<const FieldSpec> fields, const db::Row& row);
// Writes the fields of a database row, found at `places`, into the open object `out` under their
// JSON keys.
void writeFields(std::span<const FieldSpec> fields, std::span<const std::size_t> places,
                 const db::Row& row, util::JsonText& out);

}  // namespace lanxi::order
