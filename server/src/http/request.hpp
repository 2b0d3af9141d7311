// A request as the operations see it, once its head and body have been read whole: the path, the
// decoded query, the headers, the body and, for a multipart form, its parts.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace lanxi::http {

// Header names compare without regard to case.
struct CaseInsensitiveLess {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const;
};

using Headers = std::multimap<std::string, std::string, CaseInsensitiveLess>;
using Params = std::multimap<std::string, std::string>;

// One part of a multipart form: a field (no file name) or a file.
struct FormPart {
  std::string name;
  std::string content;
  std::string filename;
  std::string content_type;
};
using FormParts = std::multimap<std::string, FormPart>;

// The most parts a multipart form may have; a form with more is refused as too large.
inline constexpr std::size_t kMaxFormParts = 64;

// Where a request read whole is answered: on its event loop at once (it asks nothing of the
// database), apart from the loop without waiting for a place (it has a database connection and
// a short time-out of its own), or in a place among the requests at work.
enum class Lane { loop, apart, place };

struct Request {
  std::string method;  // as sent: "GET", "POST", …
  std::string path;    // percent-decoded path, without the query
  Params params;       // the decoded query
  Headers headers;
  std::string body;  // the body as sent (empty for a multipart form once its parts are read)
  FormParts files;   // the parts of a multipart form
  std::string remote_addr;

  std::string get_header_value(std::string_view name) const;
  bool is_multipart_form_data() const;
  bool has_file(const std::string& name) const;
  // The first part of that name (an empty part when there is none).
  FormPart get_file_value(const std::string& name) const;
};

// Splits a request target into its decoded path and query parameters.
void parse_target(std::string_view target, std::string& path, Params& params);

enum class FormRead { complete, too_many_parts, malformed };

// Reads the multipart form in `body`, framed as `content_type` says, into `parts`.
FormRead parse_multipart(std::string_view content_type, std::string_view body, FormParts& parts);

}  // namespace lanxi::http
