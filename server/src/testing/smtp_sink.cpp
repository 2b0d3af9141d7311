/*
 * Acts as a small SMTP server on the loopback address that keeps the mail it receives, so tests
 * can read what was sent. The constructor opens the port and starts a thread, which serves one
 * client after another and appends each message to a list. Tests fetch a copy of that list; a
 * mutex guards it, as both threads use it. A separate function decodes the base64 body of a
 * message.
 */
#include "testing/smtp_sink.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace lanxi::testing {

namespace {

void say(int fd, const std::string& line) {
  std::string out = line + "\r\n";
  (void)!::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
}

// Reads one CRLF-terminated line; false on end of stream.
bool read_line(int fd, std::string& buffer, std::string& line) {
  for (;;) {
    // One recv may bring several lines or part of one, so the rest stays in buffer for the next
    // call. "EHLO a\r\nMA" yields "EHLO a" and keeps "MA".
    auto end = buffer.find("\r\n");
    if (end != std::string::npos) {
      line = buffer.substr(0, end);
      buffer.erase(0, end + 2);
      return true;
    }
    char chunk[4096];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
}

std::string upper(std::string s) {
  // The cast matters because toupper is undefined for negative char values.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

SmtpSink::SmtpSink() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, so servers running side by side do not clash; the
  // number is read back below.
  addr.sin_port = 0;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 8) != 0) {
    throw std::runtime_error("SMTP sink cannot listen");
  }
  socklen_t len = sizeof addr;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Starts last, because the thread uses the listener at once.
  thread_ = std::thread([this] { serve(); });
}

SmtpSink::~SmtpSink() {
  ::shutdown(listener_, SHUT_RDWR);
  ::close(listener_);
  // The thread uses the members of this object, so it must end before they are destroyed.
  if (thread_.joinable()) thread_.join();
}

std::string SmtpSink::url() const { return "smtp://127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> SmtpSink::messages() {
  std::lock_guard lock(mutex_);
  return messages_;
}

void SmtpSink::serve() {
  for (;;) {
    int client = ::accept(listener_, nullptr, nullptr);
    // A failed accept ends the thread; shutting down the listener in the destructor brings this
    // about.
    if (client < 0) return;
    session(client);
    ::close(client);
  }
}

void SmtpSink::session(int fd) {
  std::string buffer, line;
  say(fd, "220 sink ESMTP");
  while (read_line(fd, buffer, line)) {
    // Four letters are enough to tell the commands apart: "mail from:" becomes "MAIL" and gets the
    // plain 250 at the end.
    std::string verb = upper(line.substr(0, 4));
    if (verb == "EHLO" || verb == "HELO") {
      say(fd, "250 sink");
    } else if (verb == "DATA") {
      say(fd, "354 go ahead");
      std::string message;
      while (read_line(fd, buffer, line) && line != ".") {
        // Senders double a leading dot so that it is not taken for the end of the message; "..a"
        // is stored as ".a".
        message += (line.starts_with("..") ? line.substr(1) : line) + "\r\n";
      }
      {
        // Stored before the 250 goes out, so a sender that has its confirmation can count on the
        // message being in the list.
        std::lock_guard lock(mutex_);
        messages_.push_back(message);
      }
      say(fd, "250 queued");
    } else if (verb == "QUIT") {
      say(fd, "221 bye");
      return;
    } else {
      say(fd, "250 ok");
    }
  }
}

std::string message_text(const std::string& message) {
  auto start = message.find("\r\n\r\n");
  if (start == std::string::npos) return {};
  std::string encoded;
  // The body starts after the first blank line; its line breaks are not part of the base64 text.
  for (char c : message.substr(start + 4)) {
    if (c != '\r' && c != '\n') encoded += c;
  }
  static const std::string alphabet =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  unsigned bits = 0;
  int count = 0;
  // Each character adds 6 bits, and a byte is taken off as soon as 8 are there. "TWFu" gives M
  // after W, a after F and n after u. The padding "=" is not in the alphabet and ends the loop.
  for (char c : encoded) {
    auto v = alphabet.find(c);
    if (v == std::string::npos) break;
    bits = (bits << 6) | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

}  // namespace lanxi::testing
