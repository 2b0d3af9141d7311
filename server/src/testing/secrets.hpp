// The secrets the tests hand the server (passwords, tokens, captcha answers, e-mail codes), noted
// as they are sent or received, so that the logs of the whole run can be searched for each of
// them afterwards (server/test/secrets_scan.py, run by server/test.sh).
#pragma once

#include <string>
#include <string_view>

namespace lanxi::testing {

// Notes one secret; values shorter than four characters are too common to search for.
void note_secret(std::string_view value);

// Notes the secret values of a JSON request body sent to `path` (relative to /api/v1/): any
// key naming a password or a token, the captcha's and the e-mail codes' fields.
void note_secrets_of_body(std::string_view path, std::string_view body);

// Appends the noted secrets, one a line, to the file LANXI_TEST_SECRETS names; nothing when it
// is not set.
void write_secrets();

}  // namespace lanxi::testing
