/*
 * Ties a page object's text to a catalogue id: the text is looked up through one provider shared
 * by the whole program each time it is asked for, and no copy is kept here. That provider has to
 * be installed first; until then names and texts come back empty and items null. An owned mat is
 * turned to the content size and angle after it is loaded and again when the object is rotated.
 * Copying clones the mat, and both the archive and the XML carry id, separator and mat.
 */
#include "pageobjects/DrawUserData.h"

#include "foundation/Xml.h"
#include "pageobjects/DrawObjSheet.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/UserFieldTexts.h"

IMPLEMENT_SERIAL(CDrawUserData, CDrawTextInfo, 0)

namespace kv {
namespace {
// Not owned: nothing here deletes it, so whoever installs a provider must keep it alive until it
// is replaced or set back to null.
const UserFieldTexts* g_userFieldTexts = nullptr;
}  // namespace

void SetUserFieldTexts(const UserFieldTexts* texts) { g_userFieldTexts = texts; }
const UserFieldTexts* GetUserFieldTexts() { return g_userFieldTexts; }
}  // namespace kv

namespace {
constexpr int kMatResType = 2;
}  // namespace

CDrawUserData::CDrawUserData(const CRect& rect, int fieldId) : CDrawTextInfo(rect), m_nFieldId(fieldId) {
  UpdateMask();
  SetShadowDirty(true);
  SetBlendingDirty(true);
}

CDrawUserData::~CDrawUserData() = default;

void CDrawUserData::SetFieldId(int id) {
  // Setting the same id again returns early, so the caches are not marked for rebuilding without
  // need.
  if (m_nFieldId == id) return;
  m_nFieldId = id;
  OnFormatChanged();
}

std::string CDrawUserData::GetFieldName() const {
  const kv::UserFieldTexts* texts = kv::GetUserFieldTexts();
  return texts ? texts->GetUserFieldName(m_nFieldId) : std::string();
}

CUserData* CDrawUserData::GetUserDataItem() const {
  const kv::UserFieldTexts* texts = kv::GetUserFieldTexts();
  return texts ? texts->FindUserFieldItem(m_nFieldId) : nullptr;
}

// Returns at the first match, so an id is mapped once and never chained: with from {3, 5} and to
// {5, 9}, id 3 becomes 5, not 9. Surplus entries of the longer list are ignored.
bool CDrawUserData::RemapField(const std::vector<int>& from, const std::vector<int>& to) {
  for (size_t i = 0; i < from.size() && i < to.size(); ++i) {
    if (from[i] != m_nFieldId) continue;
    m_nFieldId = to[i];
    return true;
  }
  return false;
}

bool CDrawUserData::SetMatItem(std::unique_ptr<kv::AlbumItem> item) {
  if (item && !dynamic_cast<kv::MatItem*>(item.get())) return false;
  // The dynamic_cast above has already proved the type, so the static cast is enough. A null item
  // passes that test and simply removes the present mat.
  m_pMat.reset(static_cast<kv::MatItem*>(item.release()));
  if (m_pMat) {
    const CRect content = GetContentRect();
    m_pMat->RotateImage(CSize(content.Width(), content.Height()), m_nAngle);
  }
  if (GetSheet()) GetSheet()->SetModified(true);
  return true;
}

// Does nothing until the mat's data is loaded, so callers load first and fit afterwards.
void CDrawUserData::FitMat() {
  if (!MatLoaded()) return;
  const CRect content = GetContentRect();
  m_pMat->RotateImage(CSize(content.Width(), content.Height()), m_nAngle);
}

bool CDrawUserData::ReloadMat() {
  if (m_pMat) {
    m_pMat->LoadData();
    FitMat();
  }
  OnFormatChanged(false);
  return true;
}

// The copy belongs to the given sheet, whatever sheet the source is on, whereas Clone keeps the
// source's sheet.
std::unique_ptr<CDrawObj> CDrawUserData::CloneForSheet(kv::DrawObjSheet* sheet) const {
  if (!sheet) return nullptr;
  auto copy = std::make_unique<CDrawUserData>(m_rect);
  copy->CopyFrom(this);
  copy->AttachToSheet(sheet);
  return copy;
}

void CDrawUserData::GetDisplayText(std::string& text) const {
  text.clear();
  const kv::UserFieldTexts* texts = kv::GetUserFieldTexts();
  // The text was cleared above, so an object without a sheet or provider yields an empty string,
  // not the caller's old contents.
  if (!GetSheet() || !texts) return;
  text = texts->GetUserFieldText(GetSheet()->GetProjectUser(), m_nFieldId, m_strSeparator);
}

