/*
 * Works out the local times of the new moon, first quarter, full moon and last quarter in a
 * calendar month and keeps them with the month's date. An astronomical series gives each moment in
 * dynamical time, which is corrected to universal time and then turned into local time. The phases
 * depend on the date alone, so copying, loading and cloning carry over just the date and compute
 * them again through ComputeMoonPhases. XML loading moves the month into the year calendars show,
 * while the archive keeps its stored year.
 */
#include "calendar/MonthObject.h"

#include <climits>
#include <cmath>
#include <cstdlib>

#include "calendar/HolidayManager.h"
#include "platform/ParseNumber.h"
#include "platform/Text.h"

namespace {

constexpr double kMoonDegToRad = 0.017453292519943295;
// Minutes of the mean lunation (29.530587 days).
constexpr double kLunationMinutes = 42524.04528;

// An angle in degrees reduced to (-360, 360) and turned into radians.
double MoonAngle(double degrees) { return std::fmod(degrees, 360.0) * kMoonDegToRad; }

int CalendarYearNow() { return kv::ShownCalendarYear(); }

// Lunations are counted from the new moon of 6 January 2000.
double LunationsSinceReference(const COleDateTime& date) {
  // Counting starts at midnight and uses the mean length, so the result only estimates the
  // lunation number. The caller searches neighbouring lunations to make up for that.
  const COleDateTime reference(2000, 1, 6, 0, 0, 0);
  return double((date - reference).GetTotalMinutes()) / kLunationMinutes;
}

}  // namespace

