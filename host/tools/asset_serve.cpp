// asset-serve: serves the packed web application over HTTP on the loopback interface, through
// the same store and resolver as the desktop program, so browser tests see the real assets.
//   asset-serve --port N
#include <httplib.h>

#include <charconv>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "store/app_assets.hpp"
#include "store/resolver.hpp"

namespace {

httplib::Server* running = nullptr;

void stop(int) {
  if (running != nullptr) running->stop();
}

int usage() {
  std::cerr << "usage: asset-serve --port N\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string_view(argv[1]) != "--port") return usage();
  const std::string_view text = argv[2];
  int port = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
  if (error != std::errc{} || end != text.data() + text.size() || port < 1 || port > 65535) {
    return usage();
  }

  httplib::Server server;
  server.Get(".*", [](const httplib::Request& request, httplib::Response& response) {
    // The raw target, not httplib's decoded path: the resolver does its own decoding.
    const lanxi::store::Response answer = lanxi::store::resolve(
        lanxi::store::app_assets(), lanxi::store::path_of_uri(request.target));
    response.status = answer.status;
    response.set_header(lanxi::store::kTypeOptionsHeader, lanxi::store::kTypeOptions);
    if (answer.status == 200) {
      response.set_content(reinterpret_cast<const char*>(answer.body.data.get()), answer.body.size,
                           std::string(answer.content_type).c_str());
    }
  });
  // The store is read-only.
  const auto refuse = [](const httplib::Request&, httplib::Response& response) {
    response.status = 405;
  };
  server.Post(".*", refuse);
  server.Put(".*", refuse);
  server.Patch(".*", refuse);
  server.Delete(".*", refuse);
  running = &server;
  std::signal(SIGINT, stop);
  std::signal(SIGTERM, stop);
  if (!server.bind_to_port("127.0.0.1", port)) {
    std::cerr << "asset-serve: cannot listen on 127.0.0.1:" << port << '\n';
    return EXIT_FAILURE;
  }
  std::cout << "asset-serve: http://127.0.0.1:" << port << '/' << std::endl;
  server.listen_after_bind();
  return EXIT_SUCCESS;
}
