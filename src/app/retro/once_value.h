// A value computed once, by its first caller, on demand.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

namespace vozo::app::retro {

// Holds a value made by `make` on the first get(). Callers that arrive while
// it is being made wait for it; every caller receives the same object, which
// lives as long as the holder. Safe from any thread.
template <class T>
class OnceValue {
 public:
  explicit OnceValue(std::function<T()> make) : make_(std::move(make)) {}
  OnceValue(const OnceValue&) = delete;
  OnceValue& operator=(const OnceValue&) = delete;

  const T& get() {
    std::call_once(made_, [this] {
      value_.emplace(make_());
      make_ = nullptr;
    });
    return *value_;
  }

 private:
  std::once_flag made_;
  std::function<T()> make_;  // used once, under made_
  std::optional<T> value_;   // written once under made_, then only read
};

}  // namespace vozo::app::retro
