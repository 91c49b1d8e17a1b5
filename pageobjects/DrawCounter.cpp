/*
 * Holds a text, an insert position, a counter sequence and a mat, and puts the sequence's value
 * into the text each time the display text is asked for. The setters for these store the new state
 * first and then call OnFormatChanged, whose argument tells whether the side is marked as
 * modified. The mat is turned to the frame's size and angle, so it has to follow when the angle
 * changes or its data arrives. ReadXml fills text, position, sequence and mat without a rebuild of
 * its own; PrepareContent loads the mat and rebuilds the format.
 */
#include "pageobjects/DrawCounter.h"

#include "foundation/Xml.h"
#include "pageobjects/CharCounter.h"
#include "pageobjects/CounterText.h"
#include "pageobjects/DateCounter.h"
#include "pageobjects/DoubleCounter.h"
#include "pageobjects/DrawObjSheet.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/IntCounter.h"
#include "pageobjects/OutputRendering.h"
#include "platform/Text.h"

IMPLEMENT_SERIAL(CDrawCounter, CDrawTextInfo, 0)

namespace {

constexpr int kCounterMatResType = 2;

}  // namespace

std::unique_ptr<CCounterItem> ReadCounterSequence(const XmlElement& element) {
  std::string type;
  GetAttribute(element, "type", type);
  std::unique_ptr<CCounterItem> counter;
  if (kv::EqualsNoCase(type, "char"))
    counter = std::make_unique<CCharCounter>();
  else if (kv::EqualsNoCase(type, "double"))
    counter = std::make_unique<CDoubleCounter>();
  else if (kv::EqualsNoCase(type, "date"))
    counter = std::make_unique<CDateCounter>();
  else if (kv::EqualsNoCase(type, "int"))
    counter = std::make_unique<CIntCounter>();
  // The kind is chosen first, then the new sequence reads its own settings from the same element.
  // With another type nothing is read and the null goes back to the caller.
  if (counter) counter->ReadXml(element);
  return counter;
}

CDrawCounter::CDrawCounter() { SetJustified(false); }

CDrawCounter::CDrawCounter(const CRect& rect) : CDrawTextInfo(rect) { SetJustified(false); }

CDrawCounter::CDrawCounter(const CRect& rect, std::unique_ptr<CCounterItem> counter)
    : CDrawTextInfo(rect), m_pCounter(std::move(counter)) {
  SetJustified(false);
  // The sequence is already in place from the initializer list, so the rebuild can use it.
  // Building a counter does not mark the side.
  OnFormatChanged(false);
}

// The mat goes before the sequence.
CDrawCounter::~CDrawCounter() { m_pMat.reset(); }

void CDrawCounter::SetCounterText(const std::string& text) {
  // Setting the same text again neither rebuilds anything nor marks the side.
  if (text == m_strText) return;
  m_strText = text;
  OnFormatChanged(true);
}

void CDrawCounter::SetCounterPos(int pos) {
  if (pos == m_nCounterPos) return;
  m_nCounterPos = pos;
  OnFormatChanged(true);
}

void CDrawCounter::SetCounter(std::unique_ptr<CCounterItem> counter) {
  m_pCounter = std::move(counter);
  OnFormatChanged(false);
}

void CDrawCounter::AdvanceCounter(int n) {
  if (!m_pCounter) return;
  m_pCounter->Advance(n);
  OnFormatChanged(true);
}

void CDrawCounter::ResetCounter() {
  if (!m_pCounter) return;
  m_pCounter->Reset();
  OnFormatChanged(true);
}

bool CDrawCounter::SetMatItem(std::unique_ptr<kv::AlbumItem> item) {
  // Null passes this test and removes the present mat. The type is checked before release, so the
  // static_cast below meets a real mat.
  if (item && !dynamic_cast<kv::MatItem*>(item.get())) return false;
  m_pMat.reset(static_cast<kv::MatItem*>(item.release()));
  if (m_pMat) {
    // The normalized frame keeps the size positive: a rect running from 300 back to 100 gives a
    // width of 200, not -200.
    const CRect frame = kv::Normalized(m_rect);
    m_pMat->RotateImage(CSize(frame.Width(), frame.Height()), m_nAngle);
  }
  return true;
}

