#pragma once
// Letters counting through "a" to "z" and round again, shown in upper case (format 0) or
// lower case (format 1). XML: "counter" with "type" "char", "step", "startValue" (the
// letter's character code) and "formatType".
#include "pageobjects/CounterItem.h"

class CCharCounter : public CCounterItem {
  DECLARE_SERIAL(CCharCounter)

 public:
  CCharCounter() = default;

  // Start letter (8 bits), step (32 bits), current letter (8 bits), format index (32 bits).
  void Serialize(CArchive& ar) override;
  void ReadXml(const XmlElement& element) override;
  XmlElement WriteXml(const XmlDocument& doc) override;
  std::unique_ptr<CCounterItem> Clone() const override;
  void CopyFrom(const CCounterItem* other) override;
  // An upper-case letter counts like its lower-case one; a character that is no letter
  // stays where it is.
  void Advance(int32_t n) override;
  void Reset() override { m_cChar = m_cStartChar; }
  std::string GetText() const override;

  // The setters store their field only.
  uint8_t GetStartChar() const { return m_cStartChar; }
  void SetStartChar(uint8_t c) { m_cStartChar = c; }
  uint8_t GetChar() const { return m_cChar; }
  void SetChar(uint8_t c) { m_cChar = c; }
  int32_t GetStep() const { return m_nStep; }
  void SetStep(int32_t step) { m_nStep = step; }

 private:
  int32_t m_nStep = 1;
  uint8_t m_cStartChar = 'a';
  uint8_t m_cChar = 'a';
};
