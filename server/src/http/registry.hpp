// Where modules declare their operations and seed steps (see server/FRAMEWORK.md).
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "config/settings.hpp"
#include "db/db.hpp"
#include "http/context.hpp"

namespace lanxi::http {

enum class Method { get, post, put, del };
const char* method_name(Method m);

// Who may call an operation.
struct Access {
  enum class Kind { open, signed_in, granted } kind = Kind::granted;
  std::vector<std::string> names;  // granted: any one of these names (or "*/*/*")

  static Access open() { return {Kind::open, {}}; }
  static Access signed_in() { return {Kind::signed_in, {}}; }
  static Access any_of(std::vector<std::string> names) { return {Kind::granted, std::move(names)}; }
};

using Handler = std::function<Reply(Context&)>;

struct Route {
  Method method;
  std::string path;    // full path, "/api/v1/…"
  std::string module;  // module title, written to the operation log
  Access access;
  Handler handler;
  // Its body may carry a file of up to `attachment_max_bytes` (beside the form's other fields),
  // so its body limit is that rather than `body_max_bytes`.
  bool carries_file = false;
};

struct SeedContext {
  db::Connection& db;
  const Settings& settings;
  std::ostream& out;  // where generated passwords are printed
};
using SeedStep = std::function<void(SeedContext&)>;

struct Seed {
  int order;
  std::string name;
  SeedStep step;
};

// Figures read from the database at each scrape of /metrics, in the exposition format.
using ScrapeStep = std::function<std::string(db::Connection&)>;

class Registry {
 public:
  class Module {
   public:
    // `path` is relative to /api/v1/ ("system/user/list"). Without `access` the operation needs
    // the permission string "api/v1/" + path.
    Module& get(const std::string& path, Handler h) { return add(Method::get, path, std::move(h)); }
    Module& post(const std::string& path, Handler h) {
      return add(Method::post, path, std::move(h));
    }
    Module& put(const std::string& path, Handler h) { return add(Method::put, path, std::move(h)); }
    Module& del(const std::string& path, Handler h) { return add(Method::del, path, std::move(h)); }
    Module& get(const std::string& path, Access a, Handler h) {
      return add(Method::get, path, std::move(h), std::move(a));
    }
    Module& post(const std::string& path, Access a, Handler h) {
      return add(Method::post, path, std::move(h), std::move(a));
    }
    Module& put(const std::string& path, Access a, Handler h) {
      return add(Method::put, path, std::move(h), std::move(a));
    }
    Module& del(const std::string& path, Access a, Handler h) {
      return add(Method::del, path, std::move(h), std::move(a));
    }
    // A POST of a multipart form carrying a file (see Route::carries_file).
    Module& upload(const std::string& path, Access a, Handler h) {
      add(Method::post, path, std::move(h), std::move(a));
      registry_.routes_.back().carries_file = true;
      return *this;
    }

   private:
    friend class Registry;
    Module(Registry& r, std::string title) : registry_(r), title_(std::move(title)) {}
    Module& add(Method m, const std::string& path, Handler h, std::optional<Access> a = {});
    Registry& registry_;
    std::string title_;
  };

  // Starts a group of operations; `title` names the module in the operation log ("用户管理").
  Module module(std::string title) { return Module(*this, std::move(title)); }
  // Adds a seed step; steps run in ascending `order` (see FRAMEWORK.md for the ranges).
  void seed(int order, std::string name, SeedStep step);
  // Adds figures to the metrics, read in a read-only transaction of their own at each scrape.
  void scrape(ScrapeStep step) { scrapes_.push_back(std::move(step)); }

  const std::vector<Route>& routes() const { return routes_; }
  std::vector<Seed> seeds() const;  // sorted by order
  const std::vector<ScrapeStep>& scrapes() const { return scrapes_; }

 private:
  std::vector<Route> routes_;
  std::vector<Seed> seeds_;
  std::vector<ScrapeStep> scrapes_;
};

// The permission string of an operation path: "/api/v1/system/menu/add" → "api/v1/system/menu/add".
std::string permission_of(const std::string& full_path);

}  // namespace lanxi::http
