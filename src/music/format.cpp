/*
 * Formats text from a pattern and a list of typed arguments, in the style of Go's verbs. Format
 * walks the pattern once, reads flags, width, precision and verb after each percent sign, renders
 * the next argument through plainText, Quote or a number conversion, and pads the result. Mistakes
 * in a pattern show up as marks in the output rather than as failures. An error given to %w is
 * also handed back to the caller for wrapping.
 */
#include "music/format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "music/hash.h"
#include "music/utf8.h"

namespace vozo {

namespace {

void appendPadded(std::string& out, std::string_view body, int width, bool zero, bool left) {
  // Width counts bytes, not characters, so text outside ASCII gets less padding than its look
  // suggests. Longer text is never cut.
  const int pad = width - static_cast<int>(body.size());
  if (pad <= 0) {
    out.append(body);
    return;
  }
  if (left) {
    out.append(body);
    out.append(static_cast<size_t>(pad), ' ');
    return;
  }
  // Zeros go between the sign and the digits: "-5" at width 4 becomes "-005", not "00-5".
  if (zero && !body.empty() && body[0] == '-') {
    out.push_back('-');
    out.append(static_cast<size_t>(pad), '0');
    out.append(body.substr(1));
    return;
  }
  out.append(static_cast<size_t>(pad), zero ? '0' : ' ');
  out.append(body);
}

std::string plainText(const fmtdetail::Arg& a) {
  using K = fmtdetail::Arg::Kind;
  switch (a.kind) {
    case K::Text: return std::string(a.text);
    // A null pointer and an empty error both print as "<nil>".
    case K::Err: return a.err && *a.err ? a.err->Message() : std::string("<nil>");
    case K::Int: return std::to_string(a.i);
    case K::Uint: return std::to_string(a.u);
    case K::Double: return FormatDouble(a.d);
    case K::Bool: return a.b ? "true" : "false";
  }
  return {};
}

}  // namespace

std::string FormatDouble(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "+Inf" : "-Inf";
  char buf[64];
  const double mag = std::fabs(value);
  std::to_chars_result r;
  // Zero is kept out of the scientific form, which its magnitude would otherwise select. Without a
  // precision, to_chars writes the shortest text that reads back as the same value: 0.1 gives
  // "0.1" and 1e21 gives "1e+21".
  if (mag != 0 && (mag < 1e-6 || mag >= 1e21)) {
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  } else {
    r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  }
  return std::string(buf, r.ptr);
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  size_t i = 0;
  while (i < text.size()) {
    // Unsigned, so bytes from 0x80 up do not turn negative and pass the ASCII test.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\v': out += "\\v"; break;
        default:
          if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
          } else {
            out.push_back(static_cast<char>(c));
          }
      }
      ++i;
      continue;
    }
    const size_t n = utf8::ValidPrefix(text.substr(i));
    // A byte that starts no valid text is escaped alone, such as "\xff", and the scan resumes at
    // the byte after it.
    if (n == 0) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
      ++i;
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  out.push_back('"');
  return out;
}

namespace fmtdetail {

std::string Format(std::string_view format, const Arg* args, size_t count, const Error** wrapped) {
  std::string out;
  out.reserve(format.size() + 16 * count);
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    if (c != '%') {
      out.push_back(c);
      continue;
    }
    if (i + 1 >= format.size()) {
      out += "%!(NOVERB)";
      break;
    }
    bool zero = false, left = false;
    // A precision of -1 means none was given; "%.f" gives 0 instead. For example, "%05.1f" with
    // 3.14159 reads zero, width 5 and precision 1, makes "3.1" and pads it to "003.1".
    int width = 0, precision = -1;
    size_t j = i + 1;
    for (; j < format.size() && (format[j] == '0' || format[j] == '-'); ++j) {
      if (format[j] == '0') zero = true;
      if (format[j] == '-') left = true;
    }
    for (; j < format.size() && format[j] >= '0' && format[j] <= '9'; ++j) width = width * 10 + (format[j] - '0');
    if (j < format.size() && format[j] == '.') {
      precision = 0;
      for (++j; j < format.size() && format[j] >= '0' && format[j] <= '9'; ++j) precision = precision * 10 + (format[j] - '0');
    }
    if (j >= format.size()) {
      out += "%!(NOVERB)";
      break;
    }
    const char verb = format[j];
    // Moves to the verb, so the loop's own step goes on just after it.
    i = j;
    if (verb == '%') {
      out.push_back('%');
      continue;
    }
    // A verb without an argument leaves a mark such as "%!d(MISSING)", and the rest of the pattern
    // is still formatted.
    if (next >= count) {
      out += "%!";
      out.push_back(verb);
      out += "(MISSING)";
      continue;
    }
    const Arg& a = args[next++];
    std::string body;
    switch (verb) {
      case 's':
      case 'v':
        body = plainText(a);
        if (precision >= 0 && a.kind == Arg::Kind::Double && verb == 'v') body = plainText(a);
        break;
      case 'w':
        body = plainText(a);
        // Only the first %w error is reported, provided the caller set *wrapped to null. The
        // pointer refers to the argument itself, so it must be used while that is alive.
        if (wrapped != nullptr && a.kind == Arg::Kind::Err && *wrapped == nullptr) *wrapped = a.err;
        break;
      case 'q':
        body = Quote(plainText(a));
        break;
      case 'd':
        // The cast drops the fraction towards zero: 3.9 prints as 3 and -3.9 as -3.
        if (a.kind == Arg::Kind::Double) body = std::to_string(static_cast<int64_t>(a.d));
        else body = plainText(a);
        break;
      case 'x':
        if (a.kind == Arg::Kind::Int || a.kind == Arg::Kind::Uint) {
          char buf[32];
          std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(a.kind == Arg::Kind::Int ? static_cast<uint64_t>(a.i) : a.u));
          body = buf;
        } else {
          // Anything but an integer is written as the hex of its text's bytes, so the text "AB"
          // gives 4142.
          body = toHex(plainText(a));
        }
        break;
      case 'f':
      case 'g': {
        double v = a.kind == Arg::Kind::Double ? a.d
                   : a.kind == Arg::Kind::Int  ? static_cast<double>(a.i)
                                               : static_cast<double>(a.u);
        char buf[64];
        if (verb == 'f') std::snprintf(buf, sizeof buf, "%.*f", precision < 0 ? 6 : precision, v);
        else std::snprintf(buf, sizeof buf, "%.*g", precision < 0 ? 6 : precision, v);
        body = buf;
        break;
      }
      default:
        body = "%!";
        body.push_back(verb);
        body += "(" + plainText(a) + ")";
    }
    // Left alignment wins over zero padding, as zeros after a number would change its value.
    appendPadded(out, body, width, zero && !left, left);
  }
  // Unused arguments are listed at the end: "%d" with 1 and 2 gives "1%!(EXTRA 2)".
  if (next < count) {
    out += "%!(EXTRA";
    for (size_t k = next; k < count; ++k) out += " " + plainText(args[k]);
    out += ")";
  }
  return out;
}

}  // namespace fmtdetail

}  // namespace vozo
