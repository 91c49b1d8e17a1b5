/*
 * Keeps a CD's tracks together with its texts and table look, and carries them through XML, a
 * binary archive, deep copies and comparison. The field lists of WriteXml, ReadXml, Serialize,
 * Clone and SameAs are written out by hand, so a new field has to be added to each of them or it
 * is lost on that path. Both readers add to the list they are called on and bring their tracks in
 * through AddTail. Since AddTail drops null pointers, the loops over the tracks use each pointer
 * unchecked.
 */
#include "media/PlayListObject.h"

#include <cstring>

#include "editor/TextInfo.h"
#include "pageobjects/CounterText.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "tables/NewObjectFont.h"

IMPLEMENT_SERIAL(CCDTrackItem, CObject, 0)
IMPLEMENT_SERIAL(CPlayListObject, CObject, 0)

namespace {

// A string, a count and the two numbers take at least these many bytes in the archive.
constexpr size_t kMinTrackBytes = 3 + 8;

// A font record taken from outside may fill the whole face array; without a closing zero, reading
// the name as a C string would run past it.
void EndFaceName(LOGFONT& font) { font.lfFaceName[LF_FACESIZE - 1] = '\0'; }

bool ContainsInText(const std::string& text, const StringList& keywords, bool ignoreCase) {
  return kv::counters::TextContainsAnyKeyword(text, keywords, ignoreCase);
}

// The number goes through a local, so a missing attribute leaves the field at its default or
// earlier value.
void ReadIntAttribute(const XmlElement& element, const char* name, int32_t& field) {
  int value = 0;
  if (GetAttributeInt(element, name, value)) field = value;
}

void ReadStringAttribute(const XmlElement& element, const char* name, std::string& field) {
  std::string value;
  if (GetAttribute(element, name, value)) field = value;
}

}  // namespace

// ---- track ----------------------------------------------------------------------------

std::unique_ptr<CCDTrackItem> CCDTrackItem::Clone() const {
  auto copy = std::make_unique<CCDTrackItem>(m_strTitle, m_strArtist, m_strLength);
  // The constructor has no parameters for these two; left at 0, they could make SameAs tell the
  // copy from its source.
  copy->m_nReserved1 = m_nReserved1;
  copy->m_nReserved2 = m_nReserved2;
  return copy;
}

void CCDTrackItem::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The second reserved value goes before the first, here and in the reading branch. Changing
    // the order in one branch alone would swap them without any error, as both have the same type.
    ar << m_strTitle << m_strArtist << m_strLength << m_nReserved2 << m_nReserved1;
    return;
  }
  ar >> m_strTitle >> m_strArtist >> m_strLength >> m_nReserved2 >> m_nReserved1;
}

// The reserved values count too, so two tracks with the same texts can still differ.
bool CCDTrackItem::SameAs(const CCDTrackItem& other) const {
  return m_nReserved1 == other.m_nReserved1 && m_nReserved2 == other.m_nReserved2 && m_strLength == other.m_strLength &&
         m_strArtist == other.m_strArtist && m_strTitle == other.m_strTitle;
}

bool CCDTrackItem::ContainsAnyKeyword(const StringList& keywords, bool ignoreCase) const {
  return ContainsInText(m_strArtist, keywords, ignoreCase) || ContainsInText(m_strTitle, keywords, ignoreCase);
}

// ---- track list -----------------------------------------------------------------------

CPlayListObject::CPlayListObject() {
  // Without a stock font the record stays zeroed from its initializer. Face, width and height are
  // set after this call because it would overwrite them.
  if (const CFont* system = CDC::StockFont(SYSTEM_FONT)) system->GetLogFont(&m_font);
  kv::SetLogFontFaceName(m_font, "Arial");
  // Width 0 lets the font mapper choose the width that suits the height; the system font's own
  // width could squeeze or stretch Arial.
  m_font.lfWidth = 0;
  m_font.lfHeight = kv::NewObjectFontHeight();
}

