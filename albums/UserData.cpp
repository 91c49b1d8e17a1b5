/*
 * Builds, stores, copies and draws one catalogue item of the user data. An item carries an id, a
 * name and a pointer to field positions, which the constructor and Clone share and a reading
 * Serialize drops. DrawPreview needs no positions, as it paints only the name.
 */
#include "albums/UserData.h"

#include <cstring>

#include "platform/gfx/DeviceContext.h"

IMPLEMENT_SERIAL(CUserData, CKVObj, 0)

CUserData::CUserData(int id, const std::string& name, const int* positions, int count)
    : m_strName(name), m_nId(id), m_pPositions(positions), m_nCount(positions ? count : 0) {
  m_strTitle = name;
  // Nothing to cache: the value lives in the user's data.
  m_bPersistent = false;
}

void CUserData::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar << int32_t(m_nId) << m_strName << int32_t(m_nCount);
    return;
  }
  int32_t id = 0, count = 0;
  ar >> id >> m_strName >> count;
  m_nId = id;
  m_nCount = count;
  m_pPositions = nullptr;
  m_strTitle = m_strName;
}

CKVObj* CUserData::Clone() const {
  auto* copy = new CUserData(m_nId, m_strName, m_pPositions, m_nCount);
  copy->CopyValues(this);
  return copy;
}

void CUserData::DrawPreview(CDC* dc, const CRect& rect) const {
  if (!dc) return;
  LOGFONT font{};
  // The stock font supplies the remaining LOGFONT members; face, height, width and weight are
  // replaced below.
  if (CFont* system = CDC::StockFont(SYSTEM_FONT)) system->GetLogFont(&font);
  std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
  std::strncpy(font.lfFaceName, "Arial", sizeof(font.lfFaceName) - 1);
  font.lfHeight = -11;
  font.lfWidth = 0;
  font.lfWeight = 400;
  CFont face;
  if (!face.CreateFontIndirect(&font)) return;
  CFont* oldFont = dc->SelectObject(&face);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  // The name starts on the second line of the tile.
  CRect area = rect;
  dc->DrawText("\n" + m_strName, &area, DT_CENTER | DT_WORDBREAK);
  dc->SetBkMode(oldMode);
  // The old font goes back before `face` is destroyed on return, so the context is not left with a
  // deleted font.
  dc->SelectObject(oldFont);
}
