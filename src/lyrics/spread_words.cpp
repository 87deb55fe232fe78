#include "lyrics/lyrics.h"
#include "lyrics/text.h"
#include "music/utf8.h"

namespace vozo::lyrics {

namespace {

// The share of a line its words fill; the rest lets the last word settle
// before the next line starts.
constexpr double kWordShare = 0.85;

std::vector<std::string> splitWords(std::string_view text) {
  std::vector<std::string> words;
  std::string current;
  for (size_t pos = 0; pos < text.size();) {
    const char32_t cp = utf8::Next(text, pos);
    if (isCJK(cp)) {
      if (!current.empty()) words.push_back(std::move(current));
      current.clear();
      std::string single;
      utf8::Append(single, cp);
      words.push_back(std::move(single));
    } else if (isSpace(cp)) {
      if (!current.empty()) {
        current.push_back(' ');
        words.push_back(std::move(current));
        current.clear();
      }
    } else {
      utf8::Append(current, cp);
    }
  }
  if (!current.empty()) words.push_back(std::move(current));
  return words;
}

}  // namespace

std::vector<Word> SpreadWords(std::string_view text, Span start, Span end) {
  std::vector<std::string> texts = splitWords(text);
  if (texts.empty()) return {};
  std::vector<int64_t> lengths;
  lengths.reserve(texts.size());
  int64_t total = 0;
  for (const std::string& t : texts) {
    lengths.push_back(static_cast<int64_t>(charCount(trimSpace(t))));
    total += lengths.back();
  }
  if (total < 1) total = 1;
  const auto span = static_cast<int64_t>(static_cast<double>((end - start).count()) * kWordShare);

  std::vector<Word> words;
  words.reserve(texts.size());
  Span cursor = start;
  for (size_t i = 0; i < texts.size(); ++i) {
    // In 128 bits: a long line times a long word must not overflow.
    const auto length = static_cast<int64_t>(static_cast<__int128>(span) * lengths[i] / total);
    Word w{std::move(texts[i]), cursor, cursor + Span(length)};
    cursor = w.End;
    words.push_back(std::move(w));
  }
  return words;
}

}  // namespace vozo::lyrics
