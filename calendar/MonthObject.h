#pragma once
// The month a calendar shows and the moon phases that fall in it, computed by Meeus's
// series for the phases of the Moon and given in the local time of the system's zone.
#include <memory>
#include <string>
#include <vector>

#include "foundation/Xml.h"
#include "platform/Archive.h"
#include "platform/OleDateTime.h"

// Phase numbers, shared with the moon pictures.
enum : int { kMoonNew = 0, kMoonFirstQuarter = 1, kMoonFull = 2, kMoonLastQuarter = 3, kMoonNone = 4 };

class CMoonPhase : public CObject {
 public:
  CMoonPhase() { date.SetStatus(COleDateTime::invalid); }
  CMoonPhase(int phaseNumber, const COleDateTime& when) : phase(phaseNumber), date(when) {}
  int phase = kMoonNone;
  COleDateTime date;  // the local instant, to the second
};

using CMoonPhaseList = std::vector<std::unique_ptr<CMoonPhase>>;

namespace kv {
// The phases whose local date lies in the month of `anchor`, in order of computation
// (by lunation; within one new moon, first quarter, full moon, last quarter). The
// lunations searched lie around `anchor`. An invalid anchor gives none.
void ComputeMoonPhasesOfMonth(const COleDateTime& anchor, CMoonPhaseList& phases);
// The phase of the first phase of the list on that day, kMoonNone when there is none.
int MoonPhaseOfDay(const CMoonPhaseList& phases, const COleDateTime& day);
// Seconds by which dynamical time runs ahead of universal time in a (decimal) year.
double DeltaTSeconds(double year);
}  // namespace kv

class CMonthObject : public CObject {
 public:
  // Day 1 of today's month in the holiday manager's calendar year.
  CMonthObject();
  ~CMonthObject() override = default;
  CMonthObject(const CMonthObject&) = delete;
  CMonthObject& operator=(const CMonthObject&) = delete;

  void Serialize(CArchive& ar) override;
  virtual void ReadXml(const XmlElement& element);
  // A new "month" element; the calendar attaches it.
  virtual XmlElement WriteXml(const XmlDocument& doc) const;

  // The only way the date changes: it also rebuilds the phases.
  void ComputeMoonPhases(const COleDateTime& date);
  COleDateTime GetDate() const { return m_date; }
  std::unique_ptr<CMonthObject> Clone() const;
  void CopyFrom(const CMonthObject* other);
  // Compares status, month and year; the day does not count.
  bool DiffersFrom(const CMonthObject& other) const;
  int GetMoonPhaseOfDay(const COleDateTime& day) const;
  bool ContainsAnyKeyword(const std::vector<std::string>& keywords) const;
  const CMoonPhaseList& GetPhases() const { return m_phases; }

  // The instant (Julian Ephemeris Day) of phase 0-3 of lunation k (k + 0.25 for the
  // first quarter and so on).
  static double GetPhaseJDE(double k, int phase);
  // Hours, minutes and seconds are truncated.
  static void JulianDayToDate(double jd, int& year, int& month, int& day, int& hour, int& minute, int& second);

 private:
  COleDateTime m_date;
  CMoonPhaseList m_phases;
};