namespace kv {

// Returns the seconds by which dynamical time runs ahead of universal time for a year with
// fraction. The tests go upwards, so each one relies on the earlier ones having returned. For
// 2010, t is 10 and the result is 62.92 + 3.22 + 0.56, about 66.7 seconds.
double DeltaTSeconds(double y) {
  // Polynomial expressions of Espenak and Meeus (Five Millennium Canon of Solar Eclipses).
  if (y < -500 || y >= 2150) {
    const double u = (y - 1820) / 100;
    return -20 + 32 * u * u;
  }
  if (y < 500) {
    const double u = y / 100;
    return 10583.6 - 1014.41 * u + 33.78311 * u * u - 5.952053 * std::pow(u, 3) - 0.1798452 * std::pow(u, 4) +
           0.022174192 * std::pow(u, 5) + 0.0090316521 * std::pow(u, 6);
  }
  if (y < 1600) {
    const double u = (y - 1000) / 100;
    return 1574.2 - 556.01 * u + 71.23472 * u * u + 0.319781 * std::pow(u, 3) - 0.8503463 * std::pow(u, 4) -
           0.005050998 * std::pow(u, 5) + 0.0083572073 * std::pow(u, 6);
  }
  if (y < 1700) {
    const double t = y - 1600;
    return 120 - 0.9808 * t - 0.01532 * t * t + std::pow(t, 3) / 7129;
  }
  if (y < 1800) {
    const double t = y - 1700;
    return 8.83 + 0.1603 * t - 0.0059285 * t * t + 0.00013336 * std::pow(t, 3) - std::pow(t, 4) / 1174000;
  }
  if (y < 1860) {
    const double t = y - 1800;
    return 13.72 - 0.332447 * t + 0.0068612 * t * t + 0.0041116 * std::pow(t, 3) - 0.00037436 * std::pow(t, 4) +
           0.0000121272 * std::pow(t, 5) - 0.0000001699 * std::pow(t, 6) + 0.000000000875 * std::pow(t, 7);
  }
  if (y < 1900) {
    const double t = y - 1860;
    return 7.62 + 0.5737 * t - 0.251754 * t * t + 0.01680668 * std::pow(t, 3) - 0.0004473624 * std::pow(t, 4) +
           std::pow(t, 5) / 233174;
  }
  if (y < 1920) {
    const double t = y - 1900;
    return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * std::pow(t, 3) - 0.000197 * std::pow(t, 4);
  }
  if (y < 1941) {
    const double t = y - 1920;
    return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * std::pow(t, 3);
  }
  if (y < 1961) {
    const double t = y - 1950;
    return 29.07 + 0.407 * t - t * t / 233 + std::pow(t, 3) / 2547;
  }
  if (y < 1986) {
    const double t = y - 1975;
    return 45.45 + 1.067 * t - t * t / 260 - std::pow(t, 3) / 718;
  }
  if (y < 2005) {
    const double t = y - 2000;
    return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * std::pow(t, 3) + 0.000651814 * std::pow(t, 4) +
           0.00002373599 * std::pow(t, 5);
  }
  if (y < 2050) {
    const double t = y - 2000;
    return 62.92 + 0.32217 * t + 0.005589 * t * t;
  }
  // The last term closes the gap between the neighbouring formulas. At 2050 it subtracts 56.28 and
  // gives 93.0, as the branch above would; towards 2150 it shrinks to zero.
  const double u = (y - 1820) / 100;
  return -20 + 32 * u * u - 0.5628 * (2150 - y);
}

// The list comes out in order of time, because the lunation and the quarter both count upwards. A
// long month can hold the same phase twice, since a lunation lasts about 29.5 days. An invalid
// anchor leaves the list empty.
void ComputeMoonPhasesOfMonth(const COleDateTime& anchor, CMoonPhaseList& phases) {
  phases.clear();
  if (anchor.GetStatus() != COleDateTime::valid) return;
  const int year = anchor.GetYear();
  const int month = anchor.GetMonth();
  // The phases of a month belong to up to four lunations around it; a phase keeps the
  // month of its local date.
  const double k0 = std::floor(LunationsSinceReference(anchor));
  for (double n = k0 - 1; n <= k0 + 2; n += 1) {
    for (int p = 0; p < 4; ++p) {
      // The fraction of the first argument has to match the phase: 0 for new moon, 0.25, 0.5 and
      // 0.75 for the others.
      const double jde = CMonthObject::GetPhaseJDE(n + p / 4.0, p);
      int y, m, d, h, mi, s;
      CMonthObject::JulianDayToDate(jde, y, m, d, h, mi, s);
      // The first conversion serves to find the year and month for the time correction, taken at
      // mid-month; July counts as 6.5/12 of the year. The date is then converted again, because
      // even a minute can move a phase across midnight.
      const double jd = jde - DeltaTSeconds(y + (m - 0.5) / 12.0) / 86400.0;
      CMonthObject::JulianDayToDate(jd, y, m, d, h, mi, s);
      const COleDateTime local = COleDateTime::FromUniversalTime(y, m, d, h, mi, s);
      if (local.GetStatus() != COleDateTime::valid) continue;
      if (local.GetYear() == year && local.GetMonth() == month)
        phases.push_back(std::make_unique<CMoonPhase>(p, local));
    }
  }
}

// Compares the calendar day and ignores the time. Phases lie about a week apart, so at most one
// entry of a computed list matches.
int MoonPhaseOfDay(const CMoonPhaseList& phases, const COleDateTime& day) {
  if (day.GetStatus() != COleDateTime::valid) return kMoonNone;
  for (const auto& phase : phases) {
    const COleDateTime& when = phase->date;
    if (when.GetYear() == day.GetYear() && when.GetMonth() == day.GetMonth() && when.GetDay() == day.GetDay())
      return phase->phase;
  }
  return kMoonNone;
}

}  // namespace kv

CMonthObject::CMonthObject() {
  const COleDateTime now = COleDateTime::GetCurrentTime();
  // Day 1 is used because today's day may not exist in the year shown, as with 29 February. The
  // year is read here once; a later change of the shown year does not reach the object by itself.
  ComputeMoonPhases(COleDateTime(CalendarYearNow(), now.GetMonth(), 1, 0, 0, 0));
}

// The date is kept even when it is invalid, with an empty phase list, so that the state can be
// stored and copied. The phases cover the whole month whatever day the date names.
void CMonthObject::ComputeMoonPhases(const COleDateTime& date) {
  m_date = date;
  m_phases.clear();
  if (date.GetStatus() != COleDateTime::valid) return;
  kv::ComputeMoonPhasesOfMonth(COleDateTime(date.GetYear(), date.GetMonth(), 1, 0, 0, 0), m_phases);
}