void CDrawCounter::UpdateMatImage() {
  // A mat whose data is not loaded has nothing to turn yet; PrepareContent loads it and then calls
  // this again.
  if (!MatLoaded()) return;
  const CRect frame = kv::Normalized(m_rect);
  m_pMat->RotateImage(CSize(frame.Width(), frame.Height()), m_nAngle);
}

bool CDrawCounter::NeedsTextEncoding() const { return kv::counters::NeedsTextEncoding(m_strText); }

std::unique_ptr<CDrawObj> CDrawCounter::CloneForSheet(kv::DrawObjSheet* sheet) const {
  if (!sheet) return nullptr;
  auto copy = std::make_unique<CDrawCounter>(m_rect);
  copy->CopyFrom(this);
  // Attached after the copying, so the sheet passed in is the one that stays.
  copy->AttachToSheet(sheet);
  return copy;
}

void CDrawCounter::GetDisplayText(std::string& text) const {
  // Without a sequence the text shows alone.
  text = m_pCounter ? kv::counters::InsertAtCharacter(m_strText, m_nCounterPos, m_pCounter->GetText()) : m_strText;
}

bool CDrawCounter::DrawInClip(const CRect& clip, CDC* dc) {
  CRect extent = kv::Normalized(GetExtentWithShadow());
  RECT meet;
  // Rects that merely touch still meet here, for example at 100..100, so an empty meeting is
  // dropped too. Having nothing to draw counts as success.
  if (!IntersectRectInclusive(extent, clip, meet) || CRect(meet).IsRectEmpty()) return true;
  // Always whole: its value may differ from copy to copy.
  Draw(dc, kv::Normalized(m_rect), kv::IsRenderingForOutput());
  return true;
}

void CDrawCounter::DrawContent(CDC* dc, bool, const CRect& rect, const CRect& clip, bool output) {
  PaintTextUnderMat(dc, rect, clip, output, m_pMat.get(), GetRotatedRect());
}

std::unique_ptr<CDrawObj> CDrawCounter::Clone() const {
  auto copy = std::make_unique<CDrawCounter>(m_rect);
  copy->CopyFrom(this);
  return copy;
}

void CDrawCounter::CopyFrom(const CDrawObj* other) {
  if (!other || other == this) return;
  CDrawTextInfo::CopyFrom(other);
  // Another kind of object hands over just the base part; text, position, sequence and mat here
  // stay as they were.
  if (!other->IsKindOf(RUNTIME_CLASS(CDrawCounter))) return;
  const auto* counter = static_cast<const CDrawCounter*>(other);
  m_strText = counter->m_strText;
  m_nCounterPos = counter->m_nCounterPos;
  // Each object gets its own sequence, so advancing the copy does not move the original's value.
  m_pCounter = counter->m_pCounter ? counter->m_pCounter->Clone() : nullptr;
  m_pMat = counter->m_pMat ? counter->m_pMat->CloneMat() : nullptr;
}

void CDrawCounter::Serialize(CArchive& ar) {
  CDrawTextInfo::Serialize(ar);
  if (ar.IsStoring()) {
    // Reading below must follow this order exactly. The 1 or 0 tells the reader whether a sequence
    // object comes next.
    ar << m_strText << int32_t(m_nCounterPos) << int32_t(m_pCounter ? 1 : 0);
    if (m_pCounter) ar << static_cast<const CObject*>(m_pCounter.get());
    SerializeMat(ar, m_pMat);
    return;
  }
  int32_t pos = 0, present = 0;
  ar >> m_strText >> pos;
  m_nCounterPos = pos;
  m_pCounter.reset();
  ar >> present;
  if (present != 0) {
    // The object owns its sequence: one shared with another object is damage.
    CObject* read = ar.ReadNewObject(RUNTIME_CLASS(CCounterItem));
    if (!read) throw kv::ArchiveError("Ein Zähler im Archiv hat keine Zahlenfolge.");
    m_pCounter.reset(static_cast<CCounterItem*>(read));
  }
  SerializeMat(ar, m_pMat);
  UpdateMatImage();
}

