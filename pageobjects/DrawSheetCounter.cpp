/*
 * Shows one line of user text with a number inserted that is worked out from the object's sheet
 * whenever the text is asked for. GetDisplayText joins m_strText and GetNumberText, and the
 * inherited measuring and painting take their text from there. The mat is owned here, but the base
 * class paints and archives it through the m_pMat handed to it. Its picture depends on frame and
 * angle, so Serialize, PrepareContent and SetAngle each finish by having it turned again. A mat
 * whose data is not loaded is skipped in painting, which is why PrepareContent loads it.
 */
#include "pageobjects/DrawSheetCounter.h"


#include "foundation/StringHelpers.h"
#include "foundation/Xml.h"
#include "pageobjects/CounterText.h"
#include "pageobjects/DrawObjSheet.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/OutputRendering.h"

IMPLEMENT_SERIAL(CDrawSheetCounter, CDrawTextInfo, 0)

namespace {
// Must agree with the type SerializeMat uses in the base class, so that a mat is looked up among
// the same kind of items from XML as from an archive.
constexpr int kSheetCounterMatResType = 2;
}  // namespace

CDrawSheetCounter::CDrawSheetCounter() { SetJustified(false); }

CDrawSheetCounter::CDrawSheetCounter(const CRect& rect) : CDrawTextInfo(rect) { SetJustified(false); }

CDrawSheetCounter::~CDrawSheetCounter() = default;

void CDrawSheetCounter::SetCounterText(const std::string& text) {
  if (text == m_strText) return;
  m_strText = text;
  OnFormatChanged(true);
}

void CDrawSheetCounter::SetCounterPos(int pos) {
  if (pos == m_nCounterPos) return;
  m_nCounterPos = pos;
  OnFormatChanged(true);
}

void CDrawSheetCounter::SetFormatType(int formatType) {
  if (formatType == m_nFormatType) return;
  m_nFormatType = formatType;
  if (GetSheet()) GetSheet()->SetModified(true);
}

void CDrawSheetCounter::SetCounterType(int counterType) {
  if (counterType == m_nCounterType) return;
  m_nCounterType = counterType;
  if (GetSheet()) GetSheet()->SetModified(true);
}

std::string CDrawSheetCounter::GetNumberText() const {
  const kv::DrawObjSheet* side = GetSheet();
  if (!side || side->GetProjectSheetCount() < 0) return {};
  int number = -1;
  if (m_nCounterType == kOwnSide) {
    // The project index counts from 0: index 4 gives 5, shown as "5" in format 0 and as "V" in
    // format 1.
    const int index = side->GetProjectSheetIndex();
    if (index >= 0) number = index + 1;
  } else if (m_nCounterType == kSideCount) {
    number = side->GetProjectSheetCount();
  }
  switch (m_nFormatType) {
    case 0: return std::to_string(number);
    case 1: return ToRomanNumeral(number);
    default: return {};
  }
}

void CDrawSheetCounter::GetDisplayText(std::string& text) const {
  // The number never enters m_strText, so ContainsAnyKeyword, which looks at m_strText, does not
  // find it.
  text = kv::counters::InsertAtCharacter(m_strText, m_nCounterPos, GetNumberText());
}

void CDrawSheetCounter::UpdateMatImage() {
  if (!MatLoaded()) return;
  const CRect frame = kv::Normalized(m_rect);
  m_pMat->RotateImage(CSize(frame.Width(), frame.Height()), m_nAngle);
}

std::unique_ptr<CDrawObj> CDrawSheetCounter::CloneForSheet(kv::DrawObjSheet* sheet) const {
  if (!sheet) return nullptr;
  auto copy = std::make_unique<CDrawSheetCounter>(m_rect);
  copy->CopyFrom(this);
  // Attached after the copying, so that the number is counted for `sheet` and not for the side of
  // the source.
  copy->AttachToSheet(sheet);
  return copy;
}

void CDrawSheetCounter::Scale(CDC* dc, float sx, float sy) {
  const LOGFONT savedFont = *GetLogFont();
  const CRect savedRect = m_rect;
  ScaleFontAndFrame(sx, sy);
  // The whole scaled frame is drawn; unlike the base's Scale, it is not first shrunk to the
  // measured text.
  Draw(dc, m_rect, !kv::IsPrintDialogOpen());
  // Font and frame come back as they were; drawing changed nothing the side keeps.
  *GetLogFont() = savedFont;
  m_rect = savedRect;
  m_trackRect = savedRect;
  // Mask, shadow and blending must match the restored font and frame; false keeps the side
  // unmarked.
  OnFormatChanged(false);
}

void CDrawSheetCounter::DrawContent(CDC* dc, bool, const CRect& rect, const CRect& clip, bool output) {
  // The mat's picture is already turned by UpdateMatImage, so it needs the bounding rectangle of
  // the turned frame, while the text gets the unturned one.
  PaintTextUnderMat(dc, rect, clip, output, m_pMat.get(), GetRotatedRectOf(rect));
}