std::unique_ptr<CMonthObject> CMonthObject::Clone() const {
  auto copy = std::make_unique<CMonthObject>();
  copy->ComputeMoonPhases(m_date);
  return copy;
}

void CMonthObject::CopyFrom(const CMonthObject* other) {
  if (other) ComputeMoonPhases(other->m_date);
}

// The day and time are left out since they do not affect the phases: 1 March and 15 March of one
// year do not differ.
bool CMonthObject::DiffersFrom(const CMonthObject& other) const {
  return m_date.GetStatus() != other.m_date.GetStatus() || m_date.GetMonth() != other.m_date.GetMonth() ||
         m_date.GetYear() != other.m_date.GetYear();
}

int CMonthObject::GetMoonPhaseOfDay(const COleDateTime& day) const { return kv::MoonPhaseOfDay(m_phases, day); }

bool CMonthObject::ContainsAnyKeyword(const std::vector<std::string>&) const { return false; }

XmlElement CMonthObject::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "month");
  if (!element) return {};
  SetAttribute(element, "status", kv::Format("%d", static_cast<int>(m_date.GetStatus())));
  // A day number beyond the int range (only a damaged archive gives one) is written as 0.
  const double days = m_date.m_dt;
  // The cast below cuts towards zero, so values down to just above INT_MIN - 1 still fit. Outside
  // these bounds, or for a NaN, converting to int would be undefined.
  const bool fits = std::isfinite(days) && days > static_cast<double>(INT_MIN) - 1.0 &&
                    days < static_cast<double>(INT_MAX) + 1.0;
  SetAttribute(element, "datetime", kv::Format("%d", fits ? static_cast<int>(days) : 0));
  return element;
}

void CMonthObject::ReadXml(const XmlElement& element) {
  if (!element) return;
  std::string text;
  // A month written while its date was invalid stays invalid; rebuilding it from the
  // written day number would turn it into 30 December.
  int status = COleDateTime::valid;
  if (GetAttribute(element, "status", text) && kv::ParseInt(text, status) && status == COleDateTime::invalid) {
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    ComputeMoonPhases(invalid);
    return;
  }
  double days = 0.0;
  if (GetAttribute(element, "datetime", text)) {
    // Text without a number gives 0, which is 30 December 1899, and so the month becomes December
    // of the year shown.
    days = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(days)) days = 0.0;
  }
  const COleDateTime stored(days);
  const int month = stored.GetMonth();
  const int day = stored.GetDay();
  // The stored year does not count: a calendar shows its month in the current year.
  ComputeMoonPhases(COleDateTime(CalendarYearNow(), month, day, 0, 0, 0));
}

void CMonthObject::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The order and widths, a 32-bit status and then the double, are the archive format; the
    // reading half below must match them.
    ar << static_cast<int32_t>(m_date.GetStatus()) << m_date.m_dt;
    return;
  }
  int32_t status = 0;
  double days = 0.0;
  ar >> status >> days;
  COleDateTime date(days);
  kv::DateTimeParts parts;
  const bool known = status >= COleDateTime::valid && status <= COleDateTime::null;
  date.SetStatus(!known ? COleDateTime::invalid : static_cast<COleDateTime::DateTimeStatus>(status));
  // A status of valid is not taken on trust: a day number that cannot be split into date parts
  // makes the date invalid, and the phase list stays empty.
  if (date.GetStatus() == COleDateTime::valid && !kv::SplitOleDate(days, parts)) date.SetStatus(COleDateTime::invalid);
  ComputeMoonPhases(date);
}