CPlayListObject::~CPlayListObject() { RemoveAll(); }

// The pointer must not be null. The closing zero is set after the copy, which replaces the whole
// face array.
void CPlayListObject::SetFont(const LOGFONT* font) {
  m_font = *font;
  EndFaceName(m_font);
}

// With three tracks, 0 to 2 are valid, while -1 and 3 give null. The list keeps ownership, so the
// pointer is dead once that track is removed.
CCDTrackItem* CPlayListObject::GetTrack(int index) const {
  return index >= 0 && index < GetCount() ? m_tracks[size_t(index)].get() : nullptr;
}

void CPlayListObject::AddTail(std::unique_ptr<CCDTrackItem> track) {
  if (track) m_tracks.push_back(std::move(track));
}

// An index out of range is ignored. Later tracks move down by one: after removing 1 of three, the
// former track 2 is at 1, so a loop that removes several should run from the end.
void CPlayListObject::RemoveAt(int index) {
  if (index >= 0 && index < GetCount()) m_tracks.erase(m_tracks.begin() + index);
}

// Returns the null element when the outer one can't be created. A font, border, background or
// track element that can't be created is left out and the rest is still written.
XmlElement CPlayListObject::WriteXml(const XmlDocument& doc) const {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "cdtitleobject");
  if (!element) return element;
  SetAttribute(element, "title", m_strTitle);
  SetAttribute(element, "subtitle", m_strSubtitle);
  SetAttribute(element, "discid", m_strDiscId);
  SetAttribute(element, "category", m_strCategory);
  SetAttributeInt(element, "type", m_nType);
  SetAttributeInt(element, "halign", m_nHAlign);
  SetAttributeInt(element, "valign", m_nVAlign);
  SetAttributeInt(element, "effect", m_nEffect);
  // The cast keeps the bits and ReadXml casts back: 0xFFFFFFFF is written as -1 and read as
  // 0xFFFFFFFF again.
  SetAttributeInt(element, "text_color", int32_t(m_textColor));
  if (XmlElement font = CreateElement(doc, XMLELEMTYPE_ELEMENT, "font")) {
    WriteLogFontXml(font, m_font);
    AddChild(element, font, 0);
  }
  if (XmlElement border = CreateElement(doc, XMLELEMTYPE_ELEMENT, "border")) {
    SetAttributeInt(border, "lopnStyle", int32_t(m_border.lopnStyle));
    SetAttributeInt(border, "lopnColor", int32_t(m_border.lopnColor));
    // A pen's width is in x alone; GDI does not use y, so it is not written.
    SetAttributeInt(border, "lopnWidth", m_border.lopnWidth.x);
    AddChild(element, border, 0);
  }
  if (XmlElement background = CreateElement(doc, XMLELEMTYPE_ELEMENT, "background")) {
    // Type 0 stores a colour and type 1 a path; another type is written as the bare number.
    SetAttributeInt(background, "type", m_background.GetType());
    if (m_background.GetType() == 0)
      SetAttributeInt(background, "color", int32_t(m_background.GetColor()));
    else if (m_background.GetType() == 1)
      SetAttribute(background, "filepath", m_background.GetFilePath());
    AddChild(element, background, 0);
  }
  if (XmlElement tracks = CreateElement(doc, XMLELEMTYPE_ELEMENT, "tracks")) {
    // Counts only the items added, so positions have no gap: if the second of three can't be
    // created, the third goes in at 1.
    long index = 0;
    for (const auto& track : m_tracks) {
      XmlElement item = CreateElement(doc, XMLELEMTYPE_ELEMENT, "track");
      if (!item) continue;
      SetAttribute(item, "title", track->GetTitle());
      SetAttribute(item, "artist", track->GetArtist());
      SetAttribute(item, "length", track->GetLength());
      AddChild(tracks, item, index++);
    }
    AddChild(element, tracks, 0);
  }
  return element;
}

