/*
 * Turns the raw text of a request into decoded values: header lookups, the path and query of a
 * target, and the parts of a multipart form. The parsers cut on separators first and decode
 * afterwards, so an escaped separator stays data. Header names and parameter names share one
 * case-folding helper. The multipart reader reports bad framing through its result rather than by
 * throwing.
 */
#include "http/request.hpp"

#include <algorithm>
#include <cctype>

namespace lanxi::http {

namespace {

// tolower is undefined for negative values, which a plain char above 127 can be, hence the
// unsigned cast.
char lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool same_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [](char x, char y) { return lower(x) == lower(y); });
}

std::string_view trim(std::string_view s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The value of `key` among the `;`-separated parameters of a header value (`name="file"`,
// `boundary=abc`), unquoted; nullopt when absent.
std::optional<std::string> header_parameter(std::string_view value, std::string_view key) {
  // Starts at the first ';', so the leading value, such as form-data, is never taken for a
  // parameter.
  std::size_t at = value.find(';');
  while (at != std::string_view::npos && at < value.size()) {
    ++at;  // past the ';'
    const std::size_t eq = value.find('=', at);
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view name = trim(value.substr(at, eq - at));
    at = value.find_first_not_of(" \t", eq + 1);
    std::string found;
    if (at != std::string_view::npos && value[at] == '"') {
      // Inside quotes a ';' is ordinary text and a backslash keeps the next character: "a;b" gives
      // a;b.
      for (++at; at < value.size() && value[at] != '"'; ++at) {
        if (value[at] == '\\' && at + 1 < value.size()) ++at;
        found += value[at];
      }
      // Moves on from the closing quote to the next ';', ignoring anything between them.
      at = value.find(';', at);
    } else if (at != std::string_view::npos) {
      const std::size_t end = value.find(';', at);
      // When no ';' follows, `end` is npos and substr stops at the end of the value.
      found = std::string(trim(value.substr(at, end - at)));
      at = end;
    }
    if (same_text(name, key)) return found;
  }
  return std::nullopt;
}

// Decodes %XX escapes (and '+' as a space when `plus_is_space`); a broken escape stays as sent.
std::string percent_decode(std::string_view text, bool plus_is_space) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Both digits must exist: "%41" gives 4 * 16 + 1 = 65, 'A', while a trailing "%4" is copied as
    // it stands.
    if (c == '%' && i + 2 < text.size()) {
      const int high = hex_value(text[i + 1]);
      const int low = hex_value(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += plus_is_space && c == '+' ? ' ' : c;
  }
  return out;
}

}  // namespace

// Must fold case exactly as a lookup expects, since it decides both the order and the equality of
// keys in Headers.
bool CaseInsensitiveLess::operator()(std::string_view a, std::string_view b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return lower(x) < lower(y); });
}

// A missing header and an empty one both give an empty string.
std::string Request::get_header_value(std::string_view name) const {
  const auto found = headers.find(name);
  return found == headers.end() ? std::string() : found->second;
}

bool Request::is_multipart_form_data() const {
  const std::string type = get_header_value("Content-Type");
  // 19 is the length of "multipart/form-data"; comparing just that prefix lets parameters such as
  // the boundary follow.
  return type.size() >= 19 &&
         same_text(std::string_view(type).substr(0, 19), "multipart/form-data");
}

bool Request::has_file(const std::string& name) const { return files.contains(name); }

// Returns a copy, content included, so a large file is duplicated on each call.
FormPart Request::get_file_value(const std::string& name) const {
  const auto found = files.find(name);
  return found == files.end() ? FormPart{} : found->second;
}

