/*
 * Keeps a text of the user's and composes the shown text on demand by inserting the current
 * calendar year, formatted as digits or Roman numerals, at a character position. Drawing, fonts
 * and the frame come from the text base class; an optional mat, owned by the object, is laid over
 * the text. The mat has to be fitted again whenever its data, the frame or the angle changes, and
 * fitting works only once its data is loaded, which PrepareContent sees to. Archive and XML hold
 * the settings and the mat but never the year.
 */
#include "calendar/DrawYear.h"

#include "calendar/HolidayManager.h"
#include "foundation/StringHelpers.h"
#include "foundation/Xml.h"
#include "pageobjects/CounterText.h"
#include "pageobjects/DrawObjSheet.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/OutputRendering.h"
#include "platform/Text.h"

IMPLEMENT_SERIAL(CDrawYear, CDrawTextInfo, 0)

namespace {

constexpr int kYearMatResType = 2;

const char* SeparatorOf(int type) {
  switch (type) {
    case 1: return " ";
    case 2: return "_";
    case 3: return "-";
    case 4: return "+";
    case 5: return "=";
    default: return "";
  }
}

}  // namespace

CDrawYear::CDrawYear() {
  SetJustified(false);
  // The font's escapement and the object's angle describe the same rotation, so a new object takes
  // its angle from the font; SetAngle later copies in the other direction.
  m_nAngle = GetLogFont()->lfEscapement;
  m_nTrackAngle = m_nAngle;
}

CDrawYear::CDrawYear(const CRect& rect) : CDrawTextInfo(rect) {
  SetJustified(false);
  m_nAngle = GetLogFont()->lfEscapement;
  m_nTrackAngle = m_nAngle;
}

CDrawYear::~CDrawYear() { m_pMat.reset(); }

// An unchanged text returns early, so setting the same value again neither rebuilds anything nor
// marks the side modified.
void CDrawYear::SetText(const std::string& text) {
  if (text == m_strText) return;
  m_strText = text;
  OnFormatChanged(true);
}

void CDrawYear::SetYearPos(int pos) {
  if (pos == m_nYearPos) return;
  m_nYearPos = pos;
  OnFormatChanged(true);
}

void CDrawYear::SetFormatType(int type) {
  if (type == m_nFormatType) return;
  m_nFormatType = type;
  MarkModified();
}

void CDrawYear::SetSeparatorType(int type) {
  if (type == m_nSeparatorType) return;
  m_nSeparatorType = type;
  MarkModified();
}

// With separator type 3 the year 2024 becomes "2-0-2-4", or "M-M-X-X-I-V" in Roman numerals. An
// unknown format type leaves the digits empty and yields an empty string, so only the user's text
// is shown. Going byte by byte works because each digit or numeral letter is a single byte.
std::string CDrawYear::FormatYear() const {
  const int year = kv::ShownCalendarYear();
  std::string digits;
  if (m_nFormatType == 0) digits = kv::Format("%d", year);
  if (m_nFormatType == 1) digits = ToRomanNumeral(year);
  if (digits.empty()) return digits;
  const std::string separator = SeparatorOf(m_nSeparatorType);
  std::string result;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0) result += separator;
    result += digits[i];
  }
  return result;
}

// Composed anew at each call, so a change of the calendar year needs no update of the object
// itself.
void CDrawYear::GetDisplayText(std::string& text) const {
  text = kv::counters::InsertAtCharacter(m_strText, m_nYearPos, FormatYear());
}

// Only the user's text can contain characters that need encoding; digits, numeral letters and
// separators are plain ASCII.
bool CDrawYear::NeedsEncoding() const { return kv::counters::NeedsTextEncoding(m_strText); }

// Does nothing without a mat or before its data is loaded, so callers need not check. The size
// passed is that of the unrotated frame, with the angle given separately.
void CDrawYear::FitMat() {
  if (!m_pMat || !m_pMat->IsDataLoaded()) return;
  const CRect frame = kv::Normalized(m_rect);
  m_pMat->RotateImage(CSize(frame.Width(), frame.Height()), m_nAngle);
}

void CDrawYear::DrawContent(CDC* dc, bool, const CRect& rect, const CRect& clip, bool output) {
  PaintTextUnderMat(dc, rect, clip, output, m_pMat.get(), GetRotatedRect());
}

// Scales the object itself for one drawing and then puts font and frame back. The font is saved by
// value because GetLogFont points to the live one, which the scaling changes.
void CDrawYear::Scale(CDC* dc, float sx, float sy) {
  const LOGFONT savedFont = *GetLogFont();
  const CRect savedRect = m_rect;
  ScaleFontAndFrame(sx, sy);
  Draw(dc, m_rect, !kv::IsPrintDialogOpen());
  SetLogFont(savedFont);
  SetRect(savedRect);
}

std::unique_ptr<CDrawObj> CDrawYear::Clone() const {
  auto copy = std::make_unique<CDrawYear>(m_rect);
  copy->CopyFrom(this);
  return copy;
}

