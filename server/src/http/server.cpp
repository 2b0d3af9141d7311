#include "http/server.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <thread>

#include "auth/session.hpp"
#include "http/oper_log.hpp"
#include "http/request_text.hpp"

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
  // The answer is moved in rather than copied (httplib's set_content copies it): a list page is
  // tens of kilobytes.
  res.body = reply.text();
  res.set_header("Content-Type", "application/json; charset=utf-8");
}

enum class BodyRead { complete, too_large, broken };

// Reads the body of `req` through `reader` however it is framed (a length, chunks, a multipart
// form), keeping at most `limit` bytes: a multipart form goes into `req.files` (at most 64
// parts), anything else into `req.body`. A larger body is read to its end and dropped, so memory
// stays flat and the connection stays in step; the library itself drains a declared length
// over the limit and answers 413.
BodyRead read_body(httplib::Request& req, const httplib::ContentReader& reader, std::size_t limit,
                   const httplib::Response& res) {
  constexpr std::size_t kMaxParts = 64;
  std::size_t total = 0;
  bool too_large = false;
  const auto keep = [&](std::string& into, const char* data, std::size_t n) {
    total += n;
    if (!too_large && total > limit) {
      too_large = true;
      req.body = std::string();
      req.files.clear();
    }
    if (!too_large) into.append(data, n);
    return true;
  };
  bool complete = false;
  if (req.is_multipart_form_data()) {
    std::string dropped;
    std::string* part = &dropped;
    complete = reader(
        [&](const httplib::MultipartFormData& header) {
          if (req.files.size() >= kMaxParts) too_large = true;
          part = too_large ? &dropped : &req.files.emplace(header.name, header)->second.content;
          return true;
        },
        [&](const char* data, std::size_t n) {
          keep(*part, data, n);
          dropped.clear();
          return true;
        });
  } else {
    complete = reader([&](const char* data, std::size_t n) { return keep(req.body, data, n); });
  }
  if (too_large || res.status == 413) return BodyRead::too_large;
  return complete ? BodyRead::complete : BodyRead::broken;
}

// The answer to a body that cannot be taken: 413 when it is too large, 400 when it broke off or
// is malformed (the connection is then out of step, so it is closed).
void refuse_body(BodyRead read, httplib::Response& res) {
  res.status = read == BodyRead::too_large ? 413 : 400;
  if (read == BodyRead::broken) res.set_header("Connection", "close");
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
  // httplib closes a kept-alive connection after five requests by default, and the client then
  // connects again (with TLS, a new handshake): on loopback that made every request about a
  // quarter slower. A connection still gives up its request thread after 100 requests, so a
  // client that never pauses cannot keep one for itself.
  server_->set_keep_alive_max_count(100);
  // httplib's own default also sets SO_REUSEPORT, with which a second server started on the same
  // port (an old instance still running, another database) silently takes half the
  // connections. Only a quick restart over the old connections' TIME_WAIT is allowed.
  server_->set_socket_options([this](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    listening_ = sock;
  });
  install_routes();
}

Server::~Server() { stop(); }

