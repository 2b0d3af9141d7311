/*
 * Builds a mail message and delivers it. send checks the recipient, lets compose lay out headers
 * and body, and then picks the way out: libcurl when smtp_url is set, a file in the outbox
 * directory when it is empty. The check has to come before compose, which puts the address into a
 * header line as it stands. A failed delivery is reported by an exception.
 */
#include "mail/mailer.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "util/base64.hpp"
#include "util/clock.hpp"
#include "util/crypto.hpp"

namespace lanxi::mail {

namespace {

std::string rfc5322_date() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[64];
  // The fixed +0000 is right only because gmtime_r gives UTC. strftime takes day and month names
  // from the current C locale, and mail headers need the English ones.
  std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return buf;
}

// Resolves whole seconds only; write_outbox adds a random part to tell apart messages of the same
// second.
std::string file_stamp() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
  return buf;
}

struct Upload {
  const std::string& data;
  std::size_t offset = 0;
};

std::size_t read_message(char* buffer, std::size_t size, std::size_t count, void* user) {
  auto* up = static_cast<Upload*>(user);
  // Hands over what fits and returns 0 once all is read, which tells libcurl that the message is
  // complete. With a 65536-byte buffer, 100000 bytes go out as 65536, 34464 and 0.
  std::size_t n = std::min(size * count, up->data.size() - up->offset);
  std::copy_n(up->data.data() + up->offset, n, buffer);
  up->offset += n;
  return n;
}

void send_smtp(const Settings& s, const std::string& to, const std::string& message) {
  CURL* curl = curl_easy_init();
  if (!curl) throw std::runtime_error("libcurl could not start");
  Upload upload{message};
  curl_slist* recipients = curl_slist_append(nullptr, ("<" + to + ">").c_str());
  std::string from = "<" + s.smtp_from + ">";
  curl_easy_setopt(curl, CURLOPT_URL, s.smtp_url.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, read_message);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
  // Keeps libcurl from using signals for its timeouts, which would not suit a process with many
  // threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  if (!s.smtp_user.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, s.smtp_user.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, s.smtp_password.c_str());
    // Credentials never travel in the clear: demand TLS (STARTTLS or smtps://).
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
  } else {
    // TRY uses TLS when the server offers it and goes on without it otherwise.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  }
  CURLcode rc = curl_easy_perform(curl);
  // libcurl does not copy the recipient list, so it can be freed only after the transfer.
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  if (rc != CURLE_OK) throw std::runtime_error(std::string("SMTP: ") + curl_easy_strerror(rc));
}

void write_outbox(const Settings& s, const std::string& message) {
  std::filesystem::path dir = std::filesystem::path(s.data_dir) / "outbox";
  std::filesystem::create_directories(dir);
  std::filesystem::path file = dir / (file_stamp() + "-" + util::random_hex(6) + ".eml");
  std::filesystem::path partial = file;
  partial += ".part";
  {
    // The enclosing block closes the file, and so flushes it, before the rename.
    std::ofstream out(partial, std::ios::binary);
    out << message;
    if (!out) throw std::runtime_error("cannot write " + partial.string());
  }
  // Readers of the outbox never see half a message.
  std::filesystem::rename(partial, file);
}

}  // namespace

bool valid_address(const std::string& a) {
  if (a.size() < 3 || a.size() > 254) return false;
  auto at = a.find('@');
  if (at == std::string::npos || at == 0 || at + 1 >= a.size() ||
      a.find('@', at + 1) != std::string::npos) {
    return false;
  }
  // Refusing everything up to the space covers CR and LF, so an address cannot begin a new header
  // line. The unsigned type matters: as negative chars, non-ASCII bytes would fail the first
  // comparison.
  for (unsigned char c : a) {
    if (c <= ' ' || c == '<' || c == '>' || c == '"' || c == ',' || c == ';' || c == '\\' ||
        c == 127) {
      return false;
    }
  }
  return true;
}

std::string compose(const Settings& s, const std::string& to, const std::string& subject,
                    const std::string& text) {
  std::string body = util::base64_encode(text);
  std::string wrapped;
  // MIME limits base64 lines to 76 characters; 100 characters become lines of 76 and 24.
  for (std::size_t i = 0; i < body.size(); i += 76) wrapped += body.substr(i, 76) + "\r\n";
  return "Date: " + rfc5322_date() + "\r\n" + "From: <" + s.smtp_from + ">\r\n" + "To: <" + to +
         ">\r\n" + "Message-ID: <" + util::random_hex(16) + "@lanxi-order-server>\r\n" +
         "Subject: =?UTF-8?B?" + util::base64_encode(subject) + "?=\r\n" + "MIME-Version: 1.0\r\n" +
         "Content-Type: text/plain; charset=UTF-8\r\n" + "Content-Transfer-Encoding: base64\r\n" +
         "\r\n" + wrapped;
}

void send(const Settings& s, const std::string& to, const std::string& subject,
          const std::string& text) {
  if (!valid_address(to)) throw std::runtime_error("invalid recipient address");
  std::string message = compose(s, to, subject, text);
  if (s.smtp_url.empty()) {
    write_outbox(s, message);
  } else {
    send_smtp(s, to, message);
  }
}

}  // namespace lanxi::mail
