#pragma once
// Errors travel as values across module boundaries. Result<T> is tl::expected with
// [[nodiscard]], so a dropped failure is a compiler warning.

#include <string>
#include <utility>

#include <tl/expected.hpp>

namespace plumea_lib {

template <class T, class E = std::string>
class [[nodiscard]] Result : public tl::expected<T, E> {
 public:
  using tl::expected<T, E>::expected;
  Result(tl::expected<T, E> other) : tl::expected<T, E>(std::move(other)) {}
};

// Wraps an error value for returning from a function that yields Result<T, E>.
template <class E>
auto fail(E&& error) {
  return tl::unexpected<std::decay_t<E>>(std::forward<E>(error));
}
inline auto fail(const char* message) { return tl::unexpected<std::string>(message); }

}  // namespace plumea_lib

// Early return of a failed Result from a function whose own Result has the same error type.
#define PLUMEA_TRY(var, expr)                                         \
  auto var##_result = (expr);                                         \
  if (!var##_result) return ::plumea_lib::fail(std::move(var##_result).error()); \
  auto var = std::move(*var##_result)

#define PLUMEA_TRY_VOID(expr)                                        \
  do {                                                               \
    auto plumea_try_result_ = (expr);                                \
    if (!plumea_try_result_) return ::plumea_lib::fail(std::move(plumea_try_result_).error()); \
  } while (0)
