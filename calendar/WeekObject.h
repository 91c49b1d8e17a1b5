#pragma once
// A calendar week (year and week number) with the moon phases of the month it begins in.
// Week w begins on 1 January plus 7 (w - 1) days, whatever weekday that is.
#include <memory>
#include <string>
#include <vector>

#include "calendar/MonthObject.h"

class CWeekObject : public CObject {
 public:
  // The system clock's year, week 1, no phases until they are computed.
  CWeekObject();
  ~CWeekObject() override = default;
  CWeekObject(const CWeekObject&) = delete;
  CWeekObject& operator=(const CWeekObject&) = delete;

  void Serialize(CArchive& ar) override;
  virtual void ReadXml(const XmlElement& element);
  virtual XmlElement WriteXml(const XmlDocument& doc) const;

  void SetYear(int year) { m_year = year; }
  int GetYear() const { return m_year; }
  void SetWeek(int week) { m_week = week; }
  int GetWeek() const { return m_week; }
  // The first day of the week.
  COleDateTime GetStartDate() const;
  void ComputeMoonPhases();
  std::unique_ptr<CWeekObject> Clone() const;
  void CopyFrom(const CWeekObject* other);
  bool IsEqual(const CWeekObject& other) const { return m_year == other.m_year && m_week == other.m_week; }
  bool DiffersFrom(const CWeekObject& other) const { return !IsEqual(other); }
  int GetMoonPhaseOfDay(const COleDateTime& day) const { return kv::MoonPhaseOfDay(m_phases, day); }
  bool ContainsAnyKeyword(const std::vector<std::string>&) const { return false; }
  const CMoonPhaseList& GetPhases() const { return m_phases; }

 private:
  int m_year;
  int m_week = 1;
  CMoonPhaseList m_phases;
};
