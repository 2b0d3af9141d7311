/*
 * Plays a list of scenario steps one after another against the shell's window and web view, on the
 * GTK main loop. run queues the first step and blocks in gtk_main; start acts on one step,
 * directly or through poll and evaluate, and the outcome reaches pass or fail, which queue what
 * comes next. generation_ changes when a step begins or ends, and callbacks holding an older
 * number do nothing, so a late answer cannot count for another step. finish closes the window, and
 * run then reports success only if the steps ran out without a failure.
 */
#include "runner.hpp"

#include <cairo.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

namespace lanxi::smoke {

namespace {

constexpr gint64 kStepBoundMicros = 60 * G_USEC_PER_SEC;
constexpr guint kPollMillis = 100;

// Runs `action` once after `millis` on the event loop.
void after(guint millis, std::function<void()> action) {
  // The function moves to the heap because GLib carries only one pointer; release() below hands
  // its ownership to the timer.
  auto held = std::make_unique<std::function<void()>>(std::move(action));
  g_timeout_add_full(
      G_PRIORITY_DEFAULT, millis,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      held.release(),
      [](gpointer data) {
        // GLib calls this when the timer source is destroyed, after its single run, so the
        // temporary unique_ptr frees the function exactly once.
        std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(data));
      });
}

// An empty file gives ok = true and an empty text; only a file that cannot be opened gives ok =
// false. Callers must therefore look at ok, not at the text.
std::string read_text(const std::filesystem::path& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Splits "left => right" at the last arrow.
bool split_arrow(const std::string& text, std::string& left, std::string& right) {
  // The last arrow counts because the left side may be JavaScript with arrows of its own:
  // "[1,2].map(x => x * 2) => [2,4]" gives "[1,2].map(x => x * 2)" and "[2,4]". The right side can
  // thus never contain " => ".
  const auto arrow = text.rfind(" => ");
  if (arrow == std::string::npos) return false;
  left = text.substr(0, arrow);
  right = text.substr(arrow + 4);
  return true;
}

// The text of a finished PDF file (pdftotext), or nothing while the file is missing or still
// being written.
std::string pdf_text(const std::filesystem::path& path) {
  bool ok = false;
  const std::string bytes = read_text(path, ok);
  if (!ok || bytes.find("%%EOF") == std::string::npos) return {};
  std::string file = path.string();
  std::vector<gchar*> command{const_cast<gchar*>("pdftotext"), file.data(), const_cast<gchar*>("-"),
                              nullptr};
  gchar* out = nullptr;
  gint status = 0;
  if (!g_spawn_sync(nullptr, command.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                    nullptr, &status, nullptr)) {
    return {};
  }
  std::string text = out ? out : "";
  g_free(out);
  // A failing pdftotext yields the same empty text as an unfinished file, so the poll in
  // expect-print tries again instead of ending the run.
  return g_spawn_check_wait_status(status, nullptr) ? text : std::string();
}

// Presses and releases one key in the view, as the keyboard would: a key event with the key's
// hardware code, delivered to the view through GTK's event handling, so the page receives
// trusted keydown and keyup events (Tab moves the focus, Enter activates).
void press_keyval(GtkWidget* view, guint keyval, GdkModifierType state = GdkModifierType{}) {
  GdkWindow* window = gtk_widget_get_window(view);
  GdkDisplay* display = gdk_window_get_display(window);
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count);
  // Key events go to the widget that has the focus, so the view must hold it before the first
  // event is sent.
  if (!gtk_widget_has_focus(view)) gtk_widget_grab_focus(view);
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    // gdk_event_free drops a reference to the event's window, so the event needs one of its own.
    event->key.window = GDK_WINDOW(g_object_ref(window));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.state = state;
    // A key value may sit on several keys of the layout; the first entry is used. A character the
    // layout lacks is sent with code 0 and is then known by its key value alone.
    event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
    event->key.group = count > 0 ? static_cast<guint8>(keys[0].group) : 0;
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  g_free(keys);
}

// A key by its GDK name, after "Shift+" or "Control+" as many as held ("Shift+Tab" is the
// backward Tab, ISO_Left_Tab, as GTK delivers it).
bool press_key(GtkWidget* view, const std::string& combination) {
  std::string name = combination;
  int state = 0;
  // The prefixes are tried once each in this order, so "Shift+Control+a" loses both, while
  // "Control+Shift+a" keeps "Shift+a", which is no key name and makes the function return false.
  for (const auto& [prefix, mask] : {std::pair<std::string, int>{"Shift+", GDK_SHIFT_MASK},
                                     std::pair<std::string, int>{"Control+", GDK_CONTROL_MASK}}) {
    if (name.rfind(prefix, 0) == 0) {
      name = name.substr(prefix.size());
      state |= mask;
    }
  }
  if ((state & GDK_SHIFT_MASK) && name == "Tab") name = "ISO_Left_Tab";
  const guint keyval = gdk_keyval_from_name(name.c_str());
  if (keyval == GDK_KEY_VoidSymbol || keyval == 0) return false;
  press_keyval(view, keyval, static_cast<GdkModifierType>(state));
  return true;
}

// Reads "800 600" as 800 and 600: the second strtol starts where the first stopped and skips the
// blank. "800x600" fails because no number starts at "x", and "800 600 1" because text is left
// over.
bool parse_size(const std::string& text, int& width, int& height) {
  char* end = nullptr;
  width = static_cast<int>(std::strtol(text.c_str(), &end, 10));
  height = static_cast<int>(std::strtol(end, &end, 10));
  return width > 0 && height > 0 && *end == '\0';
}

}  // namespace

