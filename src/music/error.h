// Errors are values. An Error is either empty (no error) or a shared,
// immutable message with an optional wrapped cause. Errors made once and
// kept (the shared source errors, end-of-data) are compared by identity:
// `Is` walks the chain of causes and asks whether any link is that value.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace vozo {

class Error {
 public:
  Error() noexcept = default;

  // A new error value with its own identity.
  static Error New(std::string message);
  // An error whose text is `message` and which wraps `cause`, so callers that
  // test for the cause still find it.
  static Error Wrap(std::string message, Error cause);
  // An error of a shared kind with the source's own reason attached; its text
  // is `message`, it unwraps to `kind`, and `ReasonOf` finds `reason`.
  static Error WithReason(std::string message, Error kind, std::string reason);

  explicit operator bool() const noexcept { return impl_ != nullptr; }
  // The error's text; empty for no error.
  const std::string& Message() const noexcept;
  // The wrapped cause, or no error.
  Error Unwrap() const;

  // Identity, not text: two errors are equal when they are the same value.
  friend bool operator==(const Error& a, const Error& b) noexcept { return a.impl_ == b.impl_; }

  // Whether err is target or wraps it somewhere down its chain.
  friend bool Is(const Error& err, const Error& target) noexcept;
  // The reason of the first error made by WithReason in the chain; empty when none.
  friend std::string ReasonOf(const Error& err);

 private:
  struct Impl;
  explicit Error(std::shared_ptr<const Impl> impl) : impl_(std::move(impl)) {}
  std::shared_ptr<const Impl> impl_;
};

// The standard end-of-data conditions of readers.
const Error& ErrEOF();
const Error& ErrUnexpectedEOF();

}  // namespace vozo
