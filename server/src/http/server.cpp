#include "http/server.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <thread>

#include "auth/session.hpp"
#include "db/migrate.hpp"
#include "http/oper_log.hpp"
#include "http/request_text.hpp"
#include "ops/request_log.hpp"
#include "util/crypto.hpp"

namespace lanxi::http {

namespace {

constexpr const char* kDesktopOrigin = "lanxi://localhost";
constexpr int kAttempts = 4;  // runs of one operation when the database reports contention
constexpr int kReadyTimeoutSeconds = 2;  // the readiness probe's connection and query

// The requests that are no registered operation, counted and timed apart; the operations follow
// them in the metrics.
enum Pseudo : std::size_t { kHealth, kReady, kMetrics, kUpload, kPreflight, kUnmatched, kPseudo };
constexpr const char* kPseudoNames[kPseudo] = {"GET /healthz", "GET /readyz", "GET /metrics",
                                               "GET /upload",  "OPTIONS",     "unmatched"};

// An empty result means no token was sent. A header holding only the prefix counts as absent and
// falls through to the form field.
std::string bearer_token(const Request& req) {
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

bool plain_name_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// The file name of a Content-Disposition (RFC 6266): `filename` for clients that know only
// ASCII, every other character there as "_", and `filename*`, the UTF-8 name percent-encoded.
std::string disposition_name(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string ascii;
  std::string encoded;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    // One "_" per character: continuation bytes (10xxxxxx) add none.
    if ((byte & 0xC0) != 0x80) ascii += plain_name_character(name[i]) ? name[i] : '_';
    if (plain_name_character(name[i])) {
      encoded += name[i];
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return "filename=\"" + ascii + "\"; filename*=UTF-8''" + encoded;
}

void send_file(Response& res, const FileAnswer& file) {
  res.status = 200;
  res.body = file.bytes;
  res.set_header("Content-Type", file.type);
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Content-Disposition", std::string(file.show ? "inline" : "attachment") + "; " +
                                            disposition_name(file.filename));
  // Nothing the file holds runs as a page of this origin, even when opened directly.
  res.set_header("Content-Security-Policy", "sandbox; default-src 'none'");
  res.set_header("Cache-Control", "private, no-store");
}

void send(Response& res, const Reply& reply) {
  if (reply.file && reply.code == kOk) return send_file(res, *reply.file);
  res.status = 200;
  res.body = reply.text();
  res.set_header("Content-Type", "application/json; charset=utf-8");
}

void send_text(Response& res, int status, std::string text,
               std::string_view type = "text/plain; charset=utf-8") {
  res.status = status;
  res.body = std::move(text);
  res.set_header("Content-Type", type);
  res.set_header("Cache-Control", "no-store");
}

// The match is case-sensitive. upload_name refuses a path when this returns null, so an extension
// added here also becomes one that is served.
const char* image_type(const std::string& extension) {
  if (extension == ".png") return "image/png";
  if (extension == ".jpg") return "image/jpeg";
  if (extension == ".gif") return "image/gif";
  if (extension == ".webp") return "image/webp";
  return nullptr;
}

// The stored name in an upload's path ("/upload/<32 hex digits>.png"), or "" for another path.
std::string upload_name(const std::string& path) {
  constexpr std::string_view prefix = "/upload/";
  if (!path.starts_with(prefix)) return {};
  const std::string name = path.substr(prefix.size());
  // The first dot must stand at index 32 and everything from it on must be a known extension, so
  // "<32 digits>.png.txt" and names with a slash are refused. This keeps the name a single file
  // directly inside the upload directory. Testing the index first also keeps substr from being
  // called with npos, which would throw.
  const std::size_t dot = name.find('.');
  if (dot != 32 || !image_type(name.substr(dot))) return {};
  const bool hex = std::all_of(name.begin(), name.begin() + 32, [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
  });
  return hex ? name : std::string();
}

// HEAD shares the routes of GET. A method without a value here matches no route; answer deals with
// OPTIONS before it looks for one.
std::optional<Method> method_of(const std::string& name) {
  if (name == "GET" || name == "HEAD") return Method::get;
  if (name == "POST") return Method::post;
  if (name == "PUT") return Method::put;
  if (name == "DELETE") return Method::del;
  return std::nullopt;
}

ListenerLimits limits_of(const Settings& settings) {
  using std::chrono::seconds;
  ListenerLimits limits;
  limits.head = seconds(settings.head_timeout_seconds);
  limits.body_grace = seconds(settings.body_grace_seconds);
  limits.body_min_rate = static_cast<std::size_t>(settings.body_min_bytes_per_second);
  limits.body_gap = seconds(settings.body_read_gap_seconds);
  limits.body_budget = settings.body_budget();
  limits.tls_handshake = seconds(settings.tls_handshake_timeout_seconds);
  limits.idle = seconds(settings.keep_alive_idle_seconds);
  limits.write = seconds(settings.keep_alive_idle_seconds);
  limits.drain = seconds(settings.stop_drain_seconds);
  limits.per_address = static_cast<std::size_t>(settings.connections_per_address);
  limits.total = static_cast<std::size_t>(settings.connections_max);
  limits.io_threads = settings.event_threads();
  limits.trusted = TrustedProxies(settings.trusted_proxies);
  // A request at work holds a database connection, so there are as many workers as those.
  limits.workers = static_cast<int>(settings.connection_count());
  return limits;
}

}  // namespace

Server::Server(const Settings& settings, const Registry& registry, db::Pool& pool)
    : settings_(settings), registry_(registry), pool_(pool) {
  install_routes();
  const TlsFiles tls{settings.tls_cert, settings.tls_key};
  const bool secure = !settings.tls_cert.empty() || !settings.tls_key.empty();
  listener_ = std::make_unique<Listener>(
      limits_of(settings), secure ? &tls : nullptr,
      [this](const Request& req) -> std::size_t {
        const Installed* installed = route_of(req);
        if (!installed || installed->route->method == Method::get) return std::size_t{0};
        std::int64_t limit = settings_.body_max_bytes;
        if (installed->route->carries_file) {
          limit = std::max(limit, settings_.upload_body_max_bytes());
        }
        return static_cast<std::size_t>(limit);
      },
      [](const Request& req) {
        // Probes and preflights ask nothing of the database: answered on the loop. The
        // readiness probe asks it on a connection of its own with a short time-out: it never
        // waits for a place behind the requests at work.
        const bool get = req.method == "GET" || req.method == "HEAD";
        if (req.method == "OPTIONS" || (get && (req.path == "/healthz" || req.path == "/metrics")))
          return Lane::loop;
        return get && req.path == "/readyz" ? Lane::apart : Lane::place;
      },
      [this](Request& req, bool too_large, Response& res) { answer(req, too_large, res); });
  // Past the drain time, the database is told to cancel the statements of requests still at
  // work: they fail, their transactions roll back, and the stop ends.
  listener_->on_overdue([this] { pool_.cancel_all(); });
}

// The listener's callbacks use this object's tables and references, so it is stopped before any
// member goes away.
Server::~Server() { stop(); }

int Server::bind() { return listener_->bind(settings_.host(), settings_.port()); }

bool Server::run() { return listener_->run(); }

void Server::stop() {
  std::call_once(ticks_ended_, [this] {
    if (end_ticks_) end_ticks_();
  });
  listener_->stop();
}

void Server::watchdog(std::chrono::milliseconds period, std::function<void()> ping) {
  end_ticks_ = listener_->watchdog(period, std::move(ping));
}

void Server::allow_cors(const Request& req, Response& res) const {
  std::string origin = req.get_header_value("Origin");
  if (origin.empty()) return;
  bool allowed = origin == kDesktopOrigin ||
                 std::find(settings_.allow_origins.begin(), settings_.allow_origins.end(),
                           origin) != settings_.allow_origins.end();
  res.set_header("Vary", "Origin");
  if (!allowed) return;
  res.set_header("Access-Control-Allow-Origin", origin);
  res.set_header("Access-Control-Allow-Methods", "GET, POST, PUT, DELETE, OPTIONS");
  res.set_header("Access-Control-Allow-Headers",
                 "Authorization, Content-Type, " + std::string(auth::kBackgroundHeader));
  res.set_header("Access-Control-Max-Age", "600");
}

const Server::Installed* Server::route_of(Method method, const std::string& path) const {
  const auto& routes = routes_[static_cast<std::size_t>(method)];
  const auto found = routes.find(path);
  return found == routes.end() ? nullptr : &found->second;
}

const Server::Installed* Server::route_of(const Request& req) const {
  const std::optional<Method> method = method_of(req.method);
  return method ? route_of(*method, req.path) : nullptr;
}

void Server::install_routes() {
  std::vector<std::string> operations(std::begin(kPseudoNames), std::end(kPseudoNames));
  constexpr std::string_view order_prefix = "/api/v1/order/";
  for (const Route& route : registry_.routes()) {
    if (route.path.starts_with("/api/v1/test/") && !settings_.test_hooks) continue;
    auto& routes = routes_[static_cast<std::size_t>(route.method)];
    if (routes.contains(route.path)) continue;  // the first registered wins
    routes.emplace(route.path, Installed{&route, operations.size()});
    // Orders added per kind are the successful answers of each kind's add.
    if (route.method == Method::post && route.path.starts_with(order_prefix) &&
        route.path.ends_with("/add")) {
      std::string kind = route.path.substr(order_prefix.size());
      kind.resize(kind.size() - std::string_view("/add").size());
      if (kind.find('/') == std::string::npos) order_adds_.emplace_back(kind, operations.size());
    }
    operations.push_back(std::string(method_name(route.method)) + " " + route.path);
  }
  metrics_ = std::make_unique<ops::Metrics>(std::move(operations));
  if (!settings_.metrics_token.empty()) {
    metrics_token_digest_ = util::sha256_hex(settings_.metrics_token);
  }
}

void Server::answer(Request& req, bool too_large, Response& res) const {
  const auto started = std::chrono::steady_clock::now();
  metrics_->begin_request();
  Outcome outcome;
  outcome.id = ops::request_id(req.get_header_value("X-Request-Id"));
  try {
    dispatch(req, too_large, res, outcome);
  } catch (const std::exception& e) {
    std::cerr << "lanxi-order-server: id=" << outcome.id << " " << req.path << ": " << e.what()
              << std::endl;
    res = Response{};
    send(res, refuse("服务器内部错误", kInternal));
    outcome.code = kInternal;
  }
  allow_cors(req, res);
  res.set_header("X-Request-Id", outcome.id);
  const auto elapsed = std::chrono::steady_clock::now() - started;
  metrics_->record(outcome.op, outcome.code.value_or(res.status), elapsed);
  metrics_->end_request();
  ops::write_request_line({outcome.id, req.remote_addr, req.method, req.path, res.status,
                           outcome.code, elapsed, outcome.account});
}

void Server::dispatch(Request& req, bool too_large, Response& res, Outcome& outcome) const {
  const bool get = req.method == "GET" || req.method == "HEAD";
  if (req.method == "OPTIONS") {
    outcome.op = kPreflight;
    res.status = 204;
  } else if (const Installed* installed = route_of(req)) {
    const Route& route = *installed->route;
    outcome.op = installed->op;
    FormRead form = FormRead::complete;
    if (!too_large && req.is_multipart_form_data()) {
      form = parse_multipart(req.get_header_value("Content-Type"), req.body, req.files);
      req.body.clear();
    }
    // A read's body is read past and dropped, as it never carries anything.
    if ((too_large && route.method != Method::get) || form == FormRead::too_many_parts) {
      res.status = 413;
    } else if (form == FormRead::malformed) {
      res.status = 400;
    } else {
      handle(route, req, res, outcome);
    }
  } else if (get && req.path == "/healthz") {
    outcome.op = kHealth;
    send_text(res, 200, "ok\n");  // the process answers: nothing else is asked
  } else if (get && req.path == "/readyz") {
    outcome.op = kReady;
    serve_ready(res);
  } else if (get && req.path == "/metrics") {
    outcome.op = kMetrics;
    serve_metrics(req, res);
  } else if (const std::string name = upload_name(req.path); !name.empty() && get) {
    outcome.op = kUpload;
    serve_upload(name, res);
  } else {
    outcome.op = kUnmatched;
    res.status = 404;
  }
}

// Ready when the database answers and holds every migration this program knows. Asked on a
// connection of its own with a short time-out (opened again after a failure), so the answer
// never waits behind the requests at work for a place, nor long for a database that is gone.
void Server::serve_ready(Response& res) const {
  try {
    std::lock_guard lock(ready_mutex_);
    if (!ready_db_ || !ready_db_->healthy()) {
      ready_db_.reset();
      std::string url = pool_.url();
      if (pool_.engine() == db::Engine::postgresql) {
        url += url.find('?') == std::string::npos ? "?" : "&";
        url += "connect_timeout=" + std::to_string(kReadyTimeoutSeconds);
      }
      auto opened = db::open(url);
      if (pool_.engine() == db::Engine::postgresql) {
        opened->execute("SET statement_timeout = " + std::to_string(kReadyTimeoutSeconds * 1000));
      }
      ready_db_ = std::move(opened);
    }
    const auto known = db::migrations(pool_.engine());
    db::Transaction tx(*ready_db_, false);
    const bool current =
        known.empty() ||
        ready_db_->scalar("SELECT COUNT(*) FROM schema_migrations WHERE version = ?",
                          {known.back().version}) == 1;
    tx.commit();
    if (current) return send_text(res, 200, "ready\n");
    std::cerr << "lanxi-order-server: not ready: migration " << known.back().version
              << " is not applied" << std::endl;
  } catch (const std::exception& e) {
    std::cerr << "lanxi-order-server: not ready: " << e.what() << std::endl;
    std::lock_guard lock(ready_mutex_);
    ready_db_.reset();
  }
  send_text(res, 503, "not ready\n");
}

// Closed (404) without a token in the settings; with one, only a caller sending it may read.
void Server::serve_metrics(const Request& req, Response& res) const {
  if (metrics_token_digest_.empty()) {
    res.status = 404;
    return;
  }
  const std::string header = req.get_header_value("Authorization");
  constexpr std::string_view prefix = "Bearer ";
  const std::string sent = header.starts_with(prefix) ? header.substr(prefix.size()) : "";
  // Digests of equal length, compared in constant time: neither the token's bytes nor its length
  // can be found from how long a refusal takes.
  if (!util::equal_secret(util::sha256_hex(sent), metrics_token_digest_)) {
    send_text(res, 401, "unauthorized\n");
    res.set_header("WWW-Authenticate", "Bearer");
    return;
  }
  send_text(res, 200, metrics_text(), "text/plain; version=0.0.4; charset=utf-8");
}

std::string Server::metrics_text() const {
  const db::Pool::Usage pool = pool_.usage();
  std::string out =
      metrics_->render({listener_->open_connections(), listener_->body_bytes_held(),
                        settings_.body_budget(), listener_->refused_per_address(),
                        listener_->refused_total(), pool.in_use, pool.waiting, pool.size});
  out.append("# HELP lanxi_orders_added_total Orders added, by kind.\n");
  out.append("# TYPE lanxi_orders_added_total counter\n");
  for (const auto& [kind, op] : order_adds_) {
    out.append("lanxi_orders_added_total{kind=\"" + ops::label_value(kind) + "\"} " +
               std::to_string(metrics_->count(op, kOk)) + "\n");
  }
  // A database that does not answer leaves its figures out of this scrape; readyz reports it.
  if (!registry_.scrapes().empty()) {
    try {
      auto lease = pool_.acquire();
      db::Transaction tx(*lease, false);
      for (const ScrapeStep& step : registry_.scrapes()) out.append(step(*lease));
      tx.commit();
    } catch (const std::exception& e) {
      std::cerr << "lanxi-order-server: metrics: " << e.what() << std::endl;
    }
  }
  return out;
}

// Uploaded images, stored under random names by the upload operation.
void Server::serve_upload(const std::string& name, Response& res) const {
  std::filesystem::path file = std::filesystem::path(settings_.data_dir) / "upload" / name;
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    res.status = 404;
    return;
  }
  res.body.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // image_type cannot return null here: upload_name accepted the name only after the same lookup
  // succeeded.
  res.set_header("Content-Type", image_type(file.extension().string()));
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_header("Cache-Control", "public, max-age=86400");
}

void Server::handle(const Route& route, const Request& req, Response& res, Outcome& outcome) const {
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
    if (ctx.signed_in()) outcome.account = ctx.user().user_name;
    if (route.method != Method::get && !logged) {
      // The operation wrote nothing (refused, or a read): the row stands alone.
      db::Transaction tx(*lease);
      write_oper_log(*lease, route, req, body, ctx.client_ip,
                     ctx.signed_in() ? &ctx.user() : nullptr, reply);
      tx.commit();
    }
  } catch (const std::exception& e) {
    std::cerr << "lanxi-order-server: id=" << outcome.id << " " << route.path << ": " << e.what()
              << std::endl;
    // A refusal stays one when only its own log row failed: the refused operation wrote nothing.
    if (reply.code == kOk) reply = refuse("服务器内部错误", kInternal);
  }
  send(res, reply);
  outcome.code = reply.code;
}