Runner::Runner(platform::gtk::Shell& shell, std::vector<Step> steps, Paths paths)
    : shell_(shell), steps_(std::move(steps)), paths_(std::move(paths)) {
  WebKitWebView* view = shell_.view();
  handlers_.push_back(g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this));
  handlers_.push_back(g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), this));
  handlers_.push_back(g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_crash), this));
}

Runner::~Runner() {
  // The handlers carry this runner's address and the shell lives longer than the runner, so they
  // must be gone before it is. Once the window has been closed there may be no view left to
  // disconnect from.
  if (WebKitWebView* view = shell_.view()) {
    for (const gulong handler : handlers_) g_signal_handler_disconnect(view, handler);
  }
}

bool Runner::run() {
  // The first step is only queued here, so it runs inside gtk_main; a run with no steps would
  // otherwise ask the loop to quit before it had started.
  after(0, [this] { start_next(); });
  gtk_main();
  // If the window closes before the last step, failed_ is still false, but so is finished_, and
  // the run does not count as passed.
  return !failed_ && finished_;
}

void Runner::start_next() {
  ++generation_;
  if (failed_ || index_ == steps_.size()) {
    finish();
    return;
  }
  deadline_ = g_get_monotonic_time() + kStepBoundMicros;
  // Steps that wait for one answer (a script, a snapshot) get no second chance to notice the
  // bound; this catches them, and stays silent once the step has ended.
  const unsigned generation = generation_;
  // Fires after 61 seconds, one second later than deadline_, so a polling step gets to report its
  // own detail first.
  after(static_cast<guint>(kStepBoundMicros / 1000) + 1000, [this, generation] {
    if (generation == generation_) fail("no answer within the step's bound");
  });
  start(steps_[index_]);
}

void Runner::pass() {
  std::cout << "  ok    " << steps_[index_].line << ": " << steps_[index_].verb << ' '
            << steps_[index_].argument << std::endl;
  ++index_;
  // The new number silences the step's 61-second timer and its outstanding answers. The next step
  // starts from the loop rather than from here, so the callback that called pass returns first and
  // long scenarios do not nest calls.
  const unsigned generation = ++generation_;
  after(0, [this, generation] {
    if (generation == generation_) start_next();
  });
}

void Runner::fail(const std::string& why) {
  // The first reason wins; later failures on the way out are neither printed nor allowed to queue
  // a second finish.
  if (failed_) return;
  failed_ = true;
  // After the last step has passed, index_ equals steps_.size() until the window closes. If the
  // web process ends in that gap, the failure is reported against the last step.
  const Step& step = steps_[std::min(index_, steps_.size() - 1)];
  std::cout << "  FAIL  " << step.line << ": " << step.verb << ' ' << step.argument << "\n        "
            << why << std::endl;
  // Cancels a next step already queued by pass, as well as pending polls and answers.
  ++generation_;
  after(0, [this] { finish(); });
}

void Runner::finish() {
  if (!failed_) finished_ = true;
  // The user's way out: closing the window ends the event loop.
  if (GtkWindow* window = shell_.window()) {
    gtk_window_close(window);
  } else {
    gtk_main_quit();
  }
}

