/*
 * Checks the wording of elapsed times, dates and today's heading in both languages. The tests
 * build their moments from local calendar fields and pass them in, so no result depends on when
 * the tests run.
 */
#include <ctime>
#include <string>

#include "language_fixture.h"

namespace vozo::i18n {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::system_clock;

// A local wall-clock time, so the expectations hold in any time zone.
Clock::time_point local(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
  std::tm tm{};
  // Years count from 1900 and months from 0: June 2024 is stored as 124 and 5.
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  // A negative value lets mktime work out whether daylight saving applies on that date.
  tm.tm_isdst = -1;
  return Clock::from_time_t(std::mktime(&tm));
}

using Dates = InLanguage;

TEST_F(Dates, AgoStepsInBothLanguages) {
  const Clock::time_point now = local(2024, 6, 15, 12);
  struct Case {
    Clock::duration ago;
    std::string en, zh;
  };
  // Units are cut off, not rounded: 119 s is still one minute. Days go by elapsed time, not the
  // calendar: 47 hours before noon on 15 June is 13 June, yet reads "yesterday". A time in the
  // future counts as "just now".
  const Case cases[] = {
      {-5min, "just now", "刚刚"},
      {0s, "just now", "刚刚"},
      {59s, "just now", "刚刚"},
      {60s, "a minute ago", "1 分钟前"},
      {61s, "a minute ago", "1 分钟前"},
      {119s, "a minute ago", "1 分钟前"},
      {120s, "2 minutes ago", "2 分钟前"},
      {59min + 59s, "59 minutes ago", "59 分钟前"},
      {1h, "an hour ago", "1 小时前"},
      {2h, "2 hours ago", "2 小时前"},
      {23h + 59min, "23 hours ago", "23 小时前"},
      {24h, "yesterday", "昨天"},
      {47h, "yesterday", "昨天"},
      {48h, "2 days ago", "2 天前"},
      {29 * 24h, "29 days ago", "29 天前"},
      {720h - 1s, "29 days ago", "29 天前"},
  };
  for (const Case& c : cases) {
    SetLanguage(kEnglish);
    EXPECT_EQ(Ago(now - c.ago, now), c.en);
    SetLanguage(kChinese);
    EXPECT_EQ(Ago(now - c.ago, now), c.zh);
  }
}

TEST_F(Dates, AgoPastThirtyDaysGivesADate) {
  const Clock::time_point then = local(2024, 5, 16);
  // 720 hours is exactly thirty days, the first age that gives a date.
  EXPECT_EQ(Ago(then, then + 720h), "May 16");
  Use(kChinese);
  EXPECT_EQ(Ago(then, then + 720h), "5月16日");
  // Another calendar year, even one only weeks back: the full date.
  EXPECT_EQ(Ago(local(2023, 12, 1), local(2024, 1, 10)), "2023-12-01");
  // 400 days after 12 May 2023 is 15 June 2024, so the year is shown.
  EXPECT_EQ(Ago(local(2023, 5, 12), local(2023, 5, 12) + 400 * 24h), "2023-05-12");
}

TEST_F(Dates, DateAndToday) {
  const Clock::time_point monday = local(2026, 1, 5, 9, 30);
  EXPECT_EQ(Date(monday), "January 5");
  EXPECT_EQ(Today(monday), "Monday, January 5");
  EXPECT_EQ(Today(local(2026, 11, 29)), "Sunday, November 29");
  Use(kChinese);
  EXPECT_EQ(Date(monday), "1月5日");
  EXPECT_EQ(Today(monday), "1月5日 星期一");
  EXPECT_EQ(Today(local(2026, 12, 19)), "12月19日 星期六");
}

}  // namespace
}  // namespace vozo::i18n
