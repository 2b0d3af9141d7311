// A minimal SMTP server on loopback for tests: accepts every message and keeps it.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace lanxi::testing {

class SmtpSink {
 public:
  SmtpSink();  // listens on 127.0.0.1:<free port>
  ~SmtpSink();
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  // "smtp://127.0.0.1:<port>" for the smtp_url setting.
  std::string url() const;
  // The messages received so far (the DATA part, dot-unstuffed).
  std::vector<std::string> messages();

 private:
  void serve();
  void session(int client);

  int listener_ = -1;
  int port_ = 0;
  std::mutex mutex_;
  std::vector<std::string> messages_;
  std::thread thread_;
};

// The text of a message composed by mail::compose: the base64 body decoded.
std::string message_text(const std::string& message);

}  // namespace lanxi::testing