std::unique_ptr<CDrawObj> CDrawSheetCounter::Clone() const {
  auto copy = std::make_unique<CDrawSheetCounter>(m_rect);
  copy->CopyFrom(this);
  return copy;
}

void CDrawSheetCounter::CopyFrom(const CDrawObj* other) {
  if (!other || other == this) return;
  CDrawTextInfo::CopyFrom(other);
  // The cast below is valid only for this class; from another kind of object just the base's part
  // is taken over.
  if (!other->IsKindOf(RUNTIME_CLASS(CDrawSheetCounter))) return;
  const auto* counter = static_cast<const CDrawSheetCounter*>(other);
  m_strText = counter->m_strText;
  m_nCounterPos = counter->m_nCounterPos;
  m_nFormatType = counter->m_nFormatType;
  m_nCounterType = counter->m_nCounterType;
  m_pMat = counter->m_pMat ? counter->m_pMat->CloneMat() : nullptr;
}

void CDrawSheetCounter::Serialize(CArchive& ar) {
  CDrawTextInfo::Serialize(ar);
  if (ar.IsStoring()) {
    // The reading branch relies on this order and on the 32-bit width, and the mat follows after
    // these fields.
    ar << int32_t(m_nFormatType) << int32_t(m_nCounterType) << m_strText << int32_t(m_nCounterPos);
  } else {
    int32_t format = 0, type = 0, pos = 0;
    ar >> format >> type >> m_strText >> pos;
    m_nFormatType = format;
    m_nCounterType = type;
    m_nCounterPos = pos;
  }
  SerializeMat(ar, m_pMat);
  // The base has already read the angle, but the mat arrives only now, so it is turned here.
  if (!ar.IsStoring()) UpdateMatImage();
}

XmlElement CDrawSheetCounter::WriteXml(const XmlDocument& doc) {
  XmlElement element = CDrawTextInfo::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "SheetCounter");
  // The base normally has added "properties" already; a second one would not be seen by ReadXml,
  // which looks up a single child by that name.
  XmlElement properties = GetChildItemByName(GetChildren(element), "properties");
  if (!properties) {
    properties = CreateElement(doc, XMLELEMTYPE_ELEMENT, "properties");
    if (!properties) return element;
    AddChild(element, properties, -1);
  }
  SetAttribute(properties, "counterpos", std::to_string(m_nCounterPos));
  SetAttribute(properties, "formatType", std::to_string(m_nFormatType));
  SetAttribute(properties, "counterType", std::to_string(m_nCounterType));
  kv::counters::WriteText(properties, m_strText);
  if (XmlElement textInfo = CreateElement(doc, XMLELEMTYPE_ELEMENT, "textInfo")) {
    GetTextInfo()->WriteXmlAttributes(textInfo, doc);
    AddChild(properties, textInfo, -1);
  }
  if (m_pMat) AddChild(properties, kv::WriteItemReference(doc, "frame", *m_pMat), -1);
  return element;
}

void CDrawSheetCounter::ReadXml(const XmlElement& element) {
  CDrawTextInfo::ReadXml(element);
  if (!element) return;
  const XmlElement properties = GetChildItemByName(GetChildren(element), "properties");
  if (!properties) return;
  int value = 0;
  if (GetAttributeInt(properties, "counterpos", value)) m_nCounterPos = value;
  if (GetAttributeInt(properties, "formatType", value)) m_nFormatType = value;
  if (GetAttributeInt(properties, "counterType", value)) m_nCounterType = value;
  kv::counters::ReadText(properties, m_strText);
  const XmlCollection children = GetChildren(properties);
  // Read after the base has taken the format from "properties" itself, so the values in this child
  // win.
  if (XmlElement textInfo = GetChildItemByName(children, "textInfo")) GetTextInfo()->ReadXmlAttributes(textInfo);
  if (XmlElement frame = GetChildItemByName(children, "frame")) {
    m_pMat.reset();
    m_pMat = kv::ReadItemReference<kv::MatItem>(frame, kSheetCounterMatResType, SideItemSource());
  }
}

bool CDrawSheetCounter::PrepareContent() {
  if (m_pMat) {
    // Loading comes first, because UpdateMatImage returns at once while the mat has no data.
    m_pMat->LoadData();
    UpdateMatImage();
  }
  OnFormatChanged(false);
  return true;
}

bool CDrawSheetCounter::SetAngle(int angle) {
  if (!CDrawTextInfo::SetAngle(angle)) return false;
  UpdateMatImage();
  return true;
}

bool CDrawSheetCounter::ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool,
                                           bool ignoreCase) const {
  return searchTexts && kv::counters::TextContainsAnyKeyword(m_strText, keywords, ignoreCase);
}
