/*
 * Runs `build_app_context` on a pthread, whose attributes allow the stack size to be chosen, and
 * blocks until it ends. A `Job` in the caller's frame takes the asset table in and brings back
 * either the context or a failure text.
 */
#include "start_up_record.hpp"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <optional>

#include <fmt/format.h>

namespace plumea_lib {

namespace {

struct Job {
  const plumea::manifest::EmbeddedAssetTable* assets;
  std::optional<plumea::manifest::AppContext> context;
  std::string failure;
};

void* build(void* data) {
  auto* job = static_cast<Job*>(data);
  // An exception that left the thread's start routine would terminate the whole process.
  try {
    job->context = plumea::manifest::build_app_context(*job->assets);
  } catch (const std::exception& error) {
    job->failure = error.what();
  } catch (...) {
    job->failure = "unknown error";
  }
  return nullptr;
}

}  // namespace

Result<plumea::manifest::AppContext> build_start_up_record(const plumea::manifest::EmbeddedAssetTable& assets) {
  Job job{&assets, std::nullopt, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, start_up_record_stack);
  pthread_t thread;
  const int started = pthread_create(&thread, &attributes, &build, &job);
  pthread_attr_destroy(&attributes);
  // pthread_create returns its error number instead of setting errno.
  if (started != 0) {
    return fail(fmt::format("the thread that builds the start-up record could not be started: {} (os error {})",
                            std::strerror(started), started));
  }
  // The thread writes into `job`, so this frame must outlive it.
  pthread_join(thread, nullptr);
  if (!job.context) return fail(fmt::format("building the start-up record failed: {}", job.failure));
  return std::move(*job.context);
}

}  // namespace plumea_lib
