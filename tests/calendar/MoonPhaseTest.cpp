// Moon phases of month and week objects, in Berlin time, against published instants
// and python3-ephem.
#include <gtest/gtest.h>

#include <cstdlib>

#include "calendar/HolidayManager.h"
#include "calendar/MonthObject.h"
#include "calendar/WeekObject.h"
#include "tests/calendar/CalendarTestSupport.h"

namespace {

// Runs every test in the time zone of Berlin.
class BerlinTime : public ::testing::Test {
 private:
  // As a member it is built before each test body and destroyed after it. Tests declared with
  // plain TEST do not use this fixture and so run without it.
  kv::test::BerlinTime berlin_;
};

std::string Instant(const COleDateTime& date) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", date.GetYear(), date.GetMonth(), date.GetDay(),
                date.GetHour(), date.GetMinute(), date.GetSecond());
  return text;
}

// The absolute value makes the order of the two dates irrelevant to the tolerance checks.
long SecondsBetween(const COleDateTime& a, const COleDateTime& b) { return std::labs((a - b).GetTotalSeconds()); }

// Reads the form that Instant writes, by fixed positions: in "2008-01-22T14:34:00" the hour starts
// at 11 and the seconds at 17. A shorter text makes substr or stoi throw.
COleDateTime ParseInstant(const std::string& text) {
  return COleDateTime(std::stoi(text.substr(0, 4)), std::stoi(text.substr(5, 2)), std::stoi(text.substr(8, 2)),
                      std::stoi(text.substr(11, 2)), std::stoi(text.substr(14, 2)), std::stoi(text.substr(17, 2)));
}

// Phases count 0 for new moon, 1 for first quarter, 2 for full moon and 3 for last quarter. Year
// and month are given once for the whole list.
struct ExpectedPhase {
  int phase;
  int day, hour, minute;
};

void ExpectPhases(const CMoonPhaseList& phases, int year, int month, const std::vector<ExpectedPhase>& expected) {
  // A failed ASSERT leaves this function but not the test that called it, so callers that index
  // the list afterwards check its size themselves.
  ASSERT_EQ(phases.size(), expected.size()) << year << "-" << month;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(phases[i]->phase, expected[i].phase) << i;
    const COleDateTime want(year, month, expected[i].day, expected[i].hour, expected[i].minute, 0);
    // The expected instants are given to the minute, hence a tolerance of 60 seconds.
    EXPECT_LE(SecondsBetween(phases[i]->date, want), 60) << Instant(phases[i]->date);
  }
}

TEST_F(BerlinTime, PublishedPhasesOfSomeMonths) {
  CMonthObject month;
  month.ComputeMoonPhases(COleDateTime(2008, 1, 1, 0, 0, 0));
  ExpectPhases(month.GetPhases(), 2008, 1, {{0, 8, 12, 37}, {1, 15, 20, 45}, {2, 22, 14, 34}, {3, 30, 6, 2}});
  EXPECT_EQ(month.GetMoonPhaseOfDay(COleDateTime(2008, 1, 22, 0, 0, 0)), 2);
  // 4 means that no main phase falls on the day. 22 February also gets 4 although the list has a
  // phase on a 22nd, because the month is compared too.
  EXPECT_EQ(month.GetMoonPhaseOfDay(COleDateTime(2008, 1, 23, 0, 0, 0)), 4);
  EXPECT_EQ(month.GetMoonPhaseOfDay(COleDateTime(2008, 2, 22, 0, 0, 0)), 4);

  // Five phases; the day of the month does not count.
  month.ComputeMoonPhases(COleDateTime(2008, 8, 17, 13, 0, 0));
  // A lunation lasts about 29.5 days, so a month of 31 days can hold the same phase twice: here
  // new moon on the 1st and again on the 30th.
  ASSERT_EQ(month.GetPhases().size(), 5u);
  ExpectPhases(month.GetPhases(), 2008, 8,
               {{0, 1, 12, 12}, {1, 8, 22, 20}, {2, 16, 23, 16}, {3, 24, 1, 49}, {0, 30, 21, 58}});

  month.ComputeMoonPhases(COleDateTime(1999, 10, 1, 0, 0, 0));
  ASSERT_EQ(month.GetPhases().size(), 5u);
  // The list is in order of time, not of phase number, so October 1999 opens with a last quarter
  // on the 2nd.
  EXPECT_EQ(month.GetPhases()[0]->phase, 3);
  EXPECT_EQ(month.GetPhases()[0]->date.GetDay(), 2);

  COleDateTime invalid;
  invalid.SetStatus(COleDateTime::invalid);
  month.ComputeMoonPhases(invalid);
  // An invalid date empties the list instead of leaving the phases of October 1999 in it.
  EXPECT_TRUE(month.GetPhases().empty());
  EXPECT_EQ(month.GetMoonPhaseOfDay(COleDateTime(2008, 1, 22, 0, 0, 0)), 4);
}

