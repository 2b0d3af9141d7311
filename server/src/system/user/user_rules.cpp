/*
 * Decides whether a text is a mobile number or an e-mail address, by matching the whole text
 * against a pattern that is built on first use and then kept.
 */
#include "system/user/user_rules.hpp"

#include <regex>
#include <string>

namespace lanxi::system::user {

bool is_mobile_number(std::string_view text) {
  static const std::regex pattern("1[3-9][0-9]{9}");
  return std::regex_match(text.begin(), text.end(), pattern);
}

bool is_email_address(std::string_view text) {
  // Rejects empty and overlong text before the pattern runs, which bounds the work of the match.
  if (text.empty() || text.size() > 320) return false;
  static const std::regex pattern(R"([A-Za-z0-9!#$%&'*+/=?^_`{|}~.-]+@)"
                                  R"(((([A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?\.)+[A-Za-z]{2,})|)"
                                  R"((\[((25[0-5]|2[0-4][0-9]|1[0-9]{2}|[1-9]?[0-9])\.){3})"
                                  R"((25[0-5]|2[0-4][0-9]|1[0-9]{2}|[1-9]?[0-9])\])))");
  return std::regex_match(text.begin(), text.end(), pattern);
}

}  // namespace lanxi::system::user