// A null element changes nothing, and attributes that are absent keep the values already here.
void CPlayListObject::ReadXml(const XmlElement& element) {
  if (!element) return;
  ReadStringAttribute(element, "title", m_strTitle);
  ReadStringAttribute(element, "subtitle", m_strSubtitle);
  ReadStringAttribute(element, "discid", m_strDiscId);
  ReadStringAttribute(element, "category", m_strCategory);
  ReadIntAttribute(element, "type", m_nType);
  ReadIntAttribute(element, "halign", m_nHAlign);
  ReadIntAttribute(element, "valign", m_nVAlign);
  ReadIntAttribute(element, "effect", m_nEffect);
  int value = 0;
  if (GetAttributeInt(element, "text_color", value)) m_textColor = COLORREF(value);
  const XmlCollection children = GetChildren(element);
  if (!children) return;
  // A longer face name is cut to what the face field holds.
  if (XmlElement font = GetChildItemByName(children, "font")) ReadLogFontXml(font, m_font);
  if (XmlElement border = GetChildItemByName(children, "border")) {
    if (GetAttributeInt(border, "lopnStyle", value)) m_border.lopnStyle = uint32_t(value);
    if (GetAttributeInt(border, "lopnColor", value)) m_border.lopnColor = COLORREF(value);
    ReadIntAttribute(border, "lopnWidth", m_border.lopnWidth.x);
  }
  if (XmlElement background = GetChildItemByName(children, "background")) {
    // Colour, path and picture are cleared first, so nothing of the earlier background survives
    // under the new type. The type itself stays when its attribute is missing.
    m_background.SetColor(CTableBackground::kNoColor);
    m_background.SetFilePath({});
    m_background.SetPicture(nullptr);
    if (GetAttributeInt(background, "type", value)) m_background.SetType(value);
    if (m_background.GetType() == 0) {
      if (GetAttributeInt(background, "color", value)) m_background.SetColor(COLORREF(value));
    } else if (m_background.GetType() == 1) {
      std::string path;
      GetAttribute(background, "filepath", path);
      // The path has to be set before LoadPicture, which is given none itself.
      m_background.SetFilePath(path);
      m_background.LoadPicture();
    }
  }
  if (XmlElement tracks = GetChildItemByName(children, "tracks")) {
    const XmlCollection items = GetChildren(tracks);
    const long count = GetChildCount(items);
    for (long i = 0; i < count; ++i) {
      XmlElement item = GetChildItem(items, i);
      if (!item) continue;
      // An item without attributes still becomes an empty track, which keeps the numbering of
      // those after it. The reserved values are not part of the XML and stay 0.
      auto track = std::make_unique<CCDTrackItem>();
      std::string text;
      if (GetAttribute(item, "title", text)) track->SetTitle(text);
      text.clear();
      if (GetAttribute(item, "artist", text)) track->SetArtist(text);
      text.clear();
      if (GetAttribute(item, "length", text)) track->SetLength(text);
      AddTail(std::move(track));
    }
  }
}

std::unique_ptr<CPlayListObject> CPlayListObject::Clone() const {
  auto copy = std::make_unique<CPlayListObject>();
  copy->m_nType = m_nType;
  copy->m_strTitle = m_strTitle;
  copy->m_strSubtitle = m_strSubtitle;
  copy->m_strDiscId = m_strDiscId;
  copy->m_strCategory = m_strCategory;
  copy->m_border = m_border;
  copy->m_font = m_font;
  copy->m_textColor = m_textColor;
  copy->m_nEffect = m_nEffect;
  copy->m_nHAlign = m_nHAlign;
  copy->m_nVAlign = m_nVAlign;
  copy->m_background.SetType(m_background.GetType());
  copy->m_background.SetColor(m_background.GetColor());
  // The copy loads its own picture from the path instead of sharing the one held here.
  if (m_background.GetType() == 1) {
    copy->m_background.SetFilePath(m_background.GetFilePath());
    copy->m_background.LoadPicture();
  }
  // Each track is cloned, so changing one list's tracks never shows in the other.
  for (const auto& track : m_tracks) copy->AddTail(track->Clone());
  return copy;
}