TEST_F(BerlinTime, WeeksTakeThePhasesOfTheMonthTheyBeginIn) {
  CWeekObject week;
  EXPECT_TRUE(week.GetPhases().empty());
  week.SetYear(2008);
  week.SetWeek(53);
  // Setting year and week is followed by an explicit computation. Week 53 begins in December 2008,
  // so that month's four phases are expected.
  week.ComputeMoonPhases();
  ASSERT_EQ(week.GetPhases().size(), 4u);
  int days[4];
  for (int i = 0; i < 4; ++i) days[i] = week.GetPhases()[i]->date.GetDay();
  EXPECT_EQ(std::vector<int>(days, days + 4), (std::vector<int>{5, 12, 19, 27}));

  week.SetWeek(1);
  week.ComputeMoonPhases();
  ASSERT_EQ(week.GetPhases().size(), 4u);
  // The list is that of January 2008, with its first phase on the 8th, although 1 January is a
  // Tuesday and the Monday before it lies in December 2007.
  EXPECT_EQ(week.GetPhases()[0]->date.GetDay(), 8);

  XmlDocument doc;
  ASSERT_TRUE(CreateXmlDocument(doc));
  const XmlElement element = week.WriteXml(doc);
  CWeekObject back;
  back.ReadXml(element);
  EXPECT_TRUE(back.IsEqual(week));
  // Reading fills the phases as well; no call of ComputeMoonPhases is needed on the object read.
  EXPECT_EQ(back.GetPhases().size(), 4u);
}

TEST_F(BerlinTime, EveryMonthEqualsEphem) {
  auto oracle = kv::test::OracleDates(1990, 2040, "moon");
  std::map<std::string, std::vector<std::pair<int, std::string>>> byMonth;
  for (int phase = 0; phase < 4; ++phase)
    for (const std::string& instant : oracle["moon " + std::to_string(phase)])
      byMonth[instant.substr(0, 7)].push_back({phase, instant});
  // 51 years have 612 months, and each has at least one main phase, so a smaller count means that
  // the reference data is incomplete.
  ASSERT_GT(byMonth.size(), 600u);
  CMonthObject month;
  for (int year = 1990; year <= 2040; ++year) {
    for (int m = 1; m <= 12; ++m) {
      month.ComputeMoonPhases(COleDateTime(year, m, 1, 0, 0, 0));
      auto expected = byMonth[kv::test::IsoDate(COleDateTime(year, m, 1, 0, 0, 0)).substr(0, 7)];
      // The instants were collected phase by phase and must be put in order of time before the
      // comparison. Year-first text with fixed widths sorts chronologically as plain strings.
      std::sort(expected.begin(), expected.end(), [](auto& a, auto& b) { return a.second < b.second; });
      const auto& phases = month.GetPhases();
      ASSERT_EQ(phases.size(), expected.size()) << year << "-" << m;
      for (size_t i = 0; i < phases.size(); ++i) {
        EXPECT_EQ(phases[i]->phase, expected[i].first) << expected[i].second;
        EXPECT_LE(SecondsBetween(phases[i]->date, ParseInstant(expected[i].second)), 120)
            << Instant(phases[i]->date) << " against " << expected[i].second;
      }
    }
  }
}

