// What a request carries in from outside, checked before any operation sees it: the JSON body
// (bounded nesting, well-formed text), the query (well-formed text), and the forms of both that
// the operation log stores (secrets masked, valid UTF-8).
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "http/request.hpp"

namespace lanxi::http {

// Deepest nesting of arrays and objects a request body may have. The order and administration
// bodies nest three levels at most; deeper input is refused before it is parsed.
inline constexpr int kMaxJsonDepth = 64;

// Parses a request body into `out`; the refusal text when it is not JSON, nests deeper than
// kMaxJsonDepth, or holds a text (key or value) with a NUL character.
std::optional<std::string> parse_body(std::string_view text, nlohmann::json& out);

// The refusal text when a query key or value, or a multipart form field, is not well-formed UTF-8
// or holds a NUL character.
std::optional<std::string> check_query(const Params& params);
std::optional<std::string> check_form_fields(const FormParts& files);

// Replaces the values of secret keys (passwords, codes, tokens) at any depth by "******".
nlohmann::json mask_secrets(nlohmann::json value);

// The request's parameters as the operation log stores them: the JSON body, the multipart
// fields (files by name and size) or the query, secrets masked.
nlohmann::json logged_params(const Request& req, const nlohmann::json& body);

// The request path and query as the operation log stores them: secrets masked, valid UTF-8.
std::string logged_url(const Request& req);

}  // namespace lanxi::http
