/*
 * Runs a builder on a thread with a chosen stack size and waits for it, with a Job on the caller's
 * stack carrying the builder in and its result or exception out.
 */
#include "app/startup.hpp"

#include <pthread.h>

#include <exception>
#include <optional>

namespace lanxi::app {

namespace {

struct Job {
  const std::function<AppContext()>* build;
  std::optional<AppContext> result;
  std::exception_ptr error;
};

void* run_job(void* argument) {
  auto* job = static_cast<Job*>(argument);
  try {
    job->result = (*job->build)();
  } catch (...) {
    // An exception that left the thread's start function would end the program, so it is carried
    // to the caller instead.
    job->error = std::current_exception();
  }
  return nullptr;
}

// Owns a pthread attribute object for the duration of one thread start.
class StackAttributes {
 public:
  StackAttributes() : ok_(pthread_attr_init(&attr_) == 0) {}
  ~StackAttributes() {
    if (ok_) pthread_attr_destroy(&attr_);
  }
  StackAttributes(const StackAttributes&) = delete;
  StackAttributes& operator=(const StackAttributes&) = delete;

  bool set_stack(std::size_t bytes) { return ok_ && pthread_attr_setstacksize(&attr_, bytes) == 0; }
  pthread_attr_t* get() { return &attr_; }

 private:
  pthread_attr_t attr_{};
  bool ok_;
};

}  // namespace

AppContext build_on_worker(const std::function<AppContext()>& build) {
  Job job{&build, std::nullopt, nullptr};
  StackAttributes attributes;
  pthread_t thread{};
  if (!attributes.set_stack(kContextStackBytes) ||
      pthread_create(&thread, attributes.get(), run_job, &job) != 0) {
    throw ThreadStartError();
  }
  // Nothing may read or destroy job before this join, as the worker writes to it. Afterwards a
  // missing error means the result is set.
  pthread_join(thread, nullptr);
  if (job.error) std::rethrow_exception(job.error);
  return std::move(*job.result);
}

}  // namespace lanxi::app
