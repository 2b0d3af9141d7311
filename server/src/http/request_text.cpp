/*
 * Screens the text a request brings in and prepares the copies of it that go to the operation log.
 * The checks return a refusal text, or nullopt when the input passes: parse_body measures the
 * nesting first, then parses, then walks the parsed value, while the query and form checks apply
 * the same text test to names and values. The logging half refuses nothing: it masks values by the
 * name of their key and, where it reads the query or a form, repairs bad UTF-8. No state is kept
 * between calls.
 */
#include "http/request_text.hpp"

#include <algorithm>
#include <cctype>
#include <utility>
#include <vector>

#include "util/text.hpp"

namespace lanxi::http {

namespace {

using nlohmann::json;

// Matches without regard to case, on a lowercased copy. "code" counts only at the end of a key:
// "verifyCode" is secret, "codeType" is not.
bool secret_key(std::string key) {
  std::transform(key.begin(), key.end(), key.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return key.find("password") != std::string::npos || key.find("token") != std::string::npos ||
         key.ends_with("code") || key == "verifykey" || key == "secret";
}

// Whether the arrays and objects of a JSON text nest deeper than `limit`. Counts brackets
// outside strings; for text that is not JSON the answer does not matter, the parser refuses it.
bool nests_deeper(std::string_view text, int limit) {
  int depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        // Skips the escaped character, so that the quote in \" does not end the string.
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      // A depth equal to the limit still passes: with limit 2, "[[1]]" is accepted and "[[[" stops
      // at its third bracket.
      if (++depth > limit) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

bool acceptable_text(std::string_view text) {
  return text.find('\0') == std::string_view::npos && util::valid_utf8(text);
}

// Names the field in the refusal, its own bad characters replaced.
std::string bad_text(std::string_view field) {
  std::string shown;
  // A NUL is well-formed UTF-8, so it needs its own replacement by U+FFFD, written here as its
  // three bytes.
  for (char c : util::repair_utf8(field))
    shown += c == '\0' ? std::string("\xEF\xBF\xBD") : std::string(1, c);
  return "参数错误：" + shown + "包含无效字符";
}

// The first text in `body` (key or value, at any depth) that is not acceptable, named by the
// top-level key it sits under. Walks with an explicit stack: the depth is bounded already,
// but no walk over client JSON should rely on that.
std::optional<std::string> check_texts(const json& body) {
  std::vector<std::pair<const json*, std::string_view>> pending{{&body, "请求数据"}};
  while (!pending.empty()) {
    auto [node, field] = pending.back();
    pending.pop_back();
    if (node->is_string()) {
      if (!acceptable_text(node->get_ref<const std::string&>())) return bad_text(field);
    } else if (node->is_object()) {
      // Only the root's keys name a field; deeper nodes inherit it. A bad text in
      // {"items":[{"name":"..."}]} is reported under "items". The views point at keys held by
      // `body`, which must not change during the walk.
      const bool top = node == &body;
      for (const auto& [key, value] : node->items()) {
        if (!acceptable_text(key)) return bad_text(top ? std::string_view(key) : field);
        pending.emplace_back(&value, top ? std::string_view(key) : field);
      }
    } else if (node->is_array()) {
      for (const json& value : *node) pending.emplace_back(&value, field);
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> parse_body(std::string_view text, json& out) {
  if (nests_deeper(text, kMaxJsonDepth)) return std::string("请求数据嵌套层级过深");
  // The last argument turns exceptions off, so a syntax error comes back as a discarded value.
  out = json::parse(text, nullptr, false);
  if (out.is_discarded()) {
    out = nullptr;
    return std::string("请求数据格式错误");
  }
  if (auto refusal = check_texts(out)) {
    // A refused body is reset to null, which logged_params takes as "no JSON body" and logs the
    // query instead.
    out = nullptr;
    return refusal;
  }
  return std::nullopt;
}

std::optional<std::string> check_query(const Params& params) {
  for (const auto& [key, value] : params) {
    if (!acceptable_text(key) || !acceptable_text(value)) return bad_text(key);
  }
  return std::nullopt;
}

std::optional<std::string> check_form_fields(const FormParts& files) {
  for (const auto& [name, part] : files) {
    // A part with a filename may hold binary data, so its content is exempt; without one, the
    // content is a text like any other.
    if (!acceptable_text(name) || !acceptable_text(part.filename) ||
        (part.filename.empty() && !acceptable_text(part.content))) {
      return bad_text(name);
    }
  }
  return std::nullopt;
}

json mask_secrets(json value) {
  std::vector<json*> pending{&value};
  while (!pending.empty()) {
    json* node = pending.back();
    pending.pop_back();
    if (node->is_object()) {
      for (auto& [key, item] : node->items()) {
        // A null secret stays null, so the log still shows that no value was given. An object or
        // array under a secret key is replaced whole.
        if (secret_key(key) && !item.is_null()) {
          item = "******";
        } else {
          pending.push_back(&item);
        }
      }
    } else if (node->is_array()) {
      for (json& item : *node) pending.push_back(&item);
    }
  }
  return value;
}

json logged_params(const Request& req, const json& body) {
  json out = json::object();
  if (req.is_multipart_form_data()) {
    for (const auto& [name, part] : req.files) {
      out[util::repair_utf8(name)] = part.filename.empty()
                                         ? util::repair_utf8(part.content)
                                         : util::repair_utf8(part.filename) + " (" +
                                               std::to_string(part.content.size()) + " bytes)";
    }
    return mask_secrets(std::move(out));
  }
  if (!body.is_null()) return mask_secrets(body);
  for (const auto& [k, v] : req.params) {
    const std::string key = util::repair_utf8(k);
    const std::string value = util::repair_utf8(v);
    if (out.contains(key)) {
      // A repeated key turns into an array on its second value: a=1&a=2&a=3 is logged as
      // ["1","2","3"].
      if (!out[key].is_array()) out[key] = json::array({out[key]});
      out[key].push_back(value);
    } else {
      out[key] = value;
    }
  }
  return mask_secrets(std::move(out));
}

std::string logged_url(const Request& req) {
  std::string url = req.path;
  char separator = '?';
  for (const auto& [k, v] : req.params) {
    url += separator;
    url += k + "=" + (secret_key(k) ? std::string("******") : v);
    separator = '&';
  }
  return util::repair_utf8(url);
}

}  // namespace lanxi::http
