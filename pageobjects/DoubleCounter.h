#pragma once
// Decimal numbers counting from a start value by a step, shown with one, two or three
// decimals (formats 0 to 2) and a decimal comma. XML: "counter" with "type" "double",
// "step" and "startValue" in thousandths, and "formatType".
#include "pageobjects/CounterItem.h"

class CDoubleCounter : public CCounterItem {
  DECLARE_SERIAL(CDoubleCounter)

 public:
  CDoubleCounter() = default;

  // Start value, step, value (64-bit doubles), format index (32 bits).
  void Serialize(CArchive& ar) override;
  // A missing step or start value keeps the one the sequence had.
  void ReadXml(const XmlElement& element) override;
  // Step and start value are written as the nearest whole number of thousandths.
  XmlElement WriteXml(const XmlDocument& doc) override;
  std::unique_ptr<CCounterItem> Clone() const override;
  void CopyFrom(const CCounterItem* other) override;
  void Advance(int32_t n) override { m_dValue += double(n) * m_dStep; }
  void Reset() override { m_dValue = m_dStartValue; }
  std::string GetText() const override;

  // The setters store their field only.
  double GetStartValue() const { return m_dStartValue; }
  void SetStartValue(double value) { m_dStartValue = value; }
  double GetValue() const { return m_dValue; }
  void SetValue(double value) { m_dValue = value; }
  double GetStep() const { return m_dStep; }
  void SetStep(double step) { m_dStep = step; }

 private:
  double m_dStep = 1.0;
  double m_dStartValue = 0.0;
  double m_dValue = 0.0;
};
