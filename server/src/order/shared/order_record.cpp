/*
 * Turns a JSON request body into typed database values and database rows back into JSON, both
 * driven by a list of FieldSpec entries. RecordValues::read checks types and text length and
 * stores one value per field at the field's index; the accessors find a value through that index.
 * params() and columnList() follow the same field order, so a statement built from both binds each
 * value to its own column. For output, fieldPlaces finds the columns once per result and
 * writeFields uses those places for each row.
 */
#include "order/shared/order_record.hpp"

#include <cmath>
#include <stdexcept>

#include "order/shared/field_checks.hpp"
#include "util/text.hpp"

namespace lanxi::order {
namespace {

using nlohmann::json;

std::string typeRefusal(const FieldSpec& field) {
  switch (field.type) {
    case FieldType::Text:
    case FieldType::OptionalText:
      return std::string(field.label) + "必须是文本";
    case FieldType::Number:
      return std::string(field.label) + "必须是有效的数值";
    case FieldType::Integer:
      return std::string(field.label) + "必须是整数";
    case FieldType::Flag:
      return std::string(field.label) + "必须是 1 或 0";
  }
  return std::string(field.label);
}

// The stored value of one field, or nothing when the JSON value has the wrong type.
std::optional<db::Value> readValue(const FieldSpec& field, const json* value) {
  const bool missing = value == nullptr || value->is_null();
  switch (field.type) {
    case FieldType::Text:
      // A missing Text becomes an empty string and not NULL, whereas the other types except Flag
      // store NULL when the value is missing.
      if (missing) return db::Value{std::string()};
      if (!value->is_string()) return std::nullopt;
      return db::Value{value->get<std::string>()};
    case FieldType::OptionalText:
      if (missing) return db::Value{};
      if (!value->is_string()) return std::nullopt;
      if (value->get_ref<const std::string&>().empty()) return db::Value{};
      return db::Value{value->get<std::string>()};
    case FieldType::Number:
      if (missing) return db::Value{};
      if (!value->is_number()) return std::nullopt;
      return db::Value{value->get<double>()};
    case FieldType::Integer:
      if (missing) return db::Value{};
      // Accepts any JSON number and tests its value, so 3.0 is read as 3 while 3.5 is refused.
      if (!value->is_number()) return std::nullopt;
      // Beyond 2^53 a double no longer holds every integer; no field needs such values.
      if (!isWhole(value->get<double>()) || std::fabs(value->get<double>()) > 9.0e15) {
        return std::nullopt;
      }
      return db::Value{static_cast<std::int64_t>(value->get<double>())};
    case FieldType::Flag:
      // Only an absent key takes the default of 1. An explicit null matches none of the tests
      // below and is refused, as is 1.0, which JSON holds as a floating-point number.
      if (value == nullptr) return db::Value{std::int64_t{1}};
      if (value->is_boolean()) return db::Value{std::int64_t{value->get<bool>() ? 1 : 0}};
      if (value->is_number_integer() && (value->get<int>() == 0 || value->get<int>() == 1)) {
        return db::Value{std::int64_t{value->get<int>()}};
      }
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

std::variant<RecordValues, std::string> RecordValues::read(std::span<const FieldSpec> fields,
                                                           const json& body) {
  if (!body.is_object()) return std::string("请求内容必须是 JSON 对象");
  RecordValues record;
  // Keeps a view of the caller's field list, not a copy, so the list must outlive the record.
  record.fields_ = fields;
  record.values_.reserve(fields.size());
  for (const FieldSpec& field : fields) {
    const auto found = body.find(field.key);
    auto value = readValue(field, found == body.end() ? nullptr : &*found);
    // The first field that fails ends the reading, so a refusal names one field even when several
    // are wrong.
    if (!value) return typeRefusal(field);
    // Counts characters, not bytes: 500 Chinese characters pass although they take 1500 bytes in
    // UTF-8.
    if (const auto* text = std::get_if<std::string>(&*value);
        text != nullptr && util::utf8_length(*text) > kMaxTextLength) {
      return std::string(field.label) + "不能超过" + std::to_string(kMaxTextLength) + "个字符";
    }
    record.values_.push_back(std::move(*value));
  }
  return record;
}

// An unknown key is a mistake in the calling code, not in the request, hence a logic_error and not
// a refusal text.
std::size_t RecordValues::indexOf(std::string_view key) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].key == key) return i;
  }
  throw std::logic_error("unknown order field: " + std::string(key));
}

