// lanxi-host-driver: plays a scenario against the desktop program's own window and web view
// (the same platform library and start-up as lanxi-orders), for the smoke test under Xvfb.
//   lanxi-host-driver [--store app|fixture] --profile DIR [--root DIR] [--out DIR] SCENARIO
// Scripts named by eval-file are read below --root, screenshots written below --out (both
// default to the working folder).
// Each part of the scenario between `restart` lines runs in a fresh process on the same
// profile, exactly like quitting and starting the program again; a part ending in `kill`
// ends its process with SIGKILL, like a crash, and must end that way.
#include <glib.h>
#include <sys/wait.h>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "app/context.hpp"
#include "app/icons.hpp"
#include "app/startup.hpp"
#include "platform/gtk_webkit.hpp"
#include "runner.hpp"
#include "scenario.hpp"
#include "store/app_assets.hpp"

namespace lanxi::store::generated {
extern const Table fixture_assets;
}

namespace {

namespace fs = std::filesystem;
using namespace lanxi;

struct Options {
  std::string store = "app";
  fs::path profile;
  fs::path root = fs::current_path();
  fs::path out = fs::current_path();
  fs::path scenario;
  int segment = -1;  // set in the child processes only
};

bool parse(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    const bool has_value = i + 1 < argc;
    if (flag == "--store" && has_value) {
      options.store = argv[++i];
    } else if (flag == "--profile" && has_value) {
      options.profile = fs::absolute(argv[++i]);
    } else if (flag == "--root" && has_value) {
      options.root = fs::absolute(argv[++i]);
    } else if (flag == "--out" && has_value) {
      options.out = fs::absolute(argv[++i]);
    } else if (flag == "--segment" && has_value) {
      options.segment = std::stoi(argv[++i]);
    } else if (options.scenario.empty() && !flag.starts_with("--")) {
      options.scenario = flag;
    } else {
      return false;
    }
  }
  return !options.profile.empty() && !options.scenario.empty() &&
         (options.store == "app" || options.store == "fixture");
}

// One program run: the window from the usual start-up, then the segment's steps.
int run_segment(const Options& options, std::vector<smoke::Step> steps) {
  const store::Table& assets =
      options.store == "app" ? store::app_assets() : store::generated::fixture_assets;
  const app::AppContext context =
      app::build_on_worker([&] { return app::build_context(assets, app::icon_images()); });
  platform::gtk::init_toolkit(context);
  const fs::path downloads = options.profile / "downloads";
  platform::gtk::ShellOptions shell_options;
  // Stands in for the save dialog: every download goes to the profile's downloads folder.
  shell_options.choose_save_location = [downloads](GtkWindow*, const std::string& name, auto done) {
    fs::create_directories(downloads);
    done((downloads / name).string());
  };
  // Stands in for the print dialog: every print becomes a PDF file in the profile's folder.
  shell_options.print = platform::print_to_pdf_files(options.profile / "prints");
  platform::gtk::Shell shell(context, {options.profile / "data", options.profile / "cache"},
                             std::move(shell_options));
  shell.open();
  smoke::Runner runner(shell, std::move(steps),
                       {options.root, options.out, downloads, options.profile / "prints"});
  return runner.run() ? 0 : 1;
}

// Whether the segment's process ended as it should: by the SIGKILL of its last step, or with
// status 0.
bool ended_as_planned(const std::vector<smoke::Step>& segment, gint status, GError** error) {
  if (segment.empty() || segment.back().verb != "kill") {
    return g_spawn_check_wait_status(status, error);
  }
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
  g_set_error_literal(error, G_SPAWN_EXIT_ERROR, 0, "the run did not end by SIGKILL");
  return false;
}

int run_all(int argc, char** argv, const smoke::Segments& segments) {
  for (std::size_t k = 0; k < segments.size(); ++k) {
    std::cout << (k == 0 ? "start" : "restart") << std::endl;
    std::vector<gchar*> child(argv, argv + argc);
    std::string index = std::to_string(k);
    child.push_back(const_cast<gchar*>("--segment"));
    child.push_back(index.data());
    child.push_back(nullptr);
    gint status = 0;
    GError* error = nullptr;
    if (!g_spawn_sync(nullptr, child.data(), nullptr, G_SPAWN_CHILD_INHERITS_STDIN, nullptr,
                      nullptr, nullptr, nullptr, &status, &error) ||
        !ended_as_planned(segments[k], status, &error)) {
      std::cout << "segment " << k << " failed: " << (error ? error->message : "") << std::endl;
      if (error) g_error_free(error);
      return 1;
    }
  }
  std::cout << "scenario passed" << std::endl;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::cerr << "usage: lanxi-host-driver [--store app|fixture] --profile DIR [--root DIR] "
                 "[--out DIR] SCENARIO\n";
    return 2;
  }
  try {
    std::ifstream in(options.scenario);
    if (!in) throw std::runtime_error("cannot read " + options.scenario.string());
    const smoke::Segments segments = smoke::parse_scenario(
        {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()});
    if (options.segment < 0) {
      argv[0] = const_cast<char*>("/proc/self/exe");
      return run_all(argc, argv, segments);
    }
    return run_segment(options, segments.at(static_cast<std::size_t>(options.segment)));
  } catch (const std::exception& error) {
    std::cerr << "lanxi-host-driver: " << error.what() << '\n';
    return 1;
  }
}