TEST(MonthObjectSeries, JulianDaysAndThePhaseSeries) {
  struct Case {
    double jd;
    int y, mo, d, h, mi, s;
  };
  // Julian days begin at noon, so a fraction of .5 is midnight. 4 October 1582 is directly
  // followed by 15 October, where the Gregorian calendar takes over. In the third case 0.59765 of
  // a day has passed since midnight, which is 14:20:36.96; the seconds are cut, not rounded.
  for (const Case& c : {Case{2299160.5, 1582, 10, 15, 0, 0, 0}, Case{2299159.5, 1582, 10, 4, 0, 0, 0},
                        Case{2451550.09765, 2000, 1, 6, 14, 20, 36}}) {
    int y, mo, d, h, mi, s;
    CMonthObject::JulianDayToDate(c.jd, y, mo, d, h, mi, s);
    EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s}), std::vector<int>({c.y, c.mo, c.d, c.h, c.mi, c.s})) << c.jd;
  }
  // Meeus's example 49.a: the new moon of February 1977 (k = -283) at JDE 2443192.65118.
  EXPECT_NEAR(CMonthObject::GetPhaseJDE(-283, 0), 2443192.65118, 0.00002);
  // Phase instants from GetPhaseJDE are in dynamical time, which ran about 65.8 seconds ahead of
  // universal time in mid-2008.
  EXPECT_NEAR(kv::DeltaTSeconds(2008.5), 65.8, 0.5);
}

TEST(MonthObjectArchive, KeepsTheStoredYearAndRefusesDamagedStatus) {
  std::string bytes;
  {
    CMonthObject march;
    march.ComputeMoonPhases(COleDateTime(2008, 3, 1, 0, 0, 0));
    CArchive out(&bytes);
    march.Serialize(out);
    CWeekObject week;
    week.SetYear(2008);
    week.SetWeek(53);
    week.Serialize(out);
  }
  // A month takes 12 bytes, a four-byte status and an eight-byte day number, and a week takes two
  // four-byte numbers. The phases are not stored, so reading has to compute them again. Nothing
  // marks where an object begins, so they must be read in the order written.
  ASSERT_EQ(bytes.size(), 4u + 8u + 4u + 4u);
  CArchive in(bytes);
  CMonthObject back;
  back.Serialize(in);
  EXPECT_EQ(kv::test::IsoDate(back.GetDate()), "2008-03-01");
  EXPECT_FALSE(back.GetPhases().empty());
  CWeekObject week;
  week.Serialize(in);
  EXPECT_EQ(week.GetWeek(), 53);
  EXPECT_EQ(week.GetPhases().size(), 4u);

  // A status the format does not know, and a day number out of range.
  std::string damaged;
  {
    CArchive out(&damaged);
    // The first record pairs an unknown status with a good day number, the second a good status
    // with an impossible number. Either fault alone makes the date invalid, and the first record
    // is still consumed whole, so the second read starts at the right place.
    out << int32_t{7} << 39508.0 << int32_t{0} << 1e300;
  }
  CArchive damagedIn(damaged);
  back.Serialize(damagedIn);
  EXPECT_EQ(back.GetDate().GetStatus(), COleDateTime::invalid);
  back.Serialize(damagedIn);
  EXPECT_EQ(back.GetDate().GetStatus(), COleDateTime::invalid);
  EXPECT_TRUE(back.GetPhases().empty());
}

