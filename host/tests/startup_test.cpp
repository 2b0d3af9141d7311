/*
 * Checks how the application context is built at startup. The first two tests cover the worker
 * thread: its stack size, the result it hands back and the way a failure reaches the caller. The
 * last calls `build_context` directly with good and bad input.
 */
#include "app/startup.hpp"

#include <gtest/gtest.h>
#include <pthread.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include "app/context.hpp"
#include "fixture_store.hpp"

namespace lanxi::app {
namespace {

#ifdef _WIN32
// The reserved stack of the calling thread (Windows commits it page by page).
std::size_t current_stack_size() {
  ULONG_PTR low = 0;
  ULONG_PTR high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  return static_cast<std::size_t>(high - low);
}
#else
std::size_t current_stack_size() {
  // `pthread_getattr_np` fills this with the running thread's actual attributes, which must be
  // destroyed after use.
  pthread_attr_t attributes;
  pthread_getattr_np(pthread_self(), &attributes);
  std::size_t size = 0;
  pthread_attr_getstacksize(&attributes, &size);
  pthread_attr_destroy(&attributes);
  return size;
}
#endif

// The PNG signature followed by plain text: enough for `build_context` to accept, as the last test
// shows.
constexpr std::string_view kPng = "\x89PNG\r\n\x1A\n rest of a png";

TEST(BuildOnWorker, BuildsOnAnotherThreadWithAnEightMebibyteStack) {
  const pthread_t caller = pthread_self();
  std::size_t stack = 0;
  bool other_thread = false;
  // The builder writes to the locals above by reference; they are read only after the call has
  // returned its result.
  const AppContext context = build_on_worker([&] {
    stack = current_stack_size();
    other_thread = pthread_equal(pthread_self(), caller) == 0;
    const std::string_view icons[] = {kPng};
    return build_context(store::generated::fixture_assets, icons);
  });
  EXPECT_TRUE(other_thread);
  EXPECT_EQ(stack, kContextStackBytes);
  EXPECT_EQ(context.assets, &store::generated::fixture_assets);
  EXPECT_EQ(context.start_url(), "lanxi://localhost/index.html");
}

TEST(BuildOnWorker, PassesTheBuildersFailureOn) {
  // The lambda names its return type because a body that only throws would deduce void.
  EXPECT_THROW(build_on_worker([]() -> AppContext { throw ContextError("broken"); }), ContextError);
}

TEST(BuildContext, RefusesAnInconsistentTableAndNonPngIcons) {
  const std::string_view good[] = {kPng};
  EXPECT_NO_THROW(build_context(store::generated::fixture_assets, good));

  // The good icon comes first, so checking the first entry alone would not pass this test.
  const std::string_view not_png[] = {kPng, "GIF89a"};
  EXPECT_THROW(build_context(store::generated::fixture_assets, not_png), ContextError);

  // The fixture's slots with the first two swapped: keys no longer sit where the hash says.
  std::vector<store::Entry> slots(store::generated::fixture_assets.slots.begin(),
                                  store::generated::fixture_assets.slots.end());
  std::swap(slots[0], slots[1]);
  store::Table shuffled = store::generated::fixture_assets;
  shuffled.slots = slots;
  EXPECT_THROW(build_context(shuffled, good), ContextError);
}

}  // namespace
}  // namespace lanxi::app
