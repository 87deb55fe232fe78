/*
 * Builds errors that carry a reason beside their shared kind, and reads that reason back.
 */
#include "music/source.h"

namespace vozo::music {

Error Fail(const Error& kind, std::string_view reason) {
  if (reason.empty()) return kind;
  return Error::WithReason(kind.Message() + ": " + std::string(reason), kind, std::string(reason));
}

std::string Reason(const Error& err) { return ReasonOf(err); }

}  // namespace vozo::music