// Returns the Julian day of a phase in dynamical time: a mean moment plus periodic corrections. k
// counts lunations from January 2000, and its fraction must agree with phase, which selects the
// correction terms. For k = 0 the mean moment is 2451550.09765, about 14:20 on 6 January 2000.
double CMonthObject::GetPhaseJDE(double k, int phase) {
  // T is the time from 2000 in Julian centuries, at 1236.85 lunations to the century.
  const double T = k / 1236.85;
  const double T2 = T * T, T3 = T2 * T, T4 = T3 * T;
  double jde = 2451550.09765 + 29.530588853 * k + 0.0001337 * T2 - 0.000000150 * T3 + 0.00000000073 * T4;
  // The Earth's orbit is slowly becoming less eccentric, so E scales the larger terms that contain
  // the sun's anomaly M, and its square scales some of those with 2M.
  const double E = 1 - 0.002516 * T - 0.0000074 * T2;
  const double E2 = E * E;
  const double M = MoonAngle(2.5534 + 29.10535669 * k - 0.0000218 * T2 - 0.00000011 * T3);
  const double Mp = MoonAngle(201.5643 + 385.81693528 * k + 0.0107438 * T2 + 0.00001239 * T3 - 0.000000058 * T4);
  const double F = MoonAngle(160.7108 + 390.67050274 * k - 0.0016341 * T2 - 0.00000227 * T3 + 0.000000011 * T4);
  const double Om = MoonAngle(124.7746 - 1.5637558 * k + 0.0020691 * T2 + 0.00000215 * T3);

  // New and full moon share the same terms and differ in a few coefficients. The leading one
  // shifts the moment by up to 0.407 day, almost ten hours.
  if (phase == 0 || phase == 2) {
    const bool isNew = phase == 0;
    jde += (isNew ? -0.40720 : -0.40614) * std::sin(Mp) + (isNew ? 0.17241 : 0.17302) * E * std::sin(M) +
           (isNew ? 0.01608 : 0.01614) * std::sin(2 * Mp) + (isNew ? 0.01039 : 0.01043) * std::sin(2 * F) +
           (isNew ? 0.00739 : 0.00734) * E * std::sin(Mp - M) - (isNew ? 0.00514 : 0.00515) * E * std::sin(Mp + M) +
           (isNew ? 0.00208 : 0.00209) * E2 * std::sin(2 * M) - 0.00111 * std::sin(Mp - 2 * F) -
           0.00057 * std::sin(Mp + 2 * F) + 0.00056 * E * std::sin(2 * Mp + M) - 0.00042 * std::sin(3 * Mp) +
           0.00042 * E * std::sin(M + 2 * F) + 0.00038 * E * std::sin(M - 2 * F) - 0.00024 * E * std::sin(2 * Mp - M) -
           0.00017 * std::sin(Om) - 0.00007 * std::sin(Mp + 2 * M) + 0.00004 * std::sin(2 * Mp - 2 * F) +
           0.00004 * std::sin(3 * M) + 0.00003 * std::sin(Mp + M - 2 * F) + 0.00003 * std::sin(2 * Mp + 2 * F) -
           0.00003 * std::sin(Mp + M + 2 * F) + 0.00003 * std::sin(Mp - M + 2 * F) -
           0.00002 * std::sin(Mp - M - 2 * F) - 0.00002 * std::sin(3 * Mp + M) + 0.00002 * std::sin(4 * Mp);
  } else {
    jde += -0.62801 * std::sin(Mp) + 0.17172 * E * std::sin(M) - 0.01183 * E * std::sin(Mp + M) +
           0.00862 * std::sin(2 * Mp) + 0.00804 * std::sin(2 * F) + 0.00454 * E * std::sin(Mp - M) +
           0.00204 * E2 * std::sin(2 * M) - 0.00180 * std::sin(Mp - 2 * F) - 0.00070 * std::sin(Mp + 2 * F) -
           0.00040 * std::sin(3 * Mp) - 0.00034 * E * std::sin(2 * Mp - M) + 0.00032 * E * std::sin(M + 2 * F) +
           0.00032 * E * std::sin(M - 2 * F) - 0.00028 * E2 * std::sin(Mp + 2 * M) +
           0.00027 * E * std::sin(2 * Mp + M) - 0.00017 * std::sin(Om) - 0.00005 * std::sin(Mp - M - 2 * F) +
           0.00004 * std::sin(2 * Mp + 2 * F) - 0.00004 * std::sin(Mp + M + 2 * F) + 0.00004 * std::sin(Mp - 2 * M) +
           0.00003 * std::sin(Mp + M - 2 * F) + 0.00003 * std::sin(3 * M) + 0.00002 * std::sin(2 * Mp - 2 * F) +
           0.00002 * std::sin(Mp - M + 2 * F) - 0.00002 * std::sin(3 * Mp + M);
    // Quarters need a further shift of about 0.003 day, some four minutes, with opposite signs:
    // later for the first quarter and earlier for the last.
    const double W = 0.00306 - 0.00038 * E * std::cos(M) + 0.00026 * std::cos(Mp) - 0.00002 * std::cos(Mp - M) +
                     0.00002 * std::cos(Mp + M) + 0.00002 * std::cos(2 * F);
    jde += phase == 1 ? W : -W;
  }

  // A row holds a starting angle in degrees, its growth per lunation and an amplitude in days. The
  // largest amplitude, 0.000325, is about 28 seconds.
  static constexpr double kPlanetary[14][3] = {
      {299.77, 0.107408, 0.000325},  {251.88, 0.016321, 0.000165}, {251.83, 26.651886, 0.000164},
      {349.42, 36.412478, 0.000126}, {84.66, 18.206239, 0.000110}, {141.74, 53.303771, 0.000062},
      {207.14, 2.453732, 0.000060},  {154.84, 7.30686, 0.000056},  {34.52, 27.261239, 0.000047},
      {207.19, 0.121824, 0.000042},  {291.34, 1.844379, 0.000040}, {161.72, 24.198154, 0.000037},
      {239.56, 25.513099, 0.000035}, {331.55, 3.592518, 0.000023}};
  for (int i = 0; i < 14; ++i) {
    double argument = kPlanetary[i][0] + kPlanetary[i][1] * k;
    // The first argument alone has a quadratic part.
    if (i == 0) argument -= 0.009173 * T2;
    jde += kPlanetary[i][2] * std::sin(MoonAngle(argument));
  }
  return jde;
}

