#include "tables/TableCellContent.h"

#include "foundation/MemMgr.h"
#include "foundation/PoolStream.h"

IMPLEMENT_SERIAL(CTableCellContent, CTextContent, 0)
IMPLEMENT_SERIAL(CCalendarCellContent, CTableCellContent, 0)

CTableCellContent::CTableCellContent() : m_pBackground(new CTableBackground), m_bOwnsBackground(true) {}

CTableCellContent::~CTableCellContent() { ReleaseBackground(); }

void CTableCellContent::ReleaseBackground() {
  if (m_bOwnsBackground) delete m_pBackground;
  m_pBackground = nullptr;
}

void CTableCellContent::SetBackground(CTableBackground* background, bool owns) {
  if (background == m_pBackground) {
    m_bOwnsBackground = owns;
    return;
  }
  ReleaseBackground();
  m_pBackground = background;
  m_bOwnsBackground = owns;
}

void CTableCellContent::Serialize(CArchive& ar) {
  CTextContent::Serialize(ar);
  if (!m_pBackground) SetBackground(new CTableBackground, true);
  m_pBackground->Serialize(ar);
}

uint32_t CTableCellContent::GetStoredSize() const {
  return uint32_t(GetText().size() + 4 + 90 + (m_pBackground ? m_pBackground->GetStoredSize() : 0));
}

bool CTableCellContent::WritePoolRecord(CPoolStream& out) const {
  const uint8_t has = m_pBackground ? 1 : 0;
  return out.WriteText(GetText()) && out.Write(&has, 1) && (!has || m_pBackground->WritePoolRecord(out));
}

bool CTableCellContent::SaveToPool(uint32_t& handle, uint64_t& offset) {
  CMemMgr* pool = CMemMgr::Instance();
  bool allocated = false;
  if (!CPoolStream::PrepareBlock(pool, handle, offset, GetStoredSize(), allocated)) return false;
  uint64_t at = offset;
  CPoolStream out(pool, handle, at);
  if (!WritePoolRecord(out)) {
    CPoolStream::DropBlock(pool, handle, allocated);
    return false;
  }
  offset = at;
  ReleaseParked();
  return true;
}

bool CTableCellContent::LoadFromPool(uint32_t handle, uint64_t& offset) {
  if (!CTextContent::LoadFromPool(handle, offset)) return false;
  CPoolStream in(CMemMgr::Instance(), handle, offset);
  uint8_t has = 0;
  if (!in.Read(&has, 1)) return false;
  if (!has) {
    ReleaseBackground();
    return true;
  }
  auto background = std::make_unique<CTableBackground>();
  if (!background->LoadFromPool(handle, offset)) return false;
  SetBackground(background.release(), true);
  return true;
}

std::unique_ptr<CTextContent> CTableCellContent::Clone() const {
  auto copy = std::make_unique<CTableCellContent>();
  copy->CopyFrom(*this);
  return copy;
}

void CTableCellContent::CopyFrom(const CTextContent& source) {
  if (&source == this) return;
  CTextContent::CopyFrom(source);
  const auto* cell = dynamic_cast<const CTableCellContent*>(&source);
  if (!cell) return;
  ReleaseBackground();
  if (!cell->m_pBackground) return;
  if (!cell->m_bOwnsBackground)
    SetBackground(cell->m_pBackground, false);
  else
    SetBackground(cell->m_pBackground->Clone().release(), true);
}

XmlElement CTableCellContent::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "cellobject");
  if (!element) return {};
  WriteXmlAttributes(element);
  if (m_pBackground) {
    if (XmlElement background = m_pBackground->WriteXml(doc)) AddChild(element, background, -1);
  }
  return element;
}

void CTableCellContent::ReadXml(const XmlElement& element) {
  if (!element) return;
  ReleaseBackground();
  ReadXmlAttributes(element);
  if (XmlElement child = GetChildElement(element, "background")) {
    auto background = std::make_unique<CTableBackground>();
    background->ReadXml(child);
    SetBackground(background.release(), true);
  }
}

void CCalendarCellContent::Serialize(CArchive& ar) {
  CTableCellContent::Serialize(ar);
  if (ar.IsStoring())
    ar << m_nValue << m_nKind;
  else
    ar >> m_nValue >> m_nKind;
}

std::unique_ptr<CTextContent> CCalendarCellContent::Clone() const {
  auto copy = std::make_unique<CCalendarCellContent>();
  copy->CopyFrom(*this);
  return copy;
}

void CCalendarCellContent::CopyFrom(const CTextContent& source) {
  CTableCellContent::CopyFrom(source);
  if (const auto* calendar = dynamic_cast<const CCalendarCellContent*>(&source)) {
    m_nKind = calendar->m_nKind;
    m_nValue = calendar->m_nValue;
  }
}
