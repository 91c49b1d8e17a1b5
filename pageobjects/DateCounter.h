#pragma once
// Dates counting by a number of days, shown in one of seven date forms (formats 0 to 6).
// XML: "counter" with "type" "date", "step", the start date's "year", "month" and "day"
// and "formatType". A new sequence starts at the moment it was made.
#include "pageobjects/CounterItem.h"
#include "platform/OleDateTime.h"

class CDateCounter : public CCounterItem {
  DECLARE_SERIAL(CDateCounter)

 public:
  CDateCounter();

  // Start date, step (32 bits), date, format index (32 bits). Dates go as their day
  // number and status: the form only travels within one run (clipboard, undo).
  void Serialize(CArchive& ar) override;
  // The start date at midnight (invalid when the parts name no day); a missing part keeps
  // the one the start date had.
  void ReadXml(const XmlElement& element) override;
  XmlElement WriteXml(const XmlDocument& doc) override;
  std::unique_ptr<CCounterItem> Clone() const override;
  void CopyFrom(const CCounterItem* other) override;
  // Whole days; the time of day stays. A date that is not valid stays as it is.
  void Advance(int32_t n) override;
  void Reset() override { m_date = m_startDate; }
  // Nothing for a null date, "Invalid DateTime" for an invalid one.
  std::string GetText() const override;

  // The setters store their field only.
  const COleDateTime& GetStartDate() const { return m_startDate; }
  void SetStartDate(const COleDateTime& date) { m_startDate = date; }
  const COleDateTime& GetDate() const { return m_date; }
  void SetDate(const COleDateTime& date) { m_date = date; }
  int32_t GetStep() const { return m_nStep; }
  void SetStep(int32_t days) { m_nStep = days; }

  // The date in a form: the text of a valid date by the format index ("%b" gives the
  // German month abbreviation); empty for an unknown index.
  static std::string FormatDate(const COleDateTime& date, int formatType);

 private:
  int32_t m_nStep = 1;
  COleDateTime m_startDate;
  COleDateTime m_date;
};
