// Field rules of the user editor.
#include "system/user/user_rules.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// The refused numbers cover a wrong second digit, 10 and 12 digits, letters and empty text.
TEST(UserRules, MobileNumber) {
  const std::pair<const char*, bool> cases[] = {
      {"13812345678", true}, {"19912345678", true},   {"12812345678", false},
      {"1381234567", false}, {"138123456789", false}, {"2381234567a", false},
      {"", false},           {"1381234567x", false},
  };
  for (const auto& [text, valid] : cases) {
    EXPECT_EQ(lanxi::system::user::is_mobile_number(text), valid) << text;
  }
}

// Among the refused addresses are an octet above 255, a last label that is too short or holds a
// digit, and a label that starts with a hyphen.
TEST(UserRules, EmailAddress) {
  const std::pair<std::string, bool> cases[] = {
      {"a@b.cn", true},
      {"first.last+tag@mail.example.com", true},
      {"ops@[192.168.1.20]", true},
      {"ops@[256.1.1.1]", false},
      {"no-at-sign.example.com", false},
      {"a@b.c", false},
      {"a@b.c1", false},
      {"a@-b.com", false},
      {std::string(310, 'x') + "@example.com", false},  // 322 characters
  };
  for (const auto& [text, valid] : cases) {
    // Printing the text shows which row of the table failed.
    EXPECT_EQ(lanxi::system::user::is_email_address(text), valid) << text;
  }
}

}  // namespace