// From an object of another type only what the base class copies is taken over. The mat is cloned,
// since each object owns its own, and a source without one clears the mat here.
void CDrawYear::CopyFrom(const CDrawObj* other) {
  if (!other || other == this) return;
  CDrawTextInfo::CopyFrom(other);
  const auto* year = dynamic_cast<const CDrawYear*>(other);
  if (!year) return;
  m_strText = year->m_strText;
  m_nYearPos = year->m_nYearPos;
  m_nFormatType = year->m_nFormatType;
  m_nSeparatorType = year->m_nSeparatorType;
  m_pMat = year->m_pMat ? year->m_pMat->CloneMat() : nullptr;
}

std::unique_ptr<CDrawObj> CDrawYear::CloneForSheet(kv::DrawObjSheet* sheet) const {
  if (!sheet) return nullptr;
  auto copy = std::make_unique<CDrawYear>(m_rect);
  copy->CopyFrom(this);
  copy->AttachToSheet(sheet);
  return copy;
}

// Reading must follow the order of writing exactly: base part, format, separator, text, position,
// mat. The numbers go through int32_t to keep their width in the archive fixed.
void CDrawYear::Serialize(CArchive& ar) {
  CDrawTextInfo::Serialize(ar);
  if (ar.IsStoring()) {
    ar << int32_t(m_nFormatType) << int32_t(m_nSeparatorType) << m_strText << int32_t(m_nYearPos);
    SerializeMat(ar, m_pMat);
    return;
  }
  int32_t format = 0, separator = 0, pos = 0;
  std::string text;
  ar >> format >> separator >> text >> pos;
  m_nFormatType = format;
  m_nSeparatorType = separator;
  m_strText = text;
  m_nYearPos = pos;
  SerializeMat(ar, m_pMat);
  // Comes last because it needs the mat as well as the frame and angle; if the mat's data is not
  // loaded yet, the fitting is left to PrepareContent.
  FitMat();
}

// Starts from CDrawObj rather than the text base class, so the font and text settings have to be
// written here, as the "textInfo" child. If the properties cannot be created, the element is
// returned with only the common part and its type.
XmlElement CDrawYear::WriteXml(const XmlDocument& doc) {
  XmlElement element = CDrawObj::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "year");
  XmlElement properties = CreateElement(doc, XMLELEMTYPE_ELEMENT, "properties");
  if (!properties) return element;
  SetAttribute(properties, "justified", IsJustified() ? "true" : "false");
  SetAttributeInt(properties, "yearpos", m_nYearPos);
  SetAttributeInt(properties, "formatType", m_nFormatType);
  SetAttributeInt(properties, "separatorType", m_nSeparatorType);
  kv::counters::WriteText(properties, m_strText);
  if (XmlElement textInfo = CreateElement(doc, XMLELEMTYPE_ELEMENT, "textInfo")) {
    GetTextInfo()->WriteXmlAttributes(textInfo, doc);
    AddChild(properties, textInfo, -1);
  }
  if (m_pMat) AddChild(properties, kv::WriteItemReference(doc, "frame", *m_pMat), -1);
  AddChild(element, properties, -1);
  return element;
}

// Mirrors WriteXml, also starting from CDrawObj. Without a "properties" child the object keeps its
// present settings.
void CDrawYear::ReadXml(const XmlElement& element) {
  CDrawObj::ReadXml(element);
  if (!element) return;
  const XmlElement properties = GetChildItemByName(GetChildren(element), "properties");
  if (!properties) return;
  bool justified = IsJustified();
  if (GetAttributeBool(properties, "justified", justified)) SetJustified(justified);
  GetAttributeInt(properties, "yearpos", m_nYearPos);
  GetAttributeInt(properties, "formatType", m_nFormatType);
  GetAttributeInt(properties, "separatorType", m_nSeparatorType);
  kv::counters::ReadText(properties, m_strText);
  // Children are matched by tag, so their order does not matter and unknown ones are skipped. The
  // mat is only referenced at this point; PrepareContent loads and fits it.
  const XmlCollection children = GetChildren(properties);
  for (long i = 0; i < GetChildCount(children); ++i) {
    const XmlElement child = GetChildItem(children, i);
    const std::string tag = GetTagName(child);
    if (tag == "textInfo") {
      GetTextInfo()->ReadXmlAttributes(child);
    } else if (tag == "frame") {
      m_pMat = kv::ReadItemReference<kv::MatItem>(child, kYearMatResType, SideItemSource());
    }
  }
}

bool CDrawYear::PrepareContent() {
  if (m_pMat) {
    // Loading has to come before fitting, as FitMat ignores a mat without data.
    m_pMat->LoadData();
    FitMat();
  }
  // Passes false where the setters pass true, because preparing the content is not an edit by the
  // user.
  OnFormatChanged(false);
  return true;
}

// When the base class refuses the angle, font and mat stay as they are. Otherwise the font takes
// m_nAngle, not the argument, so that text, mat and object share the angle actually kept.
bool CDrawYear::SetAngle(int angle) {
  if (!CDrawTextInfo::SetAngle(angle)) return false;
  GetLogFont()->lfEscapement = m_nAngle;
  FitMat();
  return true;
}

bool CDrawYear::ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool, bool ignoreCase) const {
  return searchTexts && kv::counters::TextContainsAnyKeyword(m_strText, keywords, ignoreCase);
}