void parse_target(std::string_view target, std::string& path, Params& params) {
  const std::size_t question = target.find('?');
  // The cut at '?' comes before decoding, so "%3F" stays part of the path. A '+' is kept here,
  // unlike in the query.
  path = percent_decode(target.substr(0, question), false);
  if (question == std::string_view::npos) return;
  std::string_view query = target.substr(question + 1);
  while (!query.empty()) {
    const std::size_t amp = query.find('&');
    const std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    const std::size_t eq = pair.find('=');
    // "a=1&b&&c=x+y" gives a="1", b="" and c="x y"; the empty pair is skipped. A repeated name
    // keeps all its values, as Params is a multimap.
    params.emplace(
        percent_decode(pair.substr(0, eq), true),
        eq == std::string_view::npos ? std::string() : percent_decode(pair.substr(eq + 1), true));
  }
}

// Walks the body delimiter by delimiter, with `at` just past the latest one at the top of each
// round. Parts read before a failure stay in `parts`, so its content is complete only when the
// result is.
FormRead parse_multipart(std::string_view content_type, std::string_view body, FormParts& parts) {
  const std::optional<std::string> boundary = header_parameter(content_type, "boundary");
  if (!boundary || boundary->empty() || boundary->size() > 200) return FormRead::malformed;
  const std::string dash = "--" + *boundary;
  const std::string delimiter = "\r\n" + dash;
  // The first delimiter may open the body or follow a preamble.
  std::size_t at = body.starts_with(dash) ? 0 : body.find(delimiter);
  if (at == std::string_view::npos) return FormRead::malformed;
  at += body.starts_with(dash) ? dash.size() : delimiter.size();
  for (;;) {
    // Whatever follows the closing delimiter is ignored.
    if (body.substr(at).starts_with("--")) return FormRead::complete;  // the closing delimiter
    // The rest of the delimiter line (transport padding), then the part's headers up to an
    // empty line.
    const std::size_t line_end = body.find("\r\n", at);
    if (line_end == std::string_view::npos) return FormRead::malformed;
    const std::size_t headers = line_end + 2;
    // A part without headers has its empty line right here, with no "\r\n\r\n" of its own to find;
    // searching on could run into a later part.
    const std::size_t headers_end =
        body.substr(headers).starts_with("\r\n") ? headers : body.find("\r\n\r\n", headers);
    if (headers_end == std::string_view::npos) return FormRead::malformed;
    FormPart part;
    bool named = false;
    std::string_view lines = body.substr(headers, headers_end - headers);
    while (!lines.empty()) {
      // The last header line has no line break left in `lines`, so npos here means it is the final
      // one.
      const std::size_t end = lines.find("\r\n");
      const std::string_view header = lines.substr(0, end);
      lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 2);
      const std::size_t colon = header.find(':');
      if (colon == std::string_view::npos) return FormRead::malformed;
      const std::string_view name = trim(header.substr(0, colon));
      const std::string_view value = trim(header.substr(colon + 1));
      if (same_text(name, "Content-Disposition")) {
        if (!same_text(trim(value.substr(0, value.find(';'))), "form-data")) {
          return FormRead::malformed;
        }
        const std::optional<std::string> field = header_parameter(value, "name");
        if (!field) return FormRead::malformed;
        part.name = *field;
        part.filename = header_parameter(value, "filename").value_or("");
        named = true;
      } else if (same_text(name, "Content-Type")) {
        part.content_type = std::string(value);
      }
    }
    // Skips the empty line: 2 bytes when there are no headers, otherwise 4, for the last header's
    // line break and the empty line.
    const std::size_t content = headers_end + (headers_end == headers ? 2 : 4);
    if (!named) return FormRead::malformed;
    // The line break before the dashes belongs to the delimiter, so content "abc\r\n" keeps its
    // own break and an empty part has next == content.
    const std::size_t next = body.find(delimiter, content);
    if (next == std::string_view::npos) return FormRead::malformed;
    part.content = std::string(body.substr(content, next - content));
    // Checked before inserting, so a form of 64 parts passes and the 65th stops the reading.
    if (parts.size() >= kMaxFormParts) return FormRead::too_many_parts;
    // The key is its own copy because `part`, name included, is moved in the same call.
    std::string key = part.name;
    parts.emplace(std::move(key), std::move(part));
    at = next + delimiter.size();
  }
}

}  // namespace lanxi::http