// Asks check again and again until it reports true, 100 ms after each negative answer. check may
// answer at once or later from a script; no new round starts before the answer. deadline_ belongs
// to the step, so time spent before the first round counts too, and a condition that holds is
// accepted even on a round that ends past it.
void Runner::poll(Check check) {
  const unsigned generation = generation_;
  check([this, generation, check](bool done, std::string detail) {
    if (generation != generation_) return;
    if (done) {
      pass();
    } else if (g_get_monotonic_time() > deadline_) {
      fail("still not so when the step's bound ran out: " + detail);
    } else {
      after(kPollMillis, [this, generation, check] {
        if (generation == generation_) poll(check);
      });
    }
  });
}

// Runs body as the body of an async function, so it must say "return" to give a value, and a
// returned promise is awaited. done gets the value as JSON text, or false with the error message,
// and is called later from the event loop; callers compare generation_ before they act on it.
void Runner::evaluate(const std::string& body,
                      std::function<void(bool ok, std::string result)> done) {
  auto held = std::make_unique<std::function<void(bool, std::string)>>(std::move(done));
  webkit_web_view_call_async_javascript_function(
      shell_.view(), body.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::function<void(bool, std::string)>> callback(
            static_cast<std::function<void(bool, std::string)>*>(data));
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(view), result, &error);
        if (value == nullptr) {
          const std::string message = error ? error->message : "no result";
          if (error) g_error_free(error);
          (*callback)(false, message);
          return;
        }
        std::string json = "null";
        // undefined has no JSON form, so it is passed on as "null", as is a value that cannot be
        // turned into JSON.
        if (!jsc_value_is_undefined(value)) {
          gchar* text = jsc_value_to_json(value, 0);
          if (text) json = text;
          g_free(text);
        }
        g_object_unref(value);
        (*callback)(true, json);
      },
      held.release());
}

void Runner::expect_json(const std::string& argument) {
  std::string expression, expected;
  if (!split_arrow(argument, expression, expected)) {
    fail("expected 'expression => json'");
    return;
  }
  // With exceptions switched off, bad JSON gives a discarded value. Comparing parsed values makes
  // blanks and the order of object keys irrelevant: {"a":1,"b":2} equals { "b": 2, "a": 1 }.
  const auto wanted = nlohmann::json::parse(expected, nullptr, false);
  if (wanted.is_discarded()) {
    fail("the expected value is not JSON: " + expected);
    return;
  }
  const unsigned generation = generation_;
  evaluate("return (" + expression + ");", [this, generation, wanted](bool ok, std::string got) {
    if (generation != generation_) return;
    if (!ok) return fail("the script failed: " + got);
    if (nlohmann::json::parse(got, nullptr, false) != wanted) {
      return fail("got " + got + ", expected " + wanted.dump());
    }
    pass();
  });
}

void Runner::screenshot(const std::filesystem::path& path) {
  const unsigned generation = generation_;
  // Bundles runner, step number and file name into the one pointer the C callback can carry; the
  // callback takes ownership back.
  auto target = std::make_unique<std::pair<Runner*, std::pair<unsigned, std::string>>>(
      this, std::pair<unsigned, std::string>{generation, path.string()});
  webkit_web_view_get_snapshot(
      shell_.view(), WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::pair<Runner*, std::pair<unsigned, std::string>>> held(
            static_cast<std::pair<Runner*, std::pair<unsigned, std::string>>*>(data));
        Runner* self = held->first;
        if (held->second.first != self->generation_) return;
        GError* error = nullptr;
        cairo_surface_t* surface =
            webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (surface == nullptr) {
          self->fail(std::string("no snapshot: ") + (error ? error->message : "?"));
          if (error) g_error_free(error);
          return;
        }
        const auto status = cairo_surface_write_to_png(surface, held->second.second.c_str());
        cairo_surface_destroy(surface);
        if (status != CAIRO_STATUS_SUCCESS) return self->fail("cannot write the screenshot");
        self->pass();
      },
      target.release());
}

