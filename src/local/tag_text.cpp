/*
 * Turns text of uncertain encoding into clean UTF-8 and pulls years and replay gain out of raw
 * tags. cleanTag sends flagged texts through decodeLegacy, which recovers the original bytes and
 * tries UTF-8, then GBK, then Latin-1. decodeTextFile looks for byte order marks first and uses
 * the same repair only as a last resort. The number helpers return 0 when they find nothing
 * usable.
 */
#include "local/tag_text.h"

#include <cerrno>
#include <charconv>
#include <cmath>

#include <iconv.h>

#include "music/ascii.h"
#include "music/utf8.h"

namespace vozo::local {

namespace {

// An iconv descriptor, closed when it goes.
class iconvHandle {
 public:
  iconvHandle(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~iconvHandle() {
    if (ok()) iconv_close(cd_);
  }
  // A copy would close the same descriptor twice.
  iconvHandle(const iconvHandle&) = delete;
  iconvHandle& operator=(const iconvHandle&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// GBK bytes as UTF-8; false when any byte sequence is not GBK.
bool fromGBK(std::string_view in, std::string& out) {
  iconvHandle cd("UTF-8", "GBK");
  if (!cd.ok()) return false;
  std::string buf(in);
  // Twice the input is always enough: an ASCII byte stays one byte and a two-byte character needs
  // at most four in UTF-8. Five two-byte characters get 24 bytes; if each needs three, dstLeft
  // ends at 9 and the text is cut to 15.
  out.assign(in.size() * 2 + 4, '\0');
  char* src = buf.data();
  size_t srcLeft = buf.size();
  char* dst = out.data();
  size_t dstLeft = out.size();
  if (iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1)) return false;
  if (srcLeft != 0) return false;
  out.resize(out.size() - dstLeft);
  return true;
}

std::string latin1(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 2);
  // The cast matters where char is signed: 0xE9 would otherwise turn negative and become a huge
  // code point.
  for (const char c : bytes) utf8::Append(out, static_cast<unsigned char>(c));
  return out;
}

bool isTrimmed(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

std::string trim(std::string_view s) {
  while (!s.empty() && isTrimmed(s.front())) s.remove_prefix(1);
  while (!s.empty() && isTrimmed(s.back())) s.remove_suffix(1);
  return std::string(s);
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Stricter than GBK itself, which also allows second bytes below 0x80. Refusing those keeps
// accented Latin text from passing as Chinese: in "caf\xE9s" the byte 0xE9 is followed by "s", so
// the result is false.
bool gbkPairs(std::string_view b) {
  for (size_t i = 0; i < b.size(); ++i) {
    const auto c = static_cast<unsigned char>(b[i]);
    if (c < 0x80) continue;
    if (c == 0x80 || c == 0xFF || i + 1 >= b.size()) return false;
    const auto d = static_cast<unsigned char>(b[i + 1]);
    if (d < 0x80 || d == 0xFF) return false;
    ++i;
  }
  return true;
}

std::string decodeLegacy(std::string_view text) {
  std::string b;
  if (utf8::Valid(text)) {
    bool high = false;
    for (size_t pos = 0; pos < text.size();) {
      const char32_t cp = utf8::Next(text, pos);
      // A character above U+00FF can't have come from a single byte, so the text was decoded
      // properly and stays as it is.
      if (cp > 0xFF) return std::string(text);
      if (cp > 0x7F) high = true;
    }
    if (!high) return std::string(text);
    b.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) b.push_back(static_cast<char>(utf8::Next(text, pos)));
  } else {
    b = text;
  }
  // UTF-8 is tried before GBK because its bytes often form GBK pairs too. The characters U+00C3
  // U+00A9 give the bytes C3 A9, which are "é" in UTF-8 but would also pass gbkPairs. The bytes D6
  // D0 are not UTF-8 and become "中" below.
  if (utf8::Valid(b)) return b;
  if (gbkPairs(b)) {
    std::string out;
    if (fromGBK(b, out) && utf8::Valid(out) && out.find("\xEF\xBF\xBD") == std::string::npos) return out;
  }
  return latin1(b);
}

std::string withoutCutGBKChar(std::string_view b) {
  bool pairs = false;
  size_t i = 0;
  while (i < b.size()) {
    const auto c = static_cast<unsigned char>(b[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (c == 0x80 || c == 0xFF) return std::string(b);
    // Reached only when the last byte opens a pair that never closes. For D6 D0 B9 this stops at i
    // = 2 with `pairs` set, and B9 is dropped.
    if (i + 1 == b.size()) break;
    const auto d = static_cast<unsigned char>(b[i + 1]);
    if (d < 0x80 || d == 0xFF) return std::string(b);
    pairs = true;
    i += 2;
  }
  // Only a text that was GBK up to a lone last byte: a single Latin-1 letter
  // at the end of an ASCII text is a letter, not half a character.
  if (i == b.size() || !pairs) return std::string(b);
  const std::string_view rest = b.substr(0, i);
  std::string decoded;
  return fromGBK(rest, decoded) ? std::string(rest) : std::string(b);
}

namespace {

// UTF-16 of either byte order as UTF-8; unpaired surrogates become U+FFFD
// and an odd last byte is dropped.
std::string fromUTF16(std::string_view b, bool bigEndian) {
  std::string out;
  out.reserve(b.size() * 3 / 2);
  const auto unit = [&](size_t i) -> char32_t {
    const auto lo = static_cast<unsigned char>(b[bigEndian ? i + 1 : i]);
    const auto hi = static_cast<unsigned char>(b[bigEndian ? i : i + 1]);
    return static_cast<char32_t>(hi << 8 | lo);
  };
  for (size_t i = 0; i + 1 < b.size(); i += 2) {
    char32_t cp = unit(i);
    // A surrogate pair is joined only if the second unit is fully there. D83D DE00 gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600, and the extra step skips the second unit.
    if (cp >= 0xD800 && cp < 0xDC00 && i + 3 < b.size()) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low < 0xE000) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        i += 2;
      }
    }
    utf8::Append(out, cp);
  }
  return out;
}

}  // namespace

std::string decodeTextFile(std::string_view b) {
  // Must come before the validity test: this mark is valid UTF-8 itself and would stay at the
  // front of the text.
  if (b.starts_with("\xEF\xBB\xBF")) return std::string(b.substr(3));
  if (b.starts_with("\xFF\xFE")) return fromUTF16(b.substr(2), false);
  if (b.starts_with("\xFE\xFF")) return fromUTF16(b.substr(2), true);
  // Valid UTF-8 must not reach decodeLegacy, which could reinterpret characters up to U+00FF as
  // bytes.
  if (utf8::Valid(b)) return std::string(b);
  return decodeLegacy(b);
}

std::string cleanTag(std::string_view text) { return trim(decodeLegacy(text)); }

std::string cleanTag(const tagText& text) { return text.legacy ? cleanTag(text.text) : trim(text.text); }

int yearOf(int year, const rawTags& raw) {
  if (year > 999) return year;
  for (const char* name : {"date", "year", "TDRC", "TYER", "TYE"}) {
    const auto it = raw.find(name);
    if (it == raw.end()) continue;
    const auto* text = std::get_if<tagText>(&it->second);
    if (text == nullptr || text->text.size() < 4) continue;
    // Only the first four characters count, and all must parse: "2004-05-01" gives 2004, while "c.
    // 2004" fails and the next name is tried.
    std::string_view head(text->text.data(), 4);
    if (head.front() == '+') head.remove_prefix(1);
    int v = 0;
    const auto [end, ec] = std::from_chars(head.data(), head.data() + head.size(), v);
    if (ec == std::errc() && end == head.data() + head.size() && v > 999) return v;
  }
  return 0;
}

std::pair<double, double> replayGain(const rawTags& raw) {
  double gain = 0, peak = 0;
  for (const auto& [key, value] : raw) {
    std::string name, text;
    if (const auto* c = std::get_if<tagComment>(&value)) {
      // User text frames share one frame id, so the description is what names the value. If a name
      // occurs twice, the later entry in map order wins.
      name = asciiLower(c->description);
      text = c->text;
    } else {
      name = asciiLower(key);
      text = std::get<tagText>(value).text;
    }
    if (name == "replaygain_track_gain") gain = parseGain(text);
    else if (name == "replaygain_track_peak") peak = parseGain(text);
  }
  return {gain, peak};
}

double parseGain(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && (isSpace(s.back()) || isLetter(s.back()))) s.remove_suffix(1);
  // from_chars accepts a minus but no plus. "+3.2 dB" has lost its unit by now and becomes "3.2".
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return 0;
  double v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The whole rest must be a finite number: "3,5" stops at the comma and gives 0, as does "1e999",
  // which is out of range.
  if (ec != std::errc() || end != s.data() + s.size() || std::isnan(v) || std::isinf(v)) return 0;
  return v;
}

}  // namespace vozo::local
