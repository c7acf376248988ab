#pragma once
// A value or the one-line reason why there is none. The renderer's building blocks
// report every user-visible failure this way, so that nothing escapes as an exception
// and the command line decides how to word and where to print it.
#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace tesselon {

struct Failure {
  std::string message;
};

inline Failure fail(std::string message) { return Failure{std::move(message)}; }

template <class T>
class [[nodiscard]] Expected {
 public:
  Expected(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Expected(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return *std::get_if<0>(&state_);
  }
  const T& value() const& {
    assert(ok());
    return *std::get_if<0>(&state_);
  }
  T&& value() && {
    assert(ok());
    return std::move(*std::get_if<0>(&state_));
  }
  const std::string& error() const {
    assert(!ok());
    return std::get_if<1>(&state_)->message;
  }

 private:
  std::variant<T, Failure> state_;
};

struct Done {};
using Status = Expected<Done>;

inline Status success() { return Done{}; }

}  // namespace tesselon
