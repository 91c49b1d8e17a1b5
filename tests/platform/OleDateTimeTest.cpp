// Calendar dates as day numbers since 30 December 1899 with a status, spans, and the
// conversion from universal to local time.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/OleDateTime.h"
#include "tests/support/TestSupport.h"

namespace {

// Goes through the getters, so comparing one string checks all six parts. Years are padded to four
// digits, as in "0100-01-01".
std::string Text(const COleDateTime& d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", d.GetYear(), d.GetMonth(), d.GetDay(), d.GetHour(),
                d.GetMinute(), d.GetSecond());
  return text;
}

// Days of the week run from 1 for Sunday to 7 for Saturday. In a negative number the whole part
// counts days back and the fraction is still the time after midnight: -1.25 is one day before the
// epoch, at 06:00. The last two cases are the ends of the accepted range; 0.999988426 is a day
// less one second.
TEST(OleDateTime, DayNumbersAndTheirParts) {
  struct Case {
    double days;
    const char* text;
    int dayOfWeek;
  };
  for (const Case& c :
       {Case{0.0, "1899-12-30 00:00:00", 7}, Case{1.0, "1899-12-31 00:00:00", 1}, Case{2.5, "1900-01-01 12:00:00", 2},
        Case{-1.25, "1899-12-29 06:00:00", 6}, Case{39508.0, "2008-03-01 00:00:00", 7},
        Case{-657434.0, "0100-01-01 00:00:00", 6}, Case{2958465.999988426, "9999-12-31 23:59:59", 6}}) {
    const COleDateTime date(c.days);
    EXPECT_EQ(Text(date), c.text) << c.days;
    EXPECT_EQ(date.GetDayOfWeek(), c.dayOfWeek) << c.text;
    int y, mo, d, h, mi, s;
    std::sscanf(c.text, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
    // The way back, from parts to number. The tolerance of 1e-6 days is under a tenth of a second,
    // so an error of one second (about 1.16e-5) would show.
    EXPECT_NEAR(COleDateTime(y, mo, d, h, mi, s).m_dt, c.days, 1e-6) << c.text;
  }
  EXPECT_EQ(COleDateTime(2008, 12, 31, 0, 0, 0).GetDayOfYear(), 366);
  EXPECT_EQ(COleDateTime(2009, 12, 31, 0, 0, 0).GetDayOfYear(), 365);
}

TEST(OleDateTime, PartsThatNameNoMomentAreInvalid) {
  // Each row breaks one rule. The years 99 and 10000 lie just outside the range of 100 to 9999,
  // and hour 24 is not taken as the next day's midnight.
  for (auto [y, mo, d, h] : std::vector<std::tuple<int, int, int, int>>{{2009, 2, 29, 0},
                                                                        {2008, 13, 1, 0},
                                                                        {2008, 0, 1, 0},
                                                                        {2008, 4, 31, 0},
                                                                        {99, 12, 31, 0},
                                                                        {10000, 1, 1, 0},
                                                                        {2008, 1, 1, 24},
                                                                        {-1, 1, 1, 0}}) {
    COleDateTime date(y, mo, d, h, 0, 0);
    EXPECT_EQ(date.GetStatus(), COleDateTime::invalid) << y << "-" << mo << "-" << d;
    EXPECT_EQ(date.GetYear(), -1);
  }
  COleDateTime kept(2008, 1, 1, 0, 0, 0);
  // A refused date returns 1 and leaves the stored moment as it was.
  EXPECT_EQ(kept.SetDate(2008, 2, 30), 1);
  EXPECT_EQ(kept.m_dt, COleDateTime(2008, 1, 1, 0, 0, 0).m_dt);
  // 2000 is a leap year because 400 divides it; 1900 is not, being divisible by 100 but not by
  // 400.
  EXPECT_EQ(COleDateTime(2000, 2, 29, 0, 0, 0).GetStatus(), COleDateTime::valid);
  EXPECT_EQ(COleDateTime(1900, 2, 29, 0, 0, 0).GetStatus(), COleDateTime::invalid);
}

TEST(OleDateTime, ComparisonsWithAnInvalidDateAreFalse) {
  const COleDateTime day(2008, 5, 1, 0, 0, 0);
  COleDateTime bad;
  bad.SetStatus(COleDateTime::invalid);
  EXPECT_FALSE(day < bad);
  EXPECT_FALSE(day >= bad);
  EXPECT_FALSE(bad == bad);
  // Even "unequal" is false, so !(a == b) cannot stand in for a != b when a date may be invalid.
  EXPECT_FALSE(bad != day);
  // Before the epoch the day counts down and its time up; order follows the moment.
  EXPECT_LT(COleDateTime(1899, 12, 29, 6, 0, 0), COleDateTime(1899, 12, 29, 18, 0, 0));
  // The raw numbers would mislead: 06:00 on this day is -1.25 and 18:00 is -1.75, so the later
  // moment has the smaller number.
  EXPECT_LT(COleDateTime(1899, 12, 29, 18, 0, 0), COleDateTime(1899, 12, 30, 0, 0, 0));
}

TEST(OleDateTime, SpansAndArithmetic) {
  const COleDateTime reference(2000, 1, 6, 0, 0, 0);
  // Eight years with two leap days are 2922 days; less the five from 1 to 6 January that makes
  // 2917.
  EXPECT_EQ((COleDateTime(2008, 1, 1, 0, 0, 0) - reference).GetTotalMinutes(), 2917 * 1440L);
  EXPECT_EQ((COleDateTime(1999, 10, 1, 0, 0, 0) - reference).GetTotalMinutes(), -97 * 1440L);
  // A second has no exact value as a fraction of a day, so the total must be rounded; cutting it
  // off could give 0.
  EXPECT_EQ((COleDateTime(2008, 1, 1, 0, 0, 1) - COleDateTime(2008, 1, 1, 0, 0, 0)).GetTotalSeconds(), 1);
  // On a continuous scale 1.0 - 1.75 is -0.75, a quarter day after the start of day -1. Stored as
  // day and time that becomes -1.25, not -0.75.
  const COleDateTime back = COleDateTime(1899, 12, 31, 0, 0, 0) - COleDateTimeSpan(1, 18, 0, 0);
  EXPECT_EQ(Text(back), "1899-12-29 06:00:00");
  EXPECT_DOUBLE_EQ(back.m_dt, -1.25);
  COleDateTime day(2008, 12, 31, 0, 0, 0);
  day += COleDateTimeSpan(1, 0, 0, 0);
  EXPECT_EQ(Text(day), "2009-01-01 00:00:00");
  day = COleDateTime(9999, 12, 31, 0, 0, 0) + COleDateTimeSpan(1, 0, 0, 0);
  EXPECT_EQ(day.GetStatus(), COleDateTime::invalid);
}

TEST(OleDateTime, UniversalToLocalTimeAgreesWithGnuDate) {
  const char* old = std::getenv("TZ");
  // Copied at once, since setenv may invalidate the pointer. Afterwards the pointer only tells
  // whether TZ was set at all.
  const std::string oldTz = old ? old : "";
  for (const char* zone : {"Europe/Berlin", "America/New_York", "UTC"}) {
    ::setenv("TZ", zone, 1);
    ::tzset();
    // The March pair straddles Berlin's change to summer time: local time jumps from 01:59:59 to
    // 03:00:00. The October pair gives 02:30 in Berlin twice. The 2040 moment is past what signed
    // 32-bit seconds since 1970 can hold.
    for (const char* utc : {"2008-01-08 11:37:10", "2008-03-30 00:59:59", "2008-03-30 01:00:00", "2008-10-26 00:30:00",
                            "2008-10-26 01:30:00", "1999-12-31 23:59:59", "2040-06-30 22:15:00"}) {
      int y, mo, d, h, mi, s;
      std::sscanf(utc, "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s);
      // The prefix sets the zone for the date command alone, and tr drops the newline that would
      // spoil the comparison.
      const std::string expected = kv::test::RunCommand(std::string("TZ=") + zone + " date -d '" + utc +
                                                        " UTC' '+%Y-%m-%d %H:%M:%S' | tr -d '\\n'");
      EXPECT_EQ(Text(COleDateTime::FromUniversalTime(y, mo, d, h, mi, s)), expected) << zone << " " << utc;
    }
  }
  if (old)
    ::setenv("TZ", oldTz.c_str(), 1);
  else
    ::unsetenv("TZ");
  ::tzset();
  EXPECT_EQ(COleDateTime::FromUniversalTime(2008, 2, 30, 0, 0, 0).GetStatus(), COleDateTime::invalid);
}

}  // namespace
