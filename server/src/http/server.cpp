#include "http/server.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <thread>

#include "auth/session.hpp"
#include "http/oper_log.hpp"

namespace lanxi::http {

namespace {

constexpr const char* kDesktopOrigin = "lanxi://localhost";
constexpr int kAttempts = 4;  // runs of one operation when the database reports contention

std::string bearer_token(const httplib::Request& req) {
  std::string header = req.get_header_value("Authorization");
  constexpr std::string_view prefix = "Bearer ";
  if (header.size() > prefix.size() && header.compare(0, prefix.size(), prefix) == 0) {
    return header.substr(prefix.size());
  }
  // The avatar upload sends its token as a form field instead of a header.
  if (req.is_multipart_form_data() && req.has_file("token")) {
    return req.get_file_value("token").content;
  }
  return {};
}

void send(httplib::Response& res, const Reply& reply) {
  res.status = 200;
  res.set_content(reply.envelope().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                  "application/json; charset=utf-8");
}

const char* image_type(const std::string& extension) {
  if (extension == ".png") return "image/png";
  if (extension == ".jpg") return "image/jpeg";
  if (extension == ".gif") return "image/gif";
  if (extension == ".webp") return "image/webp";
  return nullptr;
}

}  // namespace

Server::Server(const Settings& settings, const Registry& registry, db::Pool& pool)
    : settings_(settings), registry_(registry), pool_(pool) {
  if (!settings.tls_cert.empty() || !settings.tls_key.empty()) {
    auto tls =
        std::make_unique<httplib::SSLServer>(settings.tls_cert.c_str(), settings.tls_key.c_str());
    if (!tls->is_valid()) {
      throw std::runtime_error("cannot load the TLS certificate " + settings.tls_cert +
                               " and key " + settings.tls_key);
    }
    server_ = std::move(tls);
  } else {
    server_ = std::make_unique<httplib::Server>();
  }
  int threads = settings.threads;
  // httplib owns the queue it gets from this factory.
  server_->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
  server_->set_payload_max_length(static_cast<std::size_t>(settings.body_max_bytes));
  // Without it an answer's header and body writes meet Nagle's algorithm and the client's
  // delayed acknowledgement: every answer on a kept-alive connection would wait ~40 ms.
  server_->set_tcp_nodelay(true);
  install_routes();
}

Server::~Server() { stop(); }

int Server::bind() {
  std::string host = settings_.host();
  int port = settings_.port();
  if (port == 0) return server_->bind_to_any_port(host);
  return server_->bind_to_port(host, port) ? port : -1;
}

bool Server::run() { return server_->listen_after_bind(); }

void Server::stop() {
  if (server_) server_->stop();
}

void Server::allow_cors(const httplib::Request& req, httplib::Response& res) const {
  std::string origin = req.get_header_value("Origin");
  if (origin.empty()) return;
  bool allowed = origin == kDesktopOrigin ||
                 std::find(settings_.allow_origins.begin(), settings_.allow_origins.end(),
                           origin) != settings_.allow_origins.end();
  res.set_header("Vary", "Origin");
  if (!allowed) return;
  res.set_header("Access-Control-Allow-Origin", origin);
  res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
  res.set_header("Access-Control-Allow-Headers", "Authorization, Content-Type");
  res.set_header("Access-Control-Max-Age", "600");
}

void Server::install_routes() {
  for (const Route& route : registry_.routes()) {
    if (route.path.starts_with("/api/v1/test/") && !settings_.test_hooks) continue;
    auto handler = [this, &route](const httplib::Request& req, httplib::Response& res) {
      handle(route, req, res);
    };
    // Operation paths hold only letters and slashes, so they are literal patterns.
    switch (route.method) {
      case Method::get:
        server_->Get(route.path, handler);
        break;
      case Method::post:
        server_->Post(route.path, handler);
        break;
      case Method::put:
        server_->Put(route.path, handler);
        break;
      case Method::del:
        server_->Delete(route.path, handler);
        break;
    }
  }
  server_->Options(".*", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });

  // Uploaded images, stored under random names by the upload operation.
  server_->Get(R"(/upload/([0-9a-f]{32}\.(png|jpg|gif|webp)))", [this](const httplib::Request& req,
                                                                       httplib::Response& res) {
    std::filesystem::path file =
        std::filesystem::path(settings_.data_dir) / "upload" / req.matches[1].str();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      res.status = 404;
      return;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_header("Cache-Control", "public, max-age=86400");
    res.set_content(bytes, image_type(file.extension().string()));
  });

  server_->set_post_routing_handler(
      [this](const httplib::Request& req, httplib::Response& res) { allow_cors(req, res); });
  server_->set_exception_handler(
      [](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        send(res, refuse("服务器内部错误", kInternal));
      });
}

void Server::handle(const Route& route, const httplib::Request& req, httplib::Response& res) {
  nlohmann::json body;
  Reply reply;
  bool parsed = true;
  if (!req.body.empty() && !req.is_multipart_form_data()) {
    body = nlohmann::json::parse(req.body, nullptr, false);
    if (body.is_discarded()) {
      body = nullptr;
      parsed = false;
      reply = refuse("请求数据格式错误");
    }
  }
  std::optional<auth::Principal> user;
  try {
    auto lease = pool_.acquire();
    Context ctx(req, settings_, *lease, body, req.remote_addr);
    if (parsed) reply = run_operation(route, req, ctx);
    if (ctx.signed_in()) user = ctx.user();
    if (route.method != Method::get) {
      db::Transaction tx(*lease);
      write_oper_log(*lease, route, req, body, ctx.client_ip, user ? &*user : nullptr, reply);
      tx.commit();
    }
  } catch (const std::exception& e) {
    std::cerr << "lanxi-order-server: " << route.path << ": " << e.what() << std::endl;
    if (reply.code == kOk) reply = refuse("服务器内部错误", kInternal);
  }
  send(res, reply);
}

Reply Server::run_operation(const Route& route, const httplib::Request& req, Context& ctx) {
  for (int attempt = 1;; ++attempt) {
    try {
      if (route.access.kind != Access::Kind::open || !bearer_token(req).empty()) {
        ctx.token = bearer_token(req);
        std::optional<auth::Principal> user = auth::authenticate(ctx.db, settings_, ctx.token);
        if (user) {
          ctx.set_user(std::move(*user));
        } else if (route.access.kind != Access::Kind::open) {
          return refuse("登录状态已过期，请重新登录", kUnauthenticated);
        }
      }
      if (route.access.kind == Access::Kind::granted) {
        const auto& names = route.access.names;
        if (std::none_of(names.begin(), names.end(),
                         [&](const std::string& n) { return ctx.user().may(n); })) {
          return refuse("没有权限执行此操作", kForbidden);
        }
      }
      // A read (GET) does not take SQLite's write lock up front, so reads run side by side; a
      // GET that also writes and meets contention runs again holding the lock from the start.
      db::Transaction tx(ctx.db, route.method != Method::get || attempt > 1);
      Reply reply;
      try {
        reply = route.handler(ctx);
      } catch (const Refusal& r) {
        reply = refuse(r.what(), r.code());
      }
      if (reply.code == kOk || ctx.keeps_writes()) tx.commit();
      return reply;
    } catch (const Refusal& r) {
      return refuse(r.what(), r.code());
    } catch (const db::Error& e) {
      if (!e.retryable() || attempt >= kAttempts) throw;
      std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
    }
  }
}

}  // namespace lanxi::http
