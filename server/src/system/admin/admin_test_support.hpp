// Test helpers of the administration modules (included by *_test.cpp only).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "testing/test_server.hpp"

namespace lanxi::system::admin::testing {

inline std::string base64_decode(const std::string& text) {
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  int buffer = 0;
  int bits = 0;
  for (const char c : text) {
    const auto index = alphabet.find(c);
    if (index == std::string::npos) continue;  // line breaks and padding
    buffer = (buffer << 6) | static_cast<int>(index);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  return out;
}

// The six-digit code of the last message the outbox holds for `to` ("" when there is none).
inline std::string code_mailed_to(const lanxi::testing::TestServer& server, const std::string& to) {
  namespace fs = std::filesystem;
  const fs::path outbox = fs::path(server.data_dir()) / "outbox";
  if (!fs::exists(outbox)) return "";
  std::string newest_text;
  fs::file_time_type newest_time{};
  for (const auto& entry : fs::directory_iterator(outbox)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    const std::string message = content.str();
    if (message.find("To: <" + to + ">") == std::string::npos) continue;
    if (newest_text.empty() || entry.last_write_time() >= newest_time) {
      newest_time = entry.last_write_time();
      newest_text = base64_decode(message.substr(message.find("\r\n\r\n") + 4));
    }
  }
  std::smatch match;
  if (!std::regex_search(newest_text, match, std::regex("[0-9]{6}"))) return "";
  return match.str();
}

// Pages of the administration lists: the first page of ten.
inline nlohmann::json first_page(nlohmann::json query = nlohmann::json::object()) {
  query["pageNum"] = 1;
  query["pageSize"] = 10;
  return query;
}

}  // namespace lanxi::system::admin::testing
