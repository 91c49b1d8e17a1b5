#pragma once
// A record of two texts about a template, stored in the class library's archive.
#include <memory>
#include <string>

#include "platform/Archive.h"

class CTemplateInfo : public CObject {
  DECLARE_SERIAL(CTemplateInfo)

 public:
  CTemplateInfo() = default;

  std::string GetFirst() const { return m_strFirst; }
  void SetFirst(const std::string& text) { m_strFirst = text; }
  std::string GetSecond() const { return m_strSecond; }
  void SetSecond(const std::string& text) { m_strSecond = text; }
  std::unique_ptr<CTemplateInfo> Copy() const;
  // Both texts in order, as archive strings.
  void Serialize(CArchive& ar) override;

 private:
  std::string m_strFirst;
  std::string m_strSecond;
};