// Converts a Julian day to calendar date and time without changing the time scale. The casts cut
// towards zero, so the method is meant for non-negative days.
void CMonthObject::JulianDayToDate(double jd, int& year, int& month, int& day, int& hour, int& minute, int& second) {
  // Julian days begin at noon; adding a half moves the start to midnight, leaving whole days in Z
  // and the time of day in F.
  const long Z = static_cast<long>(jd + 0.5);
  const double F = (jd + 0.5) - double(Z);
  long A = Z;
  // Later days, from 15 October 1582 on, belong to the Gregorian calendar, so its omitted century
  // leap days are put back before the Julian arithmetic. Earlier days remain in the Julian
  // calendar.
  if (Z > 2299160) {
    const long alpha = static_cast<long>((double(Z) - 1867216.25) / 36524.25);
    A = Z + alpha - alpha / 4 + 1;
  }
  // For jd 2451550.1, Z is 2451550, alpha 15 and A 2451563. Then B is 2453087, C 6715, D 434 and E
  // 14, which gives day 6.6, month 1 and year 2000: 6 January, about 14:24.
  const long B = A + 1524;
  const long C = static_cast<long>((double(B) - 122.1) / 365.25);
  const long D = B - static_cast<long>(365.25 * double(C));
  const long E = static_cast<long>(double(D) / 30.6001);
  const double dayWithFraction = double(D - static_cast<long>(30.6001 * double(E))) + F;
  // The count runs from March (E = 4), which puts the leap day at the end of the counted year.
  // January and February are E = 14 and 15 and belong to the next calendar year, hence the smaller
  // offset for the year.
  month = static_cast<int>(E > 13 ? E - 13 : E - 1);
  year = static_cast<int>(month <= 2 ? C - 4715 : C - 4716);
  day = static_cast<int>(dayWithFraction);
  double rest = (dayWithFraction - day) * 24.0;
  hour = static_cast<int>(rest);
  rest = (rest - hour) * 60.0;
  minute = static_cast<int>(rest);
  rest = (rest - minute) * 60.0;
  // Fractions of a second are dropped, not rounded, so no field can reach 60 and need a carry.
  second = static_cast<int>(rest);
}