int Server::bind() {
  std::string host = settings_.host();
  int port = settings_.port();
  const int bound = port == 0                           ? server_->bind_to_any_port(host)
                    : server_->bind_to_port(host, port) ? port
                                                        : -1;
  // httplib listens with a queue of five connections. Clients reconnect every few requests (a
  // kept-alive connection serves up to five), so a busy office's clients often knock together;
  // the system drops what does not fit the queue, and a dropped client tries again only after a
  // second, then two more. Listening again on the bound socket only lengthens its queue.
  constexpr int kListenQueue = 1024;
  if (bound > 0) ::listen(listening_, kListenQueue);
  return bound;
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

const Route* Server::route_of(Method method, const std::string& path) const {
  const auto& routes = routes_[static_cast<std::size_t>(method)];
  const auto found = routes.find(path);
  return found == routes.end() ? nullptr : found->second;
}

void Server::install_routes() {
  for (const Route& route : registry_.routes()) {
    if (route.path.starts_with("/api/v1/test/") && !settings_.test_hooks) continue;
    routes_[static_cast<std::size_t>(route.method)].emplace(route.path, &route);  // first wins
  }
  // The library tries its patterns one after the other, each as a regular expression; the
  // operations' paths are literal, so each method has one pattern for all of them and the path
  // is looked up here (reads skip the patterns altogether: see below).
  const auto limit = static_cast<std::size_t>(settings_.body_max_bytes);
  // The body is read here, not by the library, so that every framing of it (a length, chunks, a
  // multipart form) is held to the same limit while it arrives. Unknown paths: the body is read
  // past (nothing kept), then 404.
  const auto with_body = [this, limit](std::optional<Method> method) {
    return [this, limit, method](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) {
      const Route* route = method ? route_of(*method, req.path) : nullptr;
      httplib::Request full = req;
      const BodyRead read = read_body(full, reader, route ? limit : 0, res);
      if (route && read == BodyRead::complete) {
        handle(*route, full, res);
      } else if (read == BodyRead::broken || (route && read == BodyRead::too_large)) {
        refuse_body(read, res);
      } else {
        res.status = 404;
      }
    };
  };
  server_->Post(".*", with_body(Method::post));
  server_->Put(".*", with_body(Method::put));
  server_->Delete(".*", with_body(Method::del));
  server_->Patch(".*", with_body(std::nullopt));  // no operation uses it
  // Other methods the library knows (some would have their body read whole): refused before
  // the body, and the connection closed.
  server_->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    static const std::set<std::string, std::less<>> known = {"GET",    "HEAD",    "POST", "PUT",
                                                             "DELETE", "OPTIONS", "PATCH"};
    if (!known.contains(req.method)) {
      res.status = 405;
      res.set_header("Connection", "close");
      return httplib::Server::HandlerResponse::Handled;
    }
    // Reads, the common request, run from here without meeting the library's patterns (each a
    // std::regex match). The library reads no body of a GET or HEAD, and leaves out the body of
    // the answer to a HEAD.
    if (req.method == "GET" || req.method == "HEAD") {
      if (const Route* route = route_of(Method::get, req.path)) {
        handle(*route, req, res);
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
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
  std::optional<std::string> refusal = check_query(req.params);
  if (!refusal && req.is_multipart_form_data()) refusal = check_form_fields(req.files);
  if (!refusal && !req.body.empty() && !req.is_multipart_form_data()) {
    refusal = parse_body(req.body, body);
  }
  Reply reply;
  try {
    auto lease = pool_.acquire();
    Context ctx(req, settings_, *lease, body, req.remote_addr);
    bool logged = false;
    reply = refusal ? refuse(*refusal) : run_operation(route, ctx, logged);
    if (route.method != Method::get && !logged) {
      // The operation wrote nothing (refused, or a read): the row stands alone.
      db::Transaction tx(*lease);
      write_oper_log(*lease, route, req, body, ctx.client_ip,
                     ctx.signed_in() ? &ctx.user() : nullptr, reply);
      tx.commit();
    }
  } catch (const std::exception& e) {
    std::cerr << "lanxi-order-server: " << route.path << ": " << e.what() << std::endl;
    // A refusal stays one when only its own log row failed: the refused operation wrote nothing.
    if (reply.code == kOk) reply = refuse("服务器内部错误", kInternal);
  }
  send(res, reply);
}

Reply Server::run_operation(const Route& route, Context& ctx, bool& logged) {
  const httplib::Request& req = ctx.request;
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
      if (reply.code != kOk && !ctx.keeps_writes()) return reply;  // rolled back
      if (route.method != Method::get) {
        const auto log = [&] {
          write_oper_log(ctx.db, route, req, ctx.body, ctx.client_ip,
                         ctx.signed_in() ? &ctx.user() : nullptr, reply);
        };
        if (reply.code == kOk) {
          log();  // the operation and its row commit together or not at all
        } else if (auto error = db::try_step(ctx.db, log)) {
          // A refused attempt keeps its accounting (failure counts) even without its row.
          std::cerr << "lanxi-order-server: " << route.path << ": operation log: " << *error
                    << std::endl;
        }
        logged = true;
      }
      tx.commit();
      return reply;
    } catch (const Refusal& r) {
      return refuse(r.what(), r.code());
    } catch (const db::Error& e) {
      if (!e.retryable() || attempt >= kAttempts) throw;
      logged = false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
    }
  }
}

}  // namespace lanxi::http
