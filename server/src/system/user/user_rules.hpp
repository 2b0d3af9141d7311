// Field rules of the user editor, checked again on the server.
#pragma once

#include <string_view>

namespace lanxi::system::user {

// 11 digits, the first 1 and the second 3 to 9.
bool is_mobile_number(std::string_view text);
// At most 320 characters: local part, "@", and a domain whose last label has at
// least two letters, or an IPv4 address in brackets.
bool is_email_address(std::string_view text);

}  // namespace lanxi::system::user