void CDrawUserData::GetTextRect(CRect& rect) const {
  const CRect frame = kv::Normalized(m_rect);
  // The whole frame is the answer when no loaded mat is there to map it to its window.
  rect = frame;
  if (MatLoaded()) m_pMat->MapWindowRect(rect, frame);
}

void CDrawUserData::DrawContent(CDC* dc, bool, const CRect& rect, const CRect& clip, bool output) {
  // Without a project user nothing is painted, not even the mat.
  if (!GetSheet() || !GetSheet()->GetProjectUser()) return;
  PaintTextUnderMat(dc, rect, clip, output, m_pMat.get(), GetRotatedRect());
}

bool CDrawUserData::PrepareContent() {
  if (m_pMat) {
    m_pMat->LoadData();
    FitMat();
  }
  const kv::UserFieldTexts* texts = kv::GetUserFieldTexts();
  // The frame is resized to its text only while authoring and only for unjustified text; otherwise
  // the stored frame stays as it is.
  if (GetSheet() && GetSheet()->GetProjectUser() && texts && texts->IsAuthoring() && !IsJustified())
    SetRect(CalcTextRect());
  OnFormatChanged(false);
  return true;
}

bool CDrawUserData::SetAngle(int angle) {
  if (!CDrawObj::SetAngle(angle)) return false;
  // lfEscapement counts tenths of a degree, as m_nAngle does, so 900 is a quarter turn in both and
  // no conversion is needed.
  GetLogFont()->lfEscapement = m_nAngle;
  OnFormatChanged(false);
  FitMat();
  return true;
}

// Only the mat's URL is searched, and only when titles are asked for; the displayed text plays no
// part.
bool CDrawUserData::ContainsAnyKeyword(const StringList& keywords, bool, bool searchTitles, bool) const {
  return searchTitles && m_pMat && m_pMat->ItemUrlContainsAny(keywords);
}

std::unique_ptr<CDrawObj> CDrawUserData::Clone() const {
  auto copy = std::make_unique<CDrawUserData>();
  copy->CopyFrom(this);
  if (IsAttached()) copy->AttachToSheet(GetSheet());
  return copy;
}

void CDrawUserData::CopyFrom(const CDrawObj* other) {
  if (!other || other == this) return;
  CDrawTextInfo::CopyFrom(other);
  // A source of another kind still passes on what the base class copies, but id, separator and mat
  // stay unchanged.
  if (!other->IsKindOf(RUNTIME_CLASS(CDrawUserData))) return;
  const auto* field = static_cast<const CDrawUserData*>(other);
  m_strSeparator = field->m_strSeparator;
  m_nFieldId = field->m_nFieldId;
  m_pMat = field->m_pMat ? field->m_pMat->CloneMat() : nullptr;
}

void CDrawUserData::Serialize(CArchive& ar) {
  CDrawTextInfo::Serialize(ar);
  if (ar.IsStoring()) {
    // The order id, separator, mat is the archive format: the loading branch must read the same
    // fields in the same widths.
    ar << int32_t(m_nFieldId) << m_strSeparator;
  } else {
    int32_t id = -1;
    ar >> id >> m_strSeparator;
    m_nFieldId = id;
  }
  SerializeMat(ar, m_pMat);
}

XmlElement CDrawUserData::WriteXml(const XmlDocument& doc) {
  XmlElement element = CDrawTextInfo::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "user_field");
  // An element the base class already wrote is extended, since ReadXml looks up "properties" by
  // name and a second one could be missed.
  XmlElement properties = GetChildItemByName(GetChildren(element), "properties");
  if (!properties) {
    properties = CreateElement(doc, XMLELEMTYPE_ELEMENT, "properties");
    if (!properties) return element;
    AddChild(element, properties, 4);
  }
  SetAttribute(properties, "id", std::to_string(m_nFieldId));
  SetAttribute(properties, "separator", m_strSeparator);
  if (m_pMat) AddChild(properties, kv::WriteItemReference(doc, "frame", *m_pMat), -1);
  return element;
}

void CDrawUserData::ReadXml(const XmlElement& element) {
  CDrawTextInfo::ReadXml(element);
  if (!element) return;
  const XmlElement properties = GetChildItemByName(GetChildren(element), "properties");
  if (!properties) return;
  int id = 0;
  // A missing attribute leaves the member as it was, so a new object without "id" keeps -1.
  if (GetAttributeInt(properties, "id", id)) m_nFieldId = id;
  std::string separator;
  if (GetAttribute(properties, "separator", separator)) m_strSeparator = separator;
  if (XmlElement frame = GetChildItemByName(GetChildren(properties), "frame")) {
    // A mat the object already owns goes first.
    m_pMat.reset();
    m_pMat = kv::ReadItemReference<kv::MatItem>(frame, kMatResType, SideItemSource());
  }
}
