/*
 * Turns the loosely typed values of a request, JSON body fields and query texts, into strings,
 * 64-bit integers, id lists and a page window, or ends the operation by throwing a Refusal. Body
 * readers go through field(), which makes an absent key, a null and a body that is not an object
 * look the same; query readers take their texts from the request's params. Both sides share
 * parse_int() and the two throwing helpers, so a bad value gets the same message wherever it
 * arrived. Reading changes nothing in the Context, so handlers may read fields in any order.
 */
#include "http/context.hpp"

#include <charconv>

#include "util/text.hpp"

namespace lanxi::http {

namespace {

std::string trim(std::string_view s) {
  auto b = s.find_first_not_of(" \t\r\n");
  // All-blank text ends here: with b at npos the substr below would throw.
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

std::optional<std::int64_t> parse_int(std::string_view text) {
  std::string t = trim(text);
  std::int64_t v = 0;
  auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // from_chars stops at the first character that is no digit, so "12a" leaves p on the 'a' and is
  // refused; a value beyond 64 bits sets ec. A leading '+' is refused too.
  if (t.empty() || ec != std::errc() || p != t.data() + t.size()) return std::nullopt;
  return v;
}

[[noreturn]] void missing(std::string_view key) {
  throw Refusal("参数错误：缺少" + std::string(key));
}

[[noreturn]] void malformed(std::string_view key) {
  throw Refusal("参数错误：" + std::string(key) + "格式不正确");
}

// The pointer leads into `body` itself and is good only as long as that lives.
const nlohmann::json* field(const nlohmann::json& body, std::string_view key) {
  if (!body.is_object()) return nullptr;
  auto it = body.find(key);
  if (it == body.end() || it->is_null()) return nullptr;
  return &*it;
}

}  // namespace

// 3, 3.0 and " 3 " all give 3; 3.5 does not survive the round trip through an integer and gives
// none, as do true, arrays and objects.
std::optional<std::int64_t> as_integer(const nlohmann::json& value) {
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    double d = value.get<double>();
    if (d == static_cast<double>(static_cast<std::int64_t>(d))) return static_cast<std::int64_t>(d);
    return std::nullopt;
  }
  if (value.is_string()) return parse_int(value.get_ref<const std::string&>());
  return std::nullopt;
}

const auth::Principal& Context::user() const {
  if (!principal_) throw Refusal("登录状态已过期，请重新登录", kUnauthenticated);
  return *principal_;
}

void Context::require(std::string_view name) const {
  // user() throws first when nobody is signed in, so that case gets kUnauthenticated and not
  // kForbidden.
  if (!user().may(name)) throw Refusal("没有权限执行此操作", kForbidden);
}

std::string Context::text(std::string_view key) const {
  // The length limit is applied before trimming, so surrounding blanks count towards it.
  std::string v = trim(text_or(key));
  if (v.empty()) missing(key);
  return v;
}

std::string Context::text_or(std::string_view key, std::string fallback) const {
  const nlohmann::json* v = field(body, key);
  if (!v) return fallback;
  if (v->is_string()) {
    const auto& text = v->get_ref<const std::string&>();
    if (util::utf8_length(text) > kMaxFieldLength) {
      throw Refusal("参数错误：" + std::string(key) + "不能超过" + std::to_string(kMaxFieldLength) +
                    "个字符");
    }
    return text;
  }
  // A whole number is taken as its digits, 12 as "12"; 1.5, true, arrays and objects are
  // malformed.
  if (v->is_number_integer()) return std::to_string(v->get<std::int64_t>());
  malformed(key);
}

std::int64_t Context::integer(std::string_view key) const {
  const nlohmann::json* v = field(body, key);
  // Blank text is caught before as_integer, which would have it reported as malformed instead of
  // missing.
  if (!v || (v->is_string() && trim(v->get_ref<const std::string&>()).empty())) missing(key);
  auto n = as_integer(*v);
  if (!n) malformed(key);
  return *n;
}

std::int64_t Context::integer_or(std::string_view key, std::int64_t fallback) const {
  const nlohmann::json* v = field(body, key);
  // Only an absent, null or blank value falls back; "abc" is still refused.
  if (!v || (v->is_string() && trim(v->get_ref<const std::string&>()).empty())) return fallback;
  auto n = as_integer(*v);
  if (!n) malformed(key);
  return *n;
}

std::vector<std::int64_t> Context::ids(std::string_view key) const {
  const nlohmann::json* v = field(body, key);
  if (!v) missing(key);
  std::vector<std::int64_t> out;
  if (v->is_array()) {
    for (const auto& item : *v) {
      auto n = as_integer(item);
      if (!n) malformed(key);
      out.push_back(*n);
    }
  } else if (auto n = as_integer(*v)) {
    out.push_back(*n);  // a single key where an array is expected
  } else {
    malformed(key);
  }
  if (out.empty()) missing(key);
  return out;
}

std::string Context::query(std::string_view key) const {
  auto it = request.params.find(std::string(key));
  return it == request.params.end() ? std::string() : it->second;
}

bool Context::has_query(std::string_view key) const {
  return request.params.count(std::string(key)) > 0;
}

std::vector<std::string> Context::query_list(std::string_view key) const {
  std::vector<std::string> out;
  // Values under key[] come before those under the plain key, whatever their order in the URL.
  for (const std::string& name : {std::string(key) + "[]", std::string(key)}) {
    auto [b, e] = request.params.equal_range(name);
    for (auto it = b; it != e; ++it) out.push_back(it->second);
  }
  return out;
}

std::int64_t Context::query_int(std::string_view key) const {
  auto v = query_int_opt(key);
  if (!v) missing(key);
  return *v;
}

std::optional<std::int64_t> Context::query_int_opt(std::string_view key) const {
  std::string raw = trim(query(key));
  if (raw.empty()) return std::nullopt;
  auto v = parse_int(raw);
  if (!v) malformed(key);
  return v;
}

std::vector<std::int64_t> Context::query_ids(std::string_view key) const {
  std::vector<std::int64_t> out;
  for (const std::string& item : query_list(key)) {
    auto v = parse_int(item);
    // A blank item is malformed here, while query_int_opt takes a blank value as absent.
    if (!v) malformed(key);
    out.push_back(*v);
  }
  if (out.empty()) missing(key);
  return out;
}

// Numbers below 1 leave the defaults, 1 and 10. With both caps the offset is at most 999,999 *
// 1000, far from overflowing.
Paging Context::paging() const {
  Paging p;
  auto num = query_int_opt("pageNum");
  auto size = query_int_opt("pageSize");
  if (num && *num >= 1) p.num = std::min<std::int64_t>(*num, 1'000'000);
  if (size && *size >= 1) p.size = std::min(*size, kMaxPageSize);
  return p;
}

}  // namespace lanxi::http
