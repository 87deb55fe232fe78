// Printf-style formatting with the verbs our messages and log lines use:
//   %s  a text as it is            %d  a decimal integer (width and 0 flag allowed)
//   %v  a value's plain text       %q  a text quoted, with " \ and controls escaped
//   %w  an error's message; Errorf keeps that error as the cause
//   %f  a number with a precision (%.1f)   %x  lower-case hex of an integer or bytes
//   %%  a percent sign
// Arguments: texts, integers, floating numbers, booleans and Errors.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "music/error.h"

namespace vozo {

namespace fmtdetail {

struct Arg {
  enum class Kind { Text, Int, Uint, Double, Bool, Err } kind;
  std::string_view text;
  int64_t i = 0;
  uint64_t u = 0;
  double d = 0;
  bool b = false;
  const Error* err = nullptr;
};

inline Arg MakeArg(std::string_view s) { return Arg{Arg::Kind::Text, s}; }
inline Arg MakeArg(const std::string& s) { return Arg{Arg::Kind::Text, s}; }
inline Arg MakeArg(const char* s) { return Arg{Arg::Kind::Text, s ? std::string_view(s) : std::string_view()}; }
inline Arg MakeArg(const Error& e) {
  Arg a{Arg::Kind::Err, e.Message()};
  a.err = &e;
  return a;
}
inline Arg MakeArg(bool b) {
  Arg a{Arg::Kind::Bool, {}};
  a.b = b;
  return a;
}
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
Arg MakeArg(T v) {
  Arg a{std::is_signed_v<T> ? Arg::Kind::Int : Arg::Kind::Uint, {}};
  if constexpr (std::is_signed_v<T>) a.i = v; else a.u = v;
  return a;
}
inline Arg MakeArg(char c) = delete;
template <class T>
  requires std::is_floating_point_v<T>
Arg MakeArg(T v) {
  Arg a{Arg::Kind::Double, {}};
  a.d = static_cast<double>(v);
  return a;
}

// Formats and reports the first Error argument consumed by %w through `wrapped`.
std::string Format(std::string_view format, const Arg* args, size_t count, const Error** wrapped);

}  // namespace fmtdetail

template <class... A>
std::string Sprintf(std::string_view format, const A&... args) {
  const fmtdetail::Arg list[] = {fmtdetail::MakeArg(args)..., fmtdetail::Arg{fmtdetail::Arg::Kind::Text, {}}};
  return fmtdetail::Format(format, list, sizeof...(A), nullptr);
}

// A new error with the formatted text; when the format has %w, the error
// given for it becomes the cause, so `Is` still finds it.
template <class... A>
Error Errorf(std::string_view format, const A&... args) {
  const fmtdetail::Arg list[] = {fmtdetail::MakeArg(args)..., fmtdetail::Arg{fmtdetail::Arg::Kind::Text, {}}};
  const Error* wrapped = nullptr;
  std::string text = fmtdetail::Format(format, list, sizeof...(A), &wrapped);
  if (wrapped != nullptr && *wrapped) return Error::Wrap(std::move(text), *wrapped);
  return Error::New(std::move(text));
}

// A text in double quotes with quotes, backslashes and control characters
// escaped, as %q prints it. Invalid UTF-8 bytes print as \x escapes.
std::string Quote(std::string_view text);

// The shortest decimal text that reads back as the same double, without an
// exponent for magnitudes from 1e-6 up to 1e21.
std::string FormatDouble(double value);

}  // namespace vozo