void CPlayListObject::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // The order here is the format itself, and the reading branch has to mirror it step by step.
    ar << m_nType << m_strTitle << m_strSubtitle << m_strDiscId << m_strCategory << m_nHAlign << m_nVAlign
       << m_nEffect << uint32_t(m_textColor);
    // Font and pen go out as raw bytes, which makes the size and layout of both structures part of
    // the format.
    ar.Write(&m_font, sizeof m_font);
    ar.Write(&m_border, sizeof m_border);
    m_background.Serialize(ar);
    ar << uint32_t(m_tracks.size());
    for (const auto& track : m_tracks) track->Serialize(ar);
    return;
  }
  uint32_t color = 0;
  ar >> m_nType >> m_strTitle >> m_strSubtitle >> m_strDiscId >> m_strCategory >> m_nHAlign >> m_nVAlign >>
      m_nEffect >> color;
  m_textColor = COLORREF(color);
  // Read into locals, so that a short read throws before the font or border changes; the fields
  // read above have been replaced by then.
  LOGFONT font{};
  LOGPEN pen{};
  if (ar.Read(&font, sizeof font) != sizeof font || ar.Read(&pen, sizeof pen) != sizeof pen)
    throw kv::ArchiveError("track list: font or pen cut short");
  // SetFont instead of a plain assignment, because the stored face name may lack its closing zero.
  SetFont(&font);
  m_border = pen;
  m_background.Serialize(ar);
  uint32_t count = 0;
  // A track needs at least 11 bytes, so with 100 bytes left a count of 9 passes and 10 throws.
  // Dividing the rest, rather than multiplying the count, can't overflow.
  ar >> count;
  // Each track takes bytes of its own: a count larger than the data left is damage.
  if (count > ar.BytesLeft() / kMinTrackBytes) throw kv::ArchiveError("track list: track count past the data");
  for (uint32_t i = 0; i < count; ++i) {
    auto track = std::make_unique<CCDTrackItem>();
    track->Serialize(ar);
    AddTail(std::move(track));
  }
}

bool CPlayListObject::ContainsAnyKeyword(const StringList& keywords, bool ignoreCase) const {
  if (ContainsInText(m_strTitle, keywords, ignoreCase) || ContainsInText(m_strSubtitle, keywords, ignoreCase))
    return true;
  for (const auto& track : m_tracks)
    if (track->ContainsAnyKeyword(keywords, ignoreCase)) return true;
  return false;
}

bool CPlayListObject::SameAs(const CPlayListObject& other) const {
  // Has to come first, since the loop uses the same index in both lists.
  if (m_tracks.size() != other.m_tracks.size()) return false;
  for (size_t i = 0; i < m_tracks.size(); ++i)
    if (!m_tracks[i]->SameAs(*other.m_tracks[i])) return false;
  return m_nType == other.m_nType && m_strTitle == other.m_strTitle && m_strSubtitle == other.m_strSubtitle &&
         m_strDiscId == other.m_strDiscId && m_strCategory == other.m_strCategory &&
         std::memcmp(&m_border, &other.m_border, sizeof m_border) == 0 &&
         std::memcmp(&m_font, &other.m_font, sizeof m_font) == 0 && m_textColor == other.m_textColor &&
         m_nHAlign == other.m_nHAlign && m_nVAlign == other.m_nVAlign && m_nEffect == other.m_nEffect &&
         m_background.GetType() == other.m_background.GetType() &&
         m_background.GetColor() == other.m_background.GetColor() &&
         m_background.GetFilePath() == other.m_background.GetFilePath();
}
