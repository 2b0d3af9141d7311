// lanxi-order-server [--config FILE] [--listen HOST:PORT] [--database URL] [--data-dir DIR]
//                    [--allow-origin ORIGIN]... [--tls-cert FILE --tls-key FILE] [--test-hooks]
//                    [--demo] [seed | routes | backup --to FILE | restore --from FILE |
//                    remove-demo | reset-password ACCOUNT]
#include <curl/curl.h>
#include <malloc.h>
#include <pthread.h>

#include <csignal>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "auth/session.hpp"
#include "backup/backup.hpp"
#include "db/migrate.hpp"
#include "db/pool.hpp"
#include "http/server.hpp"
#include "main/startup.hpp"
#include "modules.hpp"
#include "ops/notify.hpp"
#include "order/demo_orders.hpp"
#include "order/order_command.hpp"
#include "order/shared/attachment_sweep.hpp"
#include "util/clock.hpp"
#include "util/crypto.hpp"

namespace {

// `lanxi-order-server routes`: every operation with what it requires (the README's table).
void print_routes(const lanxi::http::Registry& registry) {
  using Kind = lanxi::http::Access::Kind;
  for (const auto& r : registry.routes()) {
    std::string access;
    if (r.access.kind == Kind::open) access = "none (open)";
    if (r.access.kind == Kind::signed_in) access = "signed in";
    for (const auto& name : r.access.names) access += (access.empty() ? "" : " or ") + name;
    std::cout << lanxi::http::method_name(r.method) << ' ' << r.path << '\t' << access << '\n';
  }
}

// Takes `flag VALUE` out of the arguments (the file of backup and restore, the account of
// reset-password); "" when absent.
std::string take_file_argument(std::vector<std::string>& args, const std::string& flag) {
  for (std::size_t i = 0; i + 1 < args.size(); ++i) {
    if (args[i] == flag) {
      std::string file = args[i + 1];
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                 args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      return file;
    }
  }
  return {};
}

// `reset-password ACCOUNT`: a new generated password for the account, printed once; whoever held
// the old one is signed out.
int reset_password(lanxi::db::Connection& db, const std::string& account) {
  if (account.empty()) throw std::invalid_argument("reset-password needs an account name");
  const std::string password = lanxi::util::random_hex(8);
  lanxi::db::Transaction tx(db);
  const std::int64_t id = db.scalar("SELECT id FROM sys_user WHERE user_name = ?", {account});
  if (id == 0) {
    std::cerr << "lanxi-order-server: no account " << account << std::endl;
    return 1;
  }
  db.execute("UPDATE sys_user SET user_password = ?, updated_at = ? WHERE id = ?",
             {lanxi::util::hash_password(password), lanxi::util::now_text(), id});
  lanxi::auth::revoke_other_sessions(db, id, 0);
  tx.commit();
  std::cout << "account " << account << " password " << password << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A request allocates and frees a few hundred KiB. By default each request thread's heap hands
  // its free top back to the system after the request, and the next request takes every page
  // back with a page fault: a sixth of a list request's time. Heaps keep up to 64 MiB free
  // instead; only blocks of 16 MiB and more are mapped on their own.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  if (auto code = lanxi::order::runCommandLine(argc, argv)) return *code;
  try {
    lanxi::Settings settings;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string backup_to = take_file_argument(args, "--to");
    std::string restore_from = take_file_argument(args, "--from");
    std::string account = take_file_argument(args, "reset-password");
    if (!account.empty()) args.push_back("reset-password");
    std::string command = lanxi::load_settings(settings, args);
    lanxi::validate(settings);
    lanxi::util::use_time_zone(settings.time_zone);
    if (command == "backup" || command == "restore") {
      if ((command == "backup" ? backup_to : restore_from).empty()) {
        throw std::invalid_argument(command + " needs " +
                                    (command == "backup" ? "--to FILE" : "--from FILE"));
      }
      const std::string attachments = settings.data_dir + "/attachments";
      return command == "backup" ? lanxi::backup::run_backup(settings.database_url(), backup_to,
                                                             std::cout, std::cerr, attachments)
                                 : lanxi::backup::run_restore(restore_from, settings.database_url(),
                                                              std::cout, std::cerr, attachments);
    }
    lanxi::util::crypto_init();
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::filesystem::create_directories(settings.data_dir);

    lanxi::http::Registry registry;
    lanxi::register_modules(registry);
    if (command == "routes") {
      print_routes(registry);
      return 0;
    }
    lanxi::db::Pool pool(settings.database_url(), settings.connection_count());
    {
      auto db = pool.acquire();
      if (command == "seed") {
        lanxi::db::migrate(*db);
        lanxi::run_seed(*db, settings, registry, std::cout);
        std::cout << "seed complete" << std::endl;
        return 0;
      }
      if (command == "remove-demo" || command == "reset-password") {
        lanxi::db::migrate(*db);
        return command == "remove-demo" ? lanxi::order::removeDemoData(*db, std::cout, std::cerr)
                                        : reset_password(*db, account);
      }
      lanxi::prepare_database(*db, settings, registry, std::cout);
    }

    // SIGINT and SIGTERM are taken by a waiting thread, never by a handler interrupting a
    // request thread; the signal mask is inherited by every thread started after this.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

    lanxi::http::Server server(settings, registry, pool);
    int port = server.bind();
    if (port < 0) throw std::runtime_error("cannot listen on " + settings.listen);
    // Under systemd's watchdog, the pings stop when an event loop no longer turns or the
    // requests at work no longer progress, and systemd restarts the server.
    if (const auto period = lanxi::ops::watchdog_interval(); period.count() > 0) {
      server.watchdog(period, lanxi::ops::notify_watchdog);
    }
    // Expired draft uploads, deleted orders' attachments and files no row names.
    lanxi::order::AttachmentSweeper sweeper(pool, settings);
    std::thread waiter([&] {
      int signal = 0;
      sigwait(&stop_signals, &signal);
      lanxi::ops::notify_stopping();
      server.stop();
    });
    waiter.detach();
    std::cout << "lanxi-order-server listening on " << settings.host() << ":" << port
              << (settings.tls_cert.empty() ? " (HTTP)" : " (HTTPS)") << std::endl;
    std::cout << "lanxi-order-server: " << lanxi::processor_count() << " processors, "
              << settings.event_threads() << " event loops, " << settings.connection_count()
              << " database connections" << std::endl;
    lanxi::ops::notify_ready();  // migrated, seeded and listening
    return server.run() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "lanxi-order-server: " << e.what() << std::endl;
    return 1;
  }
}