TEST(MonthObjectXml, StoredMonthIsShownInTheCurrentCalendarYear) {
  CHolidayManager manager;
  // The month objects are never handed this manager, yet ReadXml takes its current year, so the
  // manager must exist and have its year set before the reading.
  manager.SetCurrentYear(2008, false);
  CMonthObject march;
  march.ComputeMoonPhases(COleDateTime(2008, 3, 1, 0, 0, 0));
  XmlDocument doc;
  ASSERT_TRUE(CreateXmlDocument(doc));
  const XmlElement element = march.WriteXml(doc);
  std::string status, datetime;
  ASSERT_TRUE(GetAttribute(element, "status", status));
  ASSERT_TRUE(GetAttribute(element, "datetime", datetime));
  EXPECT_EQ(status, "0");
  // Days are counted from 30 December 1899, which makes 1 March 2008 day 39508.
  EXPECT_EQ(datetime, "39508");

  manager.SetCurrentYear(2009, false);
  CMonthObject back;
  back.ReadXml(element);
  // ReadXml keeps day and month and replaces the year, 2008 by 2009, whereas the archive form
  // keeps the stored year.
  EXPECT_EQ(kv::test::IsoDate(back.GetDate()), "2009-03-01");
  EXPECT_FALSE(back.GetPhases().empty());
  EXPECT_EQ(back.GetPhases()[0]->date.GetYear(), 2009);

  CMonthObject fifteenth;
  fifteenth.ComputeMoonPhases(COleDateTime(2009, 3, 15, 0, 0, 0));
  // Two dates in the same month do not differ, whatever the day; the same month of another year
  // does.
  EXPECT_FALSE(back.DiffersFrom(fifteenth));
  march.ComputeMoonPhases(COleDateTime(2008, 3, 1, 0, 0, 0));
  EXPECT_TRUE(back.DiffersFrom(march));

  // Without "datetime": 30 December of the calendar year.
  CMonthObject empty;
  empty.ReadXml(CreateElement(doc, XMLELEMTYPE_ELEMENT, "month"));
  // A missing day number counts as day 0, which is 30 December 1899, and then gets the current
  // year like any other date.
  EXPECT_EQ(kv::test::IsoDate(empty.GetDate()), "2009-12-30");
  EXPECT_EQ(empty.Clone()->GetDate(), empty.GetDate());
}

TEST(MonthObjectXml, AnInvalidMonthIsWrittenAndReadBackInvalid) {
  CHolidayManager manager;
  manager.SetCurrentYear(2009, false);
  XmlDocument doc;
  ASSERT_TRUE(CreateXmlDocument(doc));
  const auto written = [&](const CMonthObject& month) {
    std::string status, datetime;
    const XmlElement element = month.WriteXml(doc);
    GetAttribute(element, "status", status);
    GetAttribute(element, "datetime", datetime);
    return status + "/" + datetime;
  };
  // A stored day number no calendar has, then the month written and read again.
  XmlElement far = CreateElement(doc, XMLELEMTYPE_ELEMENT, "month");
  SetAttribute(far, "datetime", "99999999999999999999");
  CMonthObject first;
  first.ReadXml(far);
  EXPECT_EQ(first.GetDate().GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(written(first), "1/0");
  CMonthObject second;
  // Day 0 is a real date by itself, so the status of 1 has to carry the invalidity through the
  // second reading. Without it the month would come back as 30 December.
  second.ReadXml(first.WriteXml(doc));
  EXPECT_EQ(second.GetDate().GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(written(second), "1/0");

  // A damaged archive's day number beyond the int range is written as 0.
  std::string damaged;
  {
    CArchive out(&damaged);
    out << int32_t{0} << 1e300;
  }
  CArchive in(damaged);
  CMonthObject huge;
  huge.Serialize(in);
  // The stored status claimed a valid date, but the one written is 1, since the day number made
  // the date invalid on reading.
  EXPECT_EQ(written(huge), "1/0");
}

}  // namespace
