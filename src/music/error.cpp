/*
 * Builds errors as chains of shared links, where each link holds a message and, through another
 * Error, its cause. The factories fill a link before handing it over as const, so copies can share
 * it without it changing. Is and ReasonOf follow the chain outward to inward.
 */
#include "music/error.h"

namespace vozo {

struct Error::Impl {
  std::string message;
  Error cause;
  // Set even when the reason is empty, so ReasonOf stops at this link instead of going deeper.
  bool hasReason = false;
  std::string reason;
};

Error Error::New(std::string message) {
  auto impl = std::make_shared<Impl>();
  impl->message = std::move(message);
  return Error(std::move(impl));
}

Error Error::Wrap(std::string message, Error cause) {
  auto impl = std::make_shared<Impl>();
  impl->message = std::move(message);
  impl->cause = std::move(cause);
  return Error(std::move(impl));
}

Error Error::WithReason(std::string message, Error kind, std::string reason) {
  auto impl = std::make_shared<Impl>();
  impl->message = std::move(message);
  impl->cause = std::move(kind);
  impl->hasReason = true;
  impl->reason = std::move(reason);
  return Error(std::move(impl));
}

const std::string& Error::Message() const noexcept {
  static const std::string empty;
  return impl_ ? impl_->message : empty;
}

Error Error::Unwrap() const { return impl_ ? impl_->cause : Error(); }

bool Is(const Error& err, const Error& target) noexcept {
  for (const Error::Impl* p = err.impl_.get(); p != nullptr; p = p->cause.impl_.get()) {
    if (p == target.impl_.get()) return true;
  }
  // The loop never compares a null link, so two empty errors are matched here.
  return !err.impl_ && !target.impl_;
}

std::string ReasonOf(const Error& err) {
  for (const Error::Impl* p = err.impl_.get(); p != nullptr; p = p->cause.impl_.get()) {
    if (p->hasReason) return p->reason;
  }
  return {};
}

const Error& ErrEOF() {
  // Made once, because Is compares identity: a fresh error per call would never match.
  static const Error e = Error::New("EOF");
  return e;
}

const Error& ErrUnexpectedEOF() {
  static const Error e = Error::New("unexpected EOF");
  return e;
}

}  // namespace vozo
