/*
 * Copies and archives a pair of texts; loading has to read them in the order in which storing
 * wrote them.
 */
#include "templates/catalogue/TemplateInfo.h"

IMPLEMENT_SERIAL(CTemplateInfo, CObject, 1)

std::unique_ptr<CTemplateInfo> CTemplateInfo::Copy() const {
  auto copy = std::make_unique<CTemplateInfo>();
  copy->m_strFirst = m_strFirst;
  copy->m_strSecond = m_strSecond;
  return copy;
}

void CTemplateInfo::Serialize(CArchive& ar) {
  if (ar.IsStoring())
    ar << m_strFirst << m_strSecond;
  else
    ar >> m_strFirst >> m_strSecond;
}