Reply Server::run_operation(const Route& route, Context& ctx, bool& logged) const {
  const Request& req = ctx.request;
  for (int attempt = 1;; ++attempt) {
    std::optional<auth::SessionTouch> touch;
    // One run in one transaction: the session check, the access check, the operation and its
    // log row. A read (GET) does not take SQLite's write lock up front, so reads run side by
    // side; a GET that also writes and meets contention runs again holding the lock from the
    // start.
    const auto run = [&]() -> Reply {
      db::Transaction tx(ctx.db, route.method != Method::get || attempt > 1);
      if (route.access.kind != Access::Kind::open || !bearer_token(req).empty()) {
        ctx.token = bearer_token(req);
        std::optional<auth::SignedIn> signed_in = auth::authenticate(ctx.db, settings_, ctx.token);
        if (signed_in) {
          touch = std::move(signed_in->touch);
          ctx.set_user(std::move(signed_in->principal));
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
    };
    try {
      Reply reply = run();
      if (touch && auth::renews_idle_clock(route.method == Method::get,
                                           req.get_header_value(auth::kBackgroundHeader))) {
        // The answer stands whatever becomes of the idle clock: a failed write is tried again
        // by the session's next request.
        try {
          auth::touch_session(ctx.db, *touch);
        } catch (const db::Error& e) {
          std::cerr << "lanxi-order-server: session idle clock: " << e.what() << std::endl;
        }
      }
      return reply;
    } catch (const Refusal& r) {
      return refuse(r.what(), r.code());
    } catch (const db::Error& e) {
      if (!e.retryable() || attempt >= kAttempts) throw;
      ops::count_db_retry();
      logged = false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20 * attempt));
    }
  }
}

}  // namespace lanxi::http