void Runner::start(const Step& step) {
  GtkWindow* window = shell_.window();
  WebKitWebView* view = shell_.view();
  const std::string& argument = step.argument;
  if (step.verb == "wait-load") {
    poll([this](auto done) {
      // Each wait-load uses up one finished load, including one that finished before the step
      // began. With 2 finished and 1 awaited it passes at once and awaited becomes 2; the next
      // wait-load then needs a third.
      const bool loaded = loads_finished_ > loads_awaited_;
      if (loaded) ++loads_awaited_;
      done(loaded, "no finished load");
    });
  } else if (step.verb == "expect-title") {
    const std::string title = gtk_window_get_title(window);
    if (title != argument) return fail("the window title is \"" + title + "\"");
    pass();
  } else if (step.verb == "expect-size" || step.verb == "resize") {
    int width = 0, height = 0;
    if (!parse_size(argument, width, height)) return fail("expected 'WIDTH HEIGHT'");
    if (step.verb == "resize") {
      // Only requests the size; a following expect-size polls until the view has really been given
      // it. That step measures the web view, not the window.
      gtk_window_resize(window, width, height);
      return pass();
    }
    poll([view, width, height](auto done) {
      const int w = gtk_widget_get_allocated_width(GTK_WIDGET(view));
      const int h = gtk_widget_get_allocated_height(GTK_WIDGET(view));
      done(w == width && h == height, "the view is " + std::to_string(w) + "x" + std::to_string(h));
    });
  } else if (step.verb == "expect-icons") {
    GList* icons = gtk_window_get_default_icon_list();
    const std::string count = std::to_string(g_list_length(icons));
    // Only the list is freed; the icons in it still belong to GTK.
    g_list_free(icons);
    if (count != argument) return fail(count + " default window icons");
    pass();
  } else if (step.verb == "expect-centred") {
    poll([window](auto done) {
      int x = 0, y = 0, w = 0, h = 0;
      gtk_window_get_position(window, &x, &y);
      gtk_window_get_size(window, &w, &h);
      GdkRectangle area{};
      gdk_monitor_get_geometry(
          gdk_display_get_monitor_at_window(gdk_display_get_default(),
                                            gtk_widget_get_window(GTK_WIDGET(window))),
          &area);
      const int cx = area.x + (area.width - w) / 2;
      const int cy = area.y + (area.height - h) / 2;
      // One pixel of slack covers the halving of odd differences: on a monitor 1280 wide at x = 0,
      // a window 1001 wide has its centre place at 279 / 2 = 139, and 138 to 140 pass.
      done(std::abs(x - cx) <= 1 && std::abs(y - cy) <= 1,
           "the window is at " + std::to_string(x) + "," + std::to_string(y) + ", centre is " +
               std::to_string(cx) + "," + std::to_string(cy));
    });
  } else if (step.verb == "eval" || step.verb == "eval-file") {
    std::string body = argument;
    if (step.verb == "eval-file") {
      bool ok = false;
      body = read_text(paths_.root / argument, ok);
      if (!ok) return fail("cannot read " + (paths_.root / argument).string());
    }
    const unsigned generation = generation_;
    evaluate(body, [this, generation](bool ok, const std::string& result) {
      if (generation != generation_) return;
      if (!ok) return fail("the script failed: " + result);
      pass();
    });
  } else if (step.verb == "print") {
    // The value the body returns, as JSON on standard output (read by the start-up benchmark).
    const unsigned generation = generation_;
    evaluate(argument, [this, generation](bool ok, const std::string& result) {
      if (generation != generation_) return;
      if (!ok) return fail("the script failed: " + result);
      std::cout << "print " << result << std::endl;
      pass();
    });
  } else if (step.verb == "expect") {
    expect_json(argument);
  } else if (step.verb == "wait-until") {
    poll([this, argument](auto done) {
      // A script error counts as "not yet", so the expression may name things the page has still
      // to create; the error text appears only if time runs out.
      evaluate("return !!(" + argument + ");", [done](bool ok, const std::string& result) {
        done(ok && result == "true", result);
      });
    });
  } else if (step.verb == "key") {
    if (!press_key(GTK_WIDGET(view), argument)) return fail("unknown key " + argument);
    pass();
  } else if (step.verb == "key-until") {
    // Presses the key until the expression holds (as a user presses Tab until the control they
    // want has the focus). The page counts the keys it has taken (a keyup listener): the next
    // press waits until the last one arrived, so a loaded machine never gets two in a row.
    std::string key, expression;
    if (!split_arrow(argument, key, expression)) return fail("expected 'KEY => EXPR'");
    // Without a "+", rfind gives npos and npos + 1 wraps to 0, so the whole name is looked up.
    if (gdk_keyval_from_name(key.substr(key.rfind('+') + 1).c_str()) == GDK_KEY_VoidSymbol) {
      return fail("unknown key " + key);
    }
    // The check is copied for every round, so the count lives behind a shared pointer. -1 means no
    // key sent yet. With seen = 0 the first press sets it to 1; while seen stays 0 nothing is
    // pressed, and at 1 the next press sets it to 2.
    auto sent = std::make_shared<int>(-1);
    poll([this, view, key, expression, sent](auto done) {
      // The counter hangs on the window object and is set up once, as each round runs this body
      // again. The listener captures, so it counts a keyup before handlers further down can stop
      // it.
      const std::string body =
          "const k = (window.__lanxiKeys = window.__lanxiKeys || { seen: 0 });"
          "if (!k.listening) { k.listening = true;"
          " addEventListener('keyup', () => k.seen++, true); }"
          "return [!!(" +
          expression + "), k.seen];";
      evaluate(body, [view, key, done, sent](bool ok, const std::string& result) {
        if (!ok) return done(false, result);
        const auto state = nlohmann::json::parse(result);
        if (state[0].get<bool>()) return done(true, result);
        const int seen = state[1].get<int>();
        // The first round only counts; later ones press once the page took the last key.
        if (*sent < 0 || seen >= *sent) {
          *sent = seen + 1;
          press_key(GTK_WIDGET(view), key);
        }
        done(false, result);
      });
    });
  } else if (step.verb == "type") {
    // The text the expression gives, typed key by key.
    const unsigned generation = generation_;
    evaluate("return String(" + argument + ");",
             [this, generation, view](bool ok, const std::string& result) {
               if (generation != generation_) return;
               if (!ok) return fail("the script failed: " + result);
               // The answer is a quoted JSON string; parsing it restores quotes and line breaks.
               // The loop then steps by character, not byte, so "é" is one key press.
               const std::string text = nlohmann::json::parse(result).get<std::string>();
               for (const gchar* c = text.c_str(); *c; c = g_utf8_next_char(c)) {
                 press_keyval(GTK_WIDGET(view), gdk_unicode_to_keyval(g_utf8_get_char(c)));
               }
               pass();
             });
  } else if (step.verb == "reload") {
    // Passes before the page has loaded, as does load below; a wait-load must follow if later
    // steps need the new page.
    webkit_web_view_reload(view);
    pass();
  } else if (step.verb == "load") {
    webkit_web_view_load_uri(view, argument.c_str());
    pass();
  } else if (step.verb == "screenshot") {
    screenshot(paths_.out / argument);
  } else if (step.verb == "kill") {
    // No window closing, no event loop to finish: the process ends here.
    std::cout << "    kill" << std::endl;
    ::kill(::getpid(), SIGKILL);
  } else if (step.verb == "expect-file") {
    std::string name, expected;
    if (!split_arrow(argument, name, expected)) return fail("expected 'FILE => TEXT'");
    const std::filesystem::path path = paths_.downloads / name;
    poll([path, expected](auto done) {
      bool ok = false;
      const std::string text = read_text(path, ok);
      // The whole file must equal the text, so a download still being written is simply not right
      // yet and is read again.
      done(ok && text == expected, ok ? "it holds \"" + text + "\"" : "no file " + path.string());
    });
  } else if (step.verb == "expect-print") {
    std::string name, expression;
    if (!split_arrow(argument, name, expression)) return fail("expected 'FILE => EXPRESSION'");
    const std::filesystem::path path = paths_.prints / name;
    const unsigned generation = generation_;
    evaluate("return String(" + expression + ");",
             [this, generation, path](bool ok, const std::string& result) {
               if (generation != generation_) return;
               if (!ok) return fail("the script failed: " + result);
               const std::string wanted = nlohmann::json::parse(result).get<std::string>();
               // The wanted text is fetched from the page once; only the PDF is polled, within
               // what is left of the same step's time.
               poll([path, wanted](auto done) {
                 const std::string text = pdf_text(path);
                 // An empty string is found in any text, so an empty wanted value is refused
                 // rather than passing with no PDF at all.
                 done(!wanted.empty() && text.find(wanted) != std::string::npos,
                      text.empty() ? "no finished PDF " + path.string()
                                   : "\"" + wanted + "\" is not in its text: " + text);
               });
             });
  }
}

void Runner::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
  if (event == WEBKIT_LOAD_FINISHED) ++static_cast<Runner*>(self)->loads_finished_;
}

void Runner::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
  // A failed load is only noted and does not fail the step; WebKitGTK reports it as finished
  // afterwards, so it counts for wait-load too.
  std::cout << "        (load of " << uri << " failed: " << error->message << ")" << std::endl;
}

void Runner::on_crash(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
  // Ends the run straight away; a script still waiting for its answer would otherwise hold it up
  // until the step's time is over.
  static_cast<Runner*>(self)->fail("the web process ended");
}

}  // namespace lanxi::smoke
