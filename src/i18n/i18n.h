// The program's two languages: the current language, lookup of user-visible
// texts, and the texts built rather than looked up (relative times, dates,
// song counts, compact counts, English names of Chinese music services).
//
// Every function here may be called from any thread: the current language is
// an atomic value and the table is read-only once built.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "music/format.h"

namespace vozo::i18n {

inline constexpr std::string_view kEnglish = "en";
inline constexpr std::string_view kChinese = "zh-CN";

// The current language code: "en" or "zh-CN"; "en" until first set.
// The view refers to static storage and stays valid for the whole run.
std::string_view Language();

// Makes "zh-CN" current for exactly that code, and "en" for any other.
void SetLanguage(std::string_view code);

// The language to use for a setting ("en", "zh-CN", or anything else for
// "follow the system") and the system's preferred language tags in order.
std::string Resolve(std::string_view setting, std::span<const std::string> preferred);

// The key's text in the current language; the key itself when the language is
// English or the table lacks the key.
std::string T(std::string_view key);

// Like T, for a key with a context form ("Save" with "library"). Without that
// form the English key is returned, never the plain key's Chinese text.
std::string TC(std::string_view key, std::string_view context);

// T of the format, then printf-style formatting of the arguments.
template <class... A>
std::string Tf(std::string_view format, const A&... args) {
  return Sprintf(T(format), args...);
}

// Calendar texts read both times in the local time zone.

// A relative time such as "3 minutes ago"; past 30 days, a date.
std::string Ago(std::chrono::system_clock::time_point t, std::chrono::system_clock::time_point now);
// Month and day: "January 5" or "1月5日".
std::string Date(std::chrono::system_clock::time_point t);
// Weekday and date for the home page: "Monday, January 5" or "1月5日 星期一".
std::string Today(std::chrono::system_clock::time_point t);

// "1 song" or "%d songs" with the count, in the current language.
std::string Songs(int64_t n);

// A compact count: 9999, 10.0K, 1.2M, 3.4B in English; 1.2万, 1.5亿 in Chinese.
std::string Count(int64_t n);

// The English name of the first Chinese music service named anywhere in the
// source name ("QQ音乐 Plus" gives "QQ Music"); empty when none is.
std::string EnglishSourceAlias(std::string_view name);

}  // namespace vozo::i18n
