/*
 * Builds relative times and calendar texts in the current language. Ago works on elapsed time up
 * to 30 days and then falls back to a local calendar date, with the year only when it differs from
 * the present one. Ago, Date and Today share the same local-time conversion and month-day form.
 */
#include <ctime>

#include "i18n/i18n.h"

namespace vozo::i18n {

namespace {

using std::chrono::hours;
using std::chrono::seconds;

constexpr std::string_view kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                        "July",    "August",   "September", "October", "November", "December"};
constexpr std::string_view kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr std::string_view kChineseWeekdays[] = {"星期日", "星期一", "星期二", "星期三", "星期四", "星期五", "星期六"};

// localtime_r fills the caller's own struct, so concurrent calls share no buffer.
std::tm local(std::chrono::system_clock::time_point t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm out{};
  localtime_r(&secs, &out);
  return out;
}

// tm_mon counts from 0: it indexes the month names directly but needs 1 added as a number.
std::string dateOf(const std::tm& tm) {
  if (Language() == kChinese) return Sprintf("%d月%d日", tm.tm_mon + 1, tm.tm_mday);
  return Sprintf("%s %d", kMonths[tm.tm_mon], tm.tm_mday);
}

}  // namespace

std::string Ago(std::chrono::system_clock::time_point t, std::chrono::system_clock::time_point now) {
  const auto d = now - t;
  // A time later than now gives a negative difference and also lands here.
  if (d < seconds(60)) return T("just now");
  if (d < seconds(120)) return T("a minute ago");
  if (d < hours(1)) return Tf("%d minutes ago", std::chrono::duration_cast<std::chrono::minutes>(d).count());
  if (d < hours(2)) return T("an hour ago");
  if (d < hours(24)) return Tf("%d hours ago", std::chrono::duration_cast<hours>(d).count());
  if (d < hours(48)) return T("yesterday");
  // Starts at 48 hours, so the count is at least 2: 71 hours / 24 gives 2.
  if (d < hours(720)) return Tf("%d days ago", std::chrono::duration_cast<hours>(d).count() / 24);
  const std::tm then = local(t);
  if (then.tm_year == local(now).tm_year) return dateOf(then);
  return Sprintf("%04d-%02d-%02d", then.tm_year + 1900, then.tm_mon + 1, then.tm_mday);
}

std::string Date(std::chrono::system_clock::time_point t) { return dateOf(local(t)); }

std::string Today(std::chrono::system_clock::time_point t) {
  const std::tm tm = local(t);
  if (Language() == kChinese) return dateOf(tm) + " " + std::string(kChineseWeekdays[tm.tm_wday]);
  return std::string(kWeekdays[tm.tm_wday]) + ", " + dateOf(tm);
}

}  // namespace vozo::i18n
