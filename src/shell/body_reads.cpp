/*
 * Keeps one-time reads in a map under random tokens, guarded by one mutex. add and take both clear
 * out expired entries first, so no timer is needed.
 */
#include "body_reads.hpp"

#include <sodium.h>

#include <array>
#include <stdexcept>

namespace plumea::shell {

namespace {

std::string random_token() {
  if (sodium_init() < 0) throw std::runtime_error("the random source is unavailable");
  std::array<unsigned char, 16> bits{};
  randombytes_buf(bits.data(), bits.size());
  std::array<char, bits.size() * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), bits.data(), bits.size());
  // Sixteen bytes give 32 digits; the buffer's 33rd character is the terminating zero and is left
  // out.
  return std::string(hex.data(), bits.size() * 2);
}

}  // namespace

BodyReads::BodyReads(Now now) : m_now(std::move(now)) {}

std::string BodyReads::add(PendingBodyRead read) {
  std::string token = random_token();
  std::lock_guard lock(m_mutex);
  const auto now = m_now();
  drop_expired(now);
  m_entries.insert_or_assign(token, Entry{std::move(read), now + body_read_lifetime});
  return token;
}

std::optional<PendingBodyRead> BodyReads::take(const std::string& token,
                                               const std::function<bool(const PendingBodyRead&)>& admit) {
  std::lock_guard lock(m_mutex);
  drop_expired(m_now());
  auto it = m_entries.find(token);
  // admit runs with the mutex held, so it must not call back into this object.
  if (it == m_entries.end() || !admit(it->second.read)) return std::nullopt;
  PendingBodyRead read = std::move(it->second.read);
  m_entries.erase(it);
  return read;
}

// May include reads that have expired since the last add or take.
std::size_t BodyReads::waiting() const {
  std::lock_guard lock(m_mutex);
  return m_entries.size();
}

void BodyReads::drop_expired(Clock::time_point now) {
  // A read is already expired at the exact moment its lifetime ends.
  std::erase_if(m_entries, [now](const auto& entry) { return entry.second.expires <= now; });
}

}  // namespace plumea::shell
