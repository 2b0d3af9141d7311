// Outgoing mail: SMTP through libcurl when smtp_url is set, otherwise one .eml file per message
// in <data-dir>/outbox/.
#pragma once

#include <string>

#include "config/settings.hpp"

namespace lanxi::mail {

// A plain-looking address (no spaces, quotes, angle brackets or line breaks; one "@").
bool valid_address(const std::string& address);

// The complete RFC 5322 message (UTF-8 subject and base64 text body).
std::string compose(const Settings& settings, const std::string& to, const std::string& subject,
                    const std::string& text);

// Sends or files the message; throws std::runtime_error when it cannot.
void send(const Settings& settings, const std::string& to, const std::string& subject,
          const std::string& text);

}  // namespace lanxi::mail
