#pragma once
// Reads of note bodies the page has asked for and fetches once: each waits under a
// random token until its one fetch, or until it expires. GTK-free; thread-safe.

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "lib/app_handle.hpp"

namespace plumea::shell {

// How long an unfetched read waits before it is dropped.
inline constexpr std::chrono::seconds body_read_lifetime{60};

struct PendingBodyRead {
  std::function<std::string()> read;     // the response body; run off the main thread
  plumea_lib::AppHandle* app = nullptr;  // whose page asked for it
};

class BodyReads {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  explicit BodyReads(Now now = &Clock::now);

  // Keeps `read` and returns its token: 128 random bits, as 32 lowercase hex digits.
  std::string add(PendingBodyRead read);

  // The read under `token`, removed, if it is still waiting and `admit` accepts it. A
  // read `admit` refuses stays, so a request that may not have it cannot use it up.
  std::optional<PendingBodyRead> take(const std::string& token,
                                      const std::function<bool(const PendingBodyRead&)>& admit);

  std::size_t waiting() const;

 private:
  struct Entry {
    PendingBodyRead read;
    Clock::time_point expires;
  };
  void drop_expired(Clock::time_point now);  // under m_mutex

  Now m_now;
  mutable std::mutex m_mutex;
  std::map<std::string, Entry, std::less<>> m_entries;
};

}  // namespace plumea::shell
