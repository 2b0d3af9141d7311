/*
 * Collects the routes and seed steps that modules declare, refusing a second route with the same
 * method and path, and hands the seeds out in running order.
 */
#include "http/registry.hpp"

#include <algorithm>
#include <stdexcept>

namespace lanxi::http {

const char* method_name(Method m) {
  switch (m) {
    case Method::get:
      return "GET";
    case Method::post:
      return "POST";
    case Method::put:
      return "PUT";
    case Method::del:
      return "DELETE";
  }
  return "";
}

std::string permission_of(const std::string& full_path) {
  return full_path.starts_with('/') ? full_path.substr(1) : full_path;
}

Registry::Module& Registry::Module::add(Method m, const std::string& path, Handler h,
                                        std::optional<Access> a) {
  // "system/user/list" becomes "/api/v1/system/user/list", and its default permission is that
  // without the leading slash.
  std::string full = "/api/v1/" + path;
  for (const Route& r : registry_.routes_) {
    if (r.method == m && r.path == full)
      throw std::logic_error("operation registered twice: " + full);
  }
  Access access = a ? std::move(*a) : Access::any_of({permission_of(full)});
  registry_.routes_.push_back(Route{m, full, title_, std::move(access), std::move(h)});
  return *this;
}

void Registry::seed(int order, std::string name, SeedStep step) {
  seeds_.push_back(Seed{order, std::move(name), std::move(step)});
}

std::vector<Seed> Registry::seeds() const {
  std::vector<Seed> out = seeds_;
  // Sorts a copy, and stably, so seeds with equal `order` run in the order they were registered.
  std::stable_sort(out.begin(), out.end(),
                   [](const Seed& a, const Seed& b) { return a.order < b.order; });
  return out;
}

}  // namespace lanxi::http
