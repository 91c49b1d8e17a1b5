#pragma once
// Whole numbers counting from a start value by a step, shown in decimal (format 0) or in
// Roman numerals (format 1). XML: "counter" with "type" "int", "step", "startValue" and
// "formatType"; the current value is not stored and reads back as the start value.
#include "pageobjects/CounterItem.h"

class CIntCounter : public CCounterItem {
  DECLARE_SERIAL(CIntCounter)

 public:
  CIntCounter() = default;

  // Start value, step, value, format index: 32-bit integers each.
  void Serialize(CArchive& ar) override;
  void ReadXml(const XmlElement& element) override;
  XmlElement WriteXml(const XmlDocument& doc) override;
  std::unique_ptr<CCounterItem> Clone() const override;
  void CopyFrom(const CCounterItem* other) override;
  // Counts in 32 bits and wraps round at their ends, as the stored values always did.
  void Advance(int32_t n) override;
  void Reset() override { m_nValue = m_nStartValue; }
  // "%d", or Roman numerals (nothing for 0 and below); empty for another format.
  std::string GetText() const override;

  // The setters store their field only.
  int32_t GetStartValue() const { return m_nStartValue; }
  int32_t GetStep() const { return m_nStep; }
  int32_t GetValue() const { return m_nValue; }
  void SetStartValue(int32_t value) { m_nStartValue = value; }
  void SetStep(int32_t step) { m_nStep = step; }
  void SetValue(int32_t value) { m_nValue = value; }

 private:
  int32_t m_nStep = 1;
  int32_t m_nStartValue = 1;
  int32_t m_nValue = 1;
};