XmlElement CDrawCounter::WriteXml(const XmlDocument& doc) {
  // This calls CDrawObj and not CDrawTextInfo, so the justification and the text info are written
  // here by hand.
  XmlElement element = CDrawObj::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "counter");
  XmlElement properties = CreateElement(doc, XMLELEMTYPE_ELEMENT, "properties");
  if (!properties) return element;
  SetAttribute(properties, "justified", IsJustified() ? "true" : "false");
  SetAttribute(properties, "counterpos", std::to_string(m_nCounterPos));
  kv::counters::WriteText(properties, m_strText);
  if (XmlElement textInfo = CreateElement(doc, XMLELEMTYPE_ELEMENT, "textInfo")) {
    GetTextInfo()->WriteXmlAttributes(textInfo, doc);
    AddChild(properties, textInfo, -1);
  }
  if (m_pCounter)
    if (XmlElement counter = m_pCounter->WriteXml(doc)) AddChild(properties, counter, -1);
  if (m_pMat) AddChild(properties, kv::WriteItemReference(doc, "frame", *m_pMat), -1);
  AddChild(element, properties, -1);
  return element;
}

void CDrawCounter::ReadXml(const XmlElement& element) {
  CDrawObj::ReadXml(element);
  if (!element) return;
  const XmlElement properties = GetChildItemByName(GetChildren(element), "properties");
  if (!properties) return;
  bool justified = IsJustified();
  // An attribute that cannot be read leaves the present value alone.
  if (GetAttributeBool(properties, "justified", justified)) SetJustified(justified);
  int pos = 0;
  if (GetAttributeInt(properties, "counterpos", pos)) m_nCounterPos = pos;
  kv::counters::ReadText(properties, m_strText);
  const XmlCollection children = GetChildren(properties);
  const long count = GetChildCount(children);
  // The children are told apart by tag, so their order does not matter. A missing child leaves the
  // matching part as it is.
  for (long i = 0; i < count; ++i) {
    const XmlElement child = GetChildItem(children, i);
    const std::string tag = GetTagName(child);
    if (tag == "textInfo") {
      GetTextInfo()->ReadXmlAttributes(child);
    } else if (tag == "frame") {
      m_pMat.reset();
      m_pMat = kv::ReadItemReference<kv::MatItem>(child, kCounterMatResType, SideItemSource());
    } else if (tag == "counter") {
      // An unknown counter type gives null, which also drops the sequence held until now.
      m_pCounter = ReadCounterSequence(child);
    }
  }
}

bool CDrawCounter::PrepareContent() {
  if (m_pMat) {
    // Load before turning, since UpdateMatImage skips a mat without data; the format is rebuilt
    // last, with the mat ready.
    m_pMat->LoadData();
    UpdateMatImage();
  }
  OnFormatChanged(false);
  return true;
}

bool CDrawCounter::SetAngle(int angle) {
  // When the base refuses the angle, the mat stays untouched as well.
  if (!CDrawTextInfo::SetAngle(angle)) return false;
  UpdateMatImage();
  return true;
}

void CDrawCounter::CommitTrackAngle() {
  CDrawTextInfo::CommitTrackAngle();
  // The base call must come first, as it settles the angle. lfEscapement counts tenths of a degree
  // and gets the angle unscaled, so 900 is a quarter turn.
  GetLogFont()->lfEscapement = m_nAngle;
  if (GetSheet()) GetSheet()->SetModified(true);
}

bool CDrawCounter::ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool, bool ignoreCase) const {
  // The search covers the typed text alone; the inserted counter value is not looked at.
  return searchTexts && kv::counters::TextContainsAnyKeyword(m_strText, keywords, ignoreCase);
}