std::optional<double> RecordValues::number(std::string_view key) const {
  const db::Value& value = values_[indexOf(key)];
  if (const auto* d = std::get_if<double>(&value)) return *d;
  // Integer fields come back as double without loss, because read refuses integers beyond 9.0e15.
  if (const auto* i = std::get_if<std::int64_t>(&value)) return static_cast<double>(*i);
  return std::nullopt;
}

std::string RecordValues::text(std::string_view key) const {
  const db::Value& value = values_[indexOf(key)];
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  return {};
}

// An unset value counts as false here, although read turns an absent flag into 1.
bool RecordValues::flag(std::string_view key) const {
  const db::Value& value = values_[indexOf(key)];
  const auto* i = std::get_if<std::int64_t>(&value);
  return i != nullptr && *i != 0;
}

// An empty text counts as unset, but the number 0 and a flag of 0 count as set.
bool RecordValues::isSet(std::string_view key) const {
  const db::Value& value = values_[indexOf(key)];
  if (const auto* s = std::get_if<std::string>(&value)) return !s->empty();
  return !std::holds_alternative<std::monostate>(value);
}

// The length limit is applied in read only, so the caller passes text that is ready to store. To
// empty an OptionalText use clear, which stores NULL where this would store an empty string.
void RecordValues::setText(std::string_view key, std::string value) {
  values_[indexOf(key)] = std::move(value);
}

void RecordValues::clear(std::string_view key) {
  const std::size_t i = indexOf(key);
  // Restores what read stores for a missing Text, Number, Integer or OptionalText.
  values_[i] = fields_[i].type == FieldType::Text ? db::Value{std::string()} : db::Value{};
}

db::Params RecordValues::params() const {
  db::Params params;
  params.reserve(values_.size());
  for (const db::Value& value : values_) {
    db::Param param(nullptr);
    param.value = value;
    params.push_back(std::move(param));
  }
  return params;
}

std::string columnList(std::span<const FieldSpec> fields) {
  std::string list;
  for (const FieldSpec& field : fields) {
    if (!list.empty()) list += ", ";
    list += field.column;
  }
  return list;
}

// Looks up the column names once, so that writing a page of rows needs no search by name for each
// field of each row.
std::vector<std::size_t> fieldPlaces(std::span<const FieldSpec> fields, const db::Row& row) {
  std::vector<std::size_t> places;
  places.reserve(fields.size());
  for (const FieldSpec& field : fields) places.push_back(row.index_of(field.column));
  return places;
}

void writeFields(std::span<const FieldSpec> fields, std::span<const std::size_t> places,
                 const db::Row& row, util::JsonText& out) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    const FieldSpec& field = fields[i];
    const db::Value& value = row.at(places[i]);
    out.key(field.key);
    const bool null = std::holds_alternative<std::monostate>(value);
    // A NULL Text or Flag is not delivered as null; it goes on to the conversions below, so the
    // client gets the field's usual JSON type.
    if (null && field.type != FieldType::Text && field.type != FieldType::Flag) {
      out.null();
      continue;
    }
    switch (field.type) {
      case FieldType::Text:
      case FieldType::OptionalText:
        if (const auto* text = std::get_if<std::string>(&value)) {
          out.value(*text);
        } else {
          out.value(db::text_of(value));
        }
        break;
      case FieldType::Number:
        out.value(db::number_of(value));
        break;
      case FieldType::Integer:
        out.value(db::integer_of(value));
        break;
      case FieldType::Flag:
        out.value(std::int64_t{db::integer_of(value) != 0 ? 1 : 0});
        break;
    }
  }
}

}  // namespace lanxi::order
