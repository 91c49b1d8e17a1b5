/*
 * Holds the settings, formats and month record of a calendar table, finds the text format for a
 * kind of day, and moves all of this through copies, archives and XML. A plain setter changes one
 * member and marks the side modified, leaving the new layout to its caller. Copying, loading and
 * turning end with RebuildMoonPictures and then RebuildContent, so the turned pictures and the
 * cells follow the new state. Format lookups try the calendar's own lists first where the matching
 * flag allows it, then the types of the shared holiday manager, which may be absent. A new setting
 * has to be added in InitDefaults, CopyFrom, both halves of Serialize, WriteXml and ReadXml, or it
 * is lost on one of these paths.
 */
#include "calendar/DrawMonth.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "calendar/HolidayManager.h"
#include "calendar/KVDictionary.h"
#include "document/MonthCalendars.h"
#include "editor/TextFormatList.h"
#include "platform/Text.h"

// Serialize writes no version number of its own, so the order and width of its fields are the file
// format; inserting or widening a field makes existing archives unreadable.
IMPLEMENT_SERIAL(CDrawMonth, CDrawTable, 0)

static_assert(sizeof(tHOLIDAYNAME_TEXT_FORMAT) == 80, "holiday-name formats are stored as 80-byte blocks");

namespace {

// The sides fit their month calendars' day formats through this, from the library's start.
[[maybe_unused]] const bool kMonthFormatFitterInstalled = (kv::SetMonthFormatFitter([](CDrawObj& object, bool apply) {
  // The fitter is handed a general page object, so anything that is not a month calendar yields
  // false here.
  auto* month = dynamic_cast<CDrawMonth*>(&object);
  return month && month->FitDayFontSizes(apply);
}), true);

// Keys into the word list, not text for display. The order matters because GetMonthName indexes
// with month - 1: month 3 takes entry 2, "March".
const char* const kMonthKeys[12] = {"January", "February", "March",     "April",   "May",      "June",
                                    "July",    "August",   "September", "October", "November", "December"};

// A font record's face name cut to what the record holds.
void SetFaceName(LOGFONT& font, const std::string& face) {
  // Clearing the whole field first removes the rest of a longer former name and supplies the
  // terminator, since the copy below leaves the last byte untouched. With a 32-byte field at most
  // 31 bytes of the name are taken.
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  std::memcpy(font.lfFaceName, face.data(), std::min(face.size(), sizeof font.lfFaceName - 1));
}

// Returns an empty element when it cannot be created. If only the font child fails, the record is
// still written without it, and reading then leaves the font zeroed.
XmlElement WriteHolidayNameFormat(const XmlDocument& doc, const tHOLIDAYNAME_TEXT_FORMAT& f) {
  XmlElement element = CreateElement(doc, XMLELEMTYPE_ELEMENT, "holidaytextformat");
  if (!element) return element;
  SetAttributeInt(element, "TypeId", f.TypeId);
  SetAttributeInt(element, "TextColor", int32_t(f.TextColor));
  SetAttributeInt(element, "vAlign", f.vAlign);
  SetAttributeInt(element, "Effect", f.Effect);
  SetAttribute(element, "ShowHolidayName", f.ShowHolidayName ? "1" : "0");
  if (XmlElement font = CreateElement(doc, XMLELEMTYPE_ELEMENT, "font")) {
    WriteLogFontXml(font, f.font);
    AddChild(element, font, -1);
  }
  return element;
}

// Starts from a zeroed record, so an attribute that is absent reads as 0 and a missing font child
// leaves an empty font.
tHOLIDAYNAME_TEXT_FORMAT ReadHolidayNameFormat(const XmlElement& element) {
  tHOLIDAYNAME_TEXT_FORMAT f{};
  int value = 0;
  if (GetAttributeInt(element, "TypeId", value)) f.TypeId = value;
  if (GetAttributeInt(element, "TextColor", value)) f.TextColor = COLORREF(value);
  if (GetAttributeInt(element, "vAlign", value)) f.vAlign = value;
  if (GetAttributeInt(element, "Effect", value)) f.Effect = value;
  // Stored as exactly 0 or 1 whatever number the attribute holds; a 5 becomes 1.
  if (GetAttributeInt(element, "ShowHolidayName", value)) f.ShowHolidayName = value != 0 ? 1 : 0;
  if (XmlElement font = GetChildItemByName(GetChildren(element), "font")) {
    ReadLogFontXml(font, f.font);
    std::string face;
    // The face name is fetched separately so that SetFaceName can limit it to the size of the
    // field.
    if (GetAttribute(font, "lfFaceName", face)) SetFaceName(f.font, face);
  }
  return f;
}

// Four 32-bit values in the order style, width x, width y, colour, 16 bytes in all. ReadPen must
// take them in the same order.
void WritePen(CArchive& ar, const LOGPEN& pen) {
  ar << int32_t(pen.lopnStyle) << int32_t(pen.lopnWidth.x) << int32_t(pen.lopnWidth.y) << int32_t(pen.lopnColor);
}

LOGPEN ReadPen(CArchive& ar) {
  int32_t style = 0, x = 0, y = 0, color = 0;
  ar >> style >> x >> y >> color;
  // Style and colour are unsigned but travel as signed numbers; casting back restores the same
  // bits, even with the top bit set.
  return LOGPEN{uint32_t(style), {x, y}, COLORREF(color)};
}

// The point size of a format's font, as the day font check compares them.
int PointSize(const CTextFormat& format) {
  // GDI uses the sign of lfHeight to tell character height from cell height; only the size counts
  // for the comparison, so the sign is dropped.
  const int height = std::abs(format.GetLogFont()->lfHeight);
  // Converts tenths of a millimetre (254 to the inch) to points (72 to the inch); adding 127, half
  // the divisor, rounds to the nearest. Height 42 gives (3024 + 127) / 254 = 12, and height 41
  // gives (2952 + 127) / 254 = 12 as well, so the two count as the same size.
  return (height * 72 + 127) / 254;
}

}  // namespace

// ---- construction ---------------------------------------------------------------------

CDrawMonth::CDrawMonth() { InitDefaults(); }

CDrawMonth::CDrawMonth(const CRect& rect) : CDrawTable(rect) { InitDefaults(); }

CDrawMonth::CDrawMonth(const CRect& rect, int rows, int columns) : CDrawTable(rect) {
  InitDefaults();
  // The cells of a month are calendar cells from the start.
  CDrawMonth::SetSize(rows, columns);
}

CDrawMonth::~CDrawMonth() {
  m_pHolidayFormats.reset();
  m_pMonth.reset();
}

// Repeats the initial values given at the members in the class, so a changed default has to be
// changed in both places. The month record and the holiday-name formats are not touched and stay
// null after construction.
void CDrawMonth::InitDefaults() {
  m_nWeekHeaderAlign = 0;
  m_nWeekSize = 0;
  m_nMPhDisplay = 0;
  m_bUseOwnHolidayNameTextFormats = true;
  m_bUseOwnTextFormats = true;
  m_nStartWeekDay = 1;
  m_nHeaderWeekDays = 0;
  m_nHeaderMonth = 0;
  m_nOrientation = 0;
  m_nBorderLayout = 0;
  m_border = LOGPEN{PS_SOLID, {2, 0}, 0};
  m_bShowOutsideDays = true;
  m_bSameAsDay = true;
}

// The year comes from the shown calendar, not from the date in the month record, so all month
// calendars are laid out for the same year.
int CDrawMonth::GetLayoutYear() { return kv::ShownCalendarYear(); }

// The member keeps a value outside 0 to 6, so the getter and a later save still give it back; only
// this result is corrected. A stored 9 is used as 1, the same value InitDefaults sets.
int CDrawMonth::StartWeekDayUsed() const { return m_nStartWeekDay >= 0 && m_nStartWeekDay <= 6 ? m_nStartWeekDay : 1; }

// Accepts 0, 1 and 2; a stored 3 is used as 0, while the member itself stays 3.
int CDrawMonth::WeekSizeUsed() const { return m_nWeekSize >= 0 && m_nWeekSize <= 2 ? m_nWeekSize : 0; }

// ---- settings -------------------------------------------------------------------------

namespace {
// Assigns only a differing value and reports whether it did, which lets the setters mark the side
// modified for real changes only.
template <class T>
bool Change(T& member, const T& value) {
  if (member == value) return false;
  member = value;
  return true;
}
}  // namespace

void CDrawMonth::SetBorder(const LOGPEN& pen) {
  // The y part of the width is left out because GDI does not use it for a LOGPEN; a pen that
  // differs only there counts as unchanged and is not stored.
  if (pen.lopnStyle == m_border.lopnStyle && pen.lopnWidth.x == m_border.lopnWidth.x &&
      pen.lopnColor == m_border.lopnColor)
    return;
  m_border = pen;
  MarkModified();
}

// Like the other integer setters, this stores the number without a range check.
void CDrawMonth::SetBorderLayout(int layout) {
  if (Change(m_nBorderLayout, layout)) MarkModified();
}
void CDrawMonth::SetOrientation(int orientation) {
  if (Change(m_nOrientation, orientation)) MarkModified();
}
void CDrawMonth::SetHeaderMonth(int header) {
  if (Change(m_nHeaderMonth, header)) MarkModified();
}
void CDrawMonth::SetHeaderWeekDays(int header) {
  if (Change(m_nHeaderWeekDays, header)) MarkModified();
}
void CDrawMonth::SetStartWeekDay(int day) {
  if (Change(m_nStartWeekDay, day)) MarkModified();
}
void CDrawMonth::SetMPhDisplay(int display) {
  if (Change(m_nMPhDisplay, display)) MarkModified();
}
void CDrawMonth::SetWeekSize(int size) {
  if (Change(m_nWeekSize, size)) MarkModified();
}
void CDrawMonth::SetWeekHeaderAlign(int align) {
  if (Change(m_nWeekHeaderAlign, align)) MarkModified();
}
// Compared like every other setting: false over false changes nothing.
void CDrawMonth::SetShowOutsideDays(bool show) {
  if (Change(m_bShowOutsideDays, show)) MarkModified();
}
void CDrawMonth::SetSameAsDay(bool same) {
  if (Change(m_bSameAsDay, same)) MarkModified();
}
void CDrawMonth::SetOwnTextFormats(bool own) {
  if (Change(m_bUseOwnTextFormats, own)) MarkModified();
}
void CDrawMonth::SetOwnHolidayNameTextFormats(bool own) {
  if (Change(m_bUseOwnHolidayNameTextFormats, own)) MarkModified();
}

// Takes ownership and destroys the record held so far, so pointers from GetMonthObject end here. A
// caller that needs the old record, for undo for instance, must call DetachMonthObject first.
void CDrawMonth::SetMonthObject(std::unique_ptr<CMonthObject> month) {
  m_pMonth = std::move(month);
  MarkModified();
}

// Destroys the former list together with the records GetOwnHolidayNameTextFormat may have lent
// out. With null, the lookups fall back to the holiday types.
void CDrawMonth::SetGlobalHolidayTextFormat(std::unique_ptr<CHolidayTextFormatList> formats) {
  m_pHolidayFormats = std::move(formats);
  MarkModified();
}

// The cells are not laid out here; until the caller runs RebuildContent they still show the former
// month.
void CDrawMonth::SetMonthDate(const COleDateTime& date) {
  if (m_pMonth) m_pMonth->ComputeMoonPhases(date);
  MarkModified();
}

// ---- formats --------------------------------------------------------------------------

CTextFormat* CDrawMonth::FindTextFormat(int typeId) const {
  // Searches only the calendar's own list and gives null when there is none. FitDayFontSizes
  // depends on this to tell an own format from one that comes from a holiday type.
  const CDrawTableObjectInfo* info = GetObjectInfo();
  return info && info->GetTextFormats() ? info->GetTextFormats()->FindByTypeId(typeId) : nullptr;
}

// Pays no attention to m_bUseOwnTextFormats: it answers what the own format would be, falling back
// to the holiday type where the calendar has none. GetTextFormat applies the flag.
const CTextFormat* CDrawMonth::GetOwnTextFormat(int typeId) const {
  if (const CTextFormat* own = FindTextFormat(typeId)) return own;
  const CHolidayManager* manager = CHolidayManager::Instance();
  const CHolidayType* type = manager ? manager->FindType(typeId, false) : nullptr;
  // The address points into the holiday type, so the result stays valid only as long as that type
  // does.
  return type ? &type->GetTextFormat() : nullptr;
}

const CTextFormat* CDrawMonth::GetTextFormat(int typeId) const {
  // With the flag off, the calendar's own formats are skipped but kept, so switching it on again
  // brings them back.
  if (m_bUseOwnTextFormats) return GetOwnTextFormat(typeId);
  const CHolidayManager* manager = CHolidayManager::Instance();
  return manager ? manager->GetTypeTextFormat(typeId) : nullptr;
}

// A linear search in which the first record with the type wins; a later duplicate has no effect.
// As with the day formats, the holiday type is the fallback and the own-formats flag is not
// consulted here.
const tHOLIDAYNAME_TEXT_FORMAT* CDrawMonth::GetOwnHolidayNameTextFormat(int typeId) const {
  if (m_pHolidayFormats)
    for (const auto& record : m_pHolidayFormats->items)
      if (record && record->TypeId == typeId) return record.get();
  const CHolidayManager* manager = CHolidayManager::Instance();
  const CHolidayType* type = manager ? manager->FindType(typeId, false) : nullptr;
  return type ? &type->GetHolidayTextFormat() : nullptr;
}

const tHOLIDAYNAME_TEXT_FORMAT* CDrawMonth::GetHolidayNameTextFormat(int typeId) const {
  // This flag is independent of the one for the day formats, so a calendar can use its own day
  // fonts together with the shared holiday-name formats.
  if (m_bUseOwnHolidayNameTextFormats) return GetOwnHolidayNameTextFormat(typeId);
  const CHolidayManager* manager = CHolidayManager::Instance();
  return manager ? manager->GetTypeHolidayTextFormat(typeId) : nullptr;
}

void CDrawMonth::GetMonthName(std::string& name) const {
  // Emptied first, so that each early return below leaves an empty name and not the caller's old
  // text.
  name.clear();
  if (!m_pMonth) return;
  const int month = m_pMonth->GetDate().GetMonth();
  const CKVDictionaryMgr* words = CKVDictionaryMgr::Instance();
  const CKVDictionary* list = words ? words->GetCurrentDictionary() : nullptr;
  // The range test protects the index into kMonthKeys, which has entries for 1 to 12 only.
  if (month < 1 || month > 12 || !list) return;
  list->Lookup(kMonthKeys[month - 1], name);
}

bool CDrawMonth::FitDayFontSizes(bool repair) {
  CTextFormat* day = FindTextFormat(kDayTypeNormal);
  // The ordinary day's own format is the yardstick; without one there is nothing to compare with
  // and nothing is changed.
  if (!day) return false;
  const int points = PointSize(*day);
  // Sizes are compared in whole points, but the raw height is what gets copied, so the fitted font
  // has exactly the ordinary day's height and sign.
  const int height = day->GetLogFont()->lfHeight;
  const CHolidayManager* manager = CHolidayManager::Instance();
  bool changed = false;
  for (int type : {kDayTypeSunday, kDayTypeSaturday, kDayTypeOtherMonth, kDayTypeSchoolHolidays,
                   kDayTypePublicHoliday, kDayTypeSpecialDay, kDayTypeBirthday}) {
    if (CTextFormat* own = FindTextFormat(type)) {
      // Equal point sizes pass even if the raw heights differ slightly: with an ordinary height of
      // 41, an own height of 42 is also 12 points and stays as it is.
      if (PointSize(*own) <= points) continue;
      if (!repair) return true;
      LOGFONT font = *own->GetLogFont();
      font.lfHeight = height;
      own->SetLogFont(font);
      changed = true;
    } else if (const CTextFormat* typeFormat = manager ? manager->GetTypeTextFormat(type) : nullptr) {
      auto copy = std::make_unique<CTextFormat>();
      copy->CopyFrom(*typeFormat);
      LOGFONT font = *copy->GetLogFont();
      font.lfHeight = height;
      copy->SetLogFont(font);
      GetObjectInfo()->AddTextFormat(std::move(copy));
      changed = true;
    }
  }
  return changed;
}

void CDrawMonth::GetFontNames(StringList& names) const { CDrawTable::GetFontNames(names); }

// ---- moon pictures --------------------------------------------------------------------

void CDrawMonth::RebuildMoonPictures() {
  // Freed before the test below, so at angle 0 or without a manager no picture of a former angle
  // remains.
  for (CTransPicture& picture : m_rotatedMoons) picture.Free();
  CHolidayManager* manager = CHolidayManager::Instance();
  if (m_nAngle == 0 || !manager) return;
  for (size_t i = 0; i < m_rotatedMoons.size(); ++i) {
    // Both arrays share the index: picture i here is the turned copy of the manager's picture i.
    // The shared one is only read, as calendars with other angles use it too.
    const CTransPicture& shared = manager->GetMoonPictures()[i];
    // An invalid shared picture leaves its slot empty and does not stop the others.
    if (!shared.IsValid()) continue;
    m_rotatedMoons[i].CreateRotated(shared, CSize(shared.GetWidth(), shared.GetHeight()), m_nAngle);
  }
}

// ---- preparation, angle, copies -------------------------------------------------------

bool CDrawMonth::PrepareContent() {
  if (m_nAngle != 0) RebuildMoonPictures();
  // A month record means the calendar was already filled, by loading or copying for instance, so
  // the cells are kept and only mask, blending and shadow are renewed.
  if (m_pMonth) {
    UpdateMask();
    SetBlendingDirty(true);
    SetShadowDirty(true);
    return true;
  }
  // Reached only by a calendar without a month record. If the table's preparation fails, m_pMonth
  // stays null, so the next call comes this way again.
  if (!CDrawTable::PrepareContent()) return false;
  m_pMonth = std::make_unique<CMonthObject>();
  RebuildContent(true);
  return true;
}

bool CDrawMonth::SetAngle(int angle) {
  if (angle == m_nAngle) return true;
  // Has to run before the two rebuilds, because RebuildMoonPictures reads m_nAngle. The call goes
  // straight to CDrawObj, past the table class, since the cells are laid out anew below anyway.
  const bool changed = CDrawObj::SetAngle(angle);
  RebuildMoonPictures();
  RebuildContent(true);
  return changed;
}

void CDrawMonth::CommitTrackAngle() {
  // Compared before the base class takes over the tracked angle; afterwards the two could no
  // longer be told apart. An unchanged angle saves turning the pictures and a new layout.
  if (GetTrackAngle() == m_nAngle) return;
  CDrawTable::CommitTrackAngle();
  RebuildMoonPictures();
  RebuildContent(true);
}

// What a clone contains is decided by CopyFrom alone; a member left out there silently keeps its
// default in the copy.
std::unique_ptr<CDrawObj> CDrawMonth::Clone() const {
  auto copy = std::make_unique<CDrawMonth>();
  copy->CopyFrom(this);
  return copy;
}

void CDrawMonth::CopyFrom(const CDrawObj* other) {
  if (other == this) return;
  CDrawTable::CopyFrom(other);
  const auto* month = dynamic_cast<const CDrawMonth*>(other);
  // A source of another type still hands over what the base class copies, while the month settings
  // here stay as they were.
  if (!month) return;
  // An existing record is filled in place and not replaced, so pointers from GetMonthObject
  // survive a copy.
  if (!m_pMonth) m_pMonth = std::make_unique<CMonthObject>();
  m_pMonth->CopyFrom(month->m_pMonth.get());
  m_nStartWeekDay = month->m_nStartWeekDay;
  m_nHeaderWeekDays = month->m_nHeaderWeekDays;
  m_nHeaderMonth = month->m_nHeaderMonth;
  m_nOrientation = month->m_nOrientation;
  m_nBorderLayout = month->m_nBorderLayout;
  m_border = month->m_border;
  const CDrawTableObjectInfo* source = month->GetObjectInfo();
  // Stays null when the source has no list, and is set all the same, so formats this calendar had
  // before do not outlive the copy.
  std::unique_ptr<CTextFormatList> formats;
  if (source && source->GetTextFormats()) {
    formats = std::make_unique<CTextFormatList>();
    formats->CopyFrom(source->GetTextFormats());
  }
  if (CDrawTableObjectInfo* info = GetObjectInfo()) info->SetTextFormats(std::move(formats));
  m_bUseOwnTextFormats = month->m_bUseOwnTextFormats;
  // A deep copy, since each calendar owns its list and would otherwise free the other's records.
  m_pHolidayFormats = month->m_pHolidayFormats ? month->m_pHolidayFormats->Clone() : nullptr;
  m_bUseOwnHolidayNameTextFormats = month->m_bUseOwnHolidayNameTextFormats;
  m_nMPhDisplay = month->m_nMPhDisplay;
  m_nWeekSize = month->m_nWeekSize;
  m_nWeekHeaderAlign = month->m_nWeekHeaderAlign;
  m_bShowOutsideDays = month->m_bShowOutsideDays;
  m_bSameAsDay = month->m_bSameAsDay;
  RebuildMoonPictures();
  RebuildContent(true);
}

// ---- archive --------------------------------------------------------------------------

void CDrawMonth::Serialize(CArchive& ar) {
  // Calls CDrawObj and not CDrawTable, which keeps the generated cells out of the archive.
  CDrawObj::Serialize(ar);
  if (ar.IsStoring()) {
    // This byte tells the reader whether a month record follows; without it a calendar lacking one
    // could not be read back.
    ar << uint8_t(m_pMonth ? 1 : 0);
    if (m_pMonth) m_pMonth->Serialize(ar);
    const CDrawTableObjectInfo* info = GetObjectInfo();
    const CTextFormatList* formats = info ? info->GetTextFormats() : nullptr;
    ar << uint32_t(formats ? formats->GetCount() : 0);
    if (formats)
      for (const auto& format : *formats) format->Serialize(ar);
    // The two own-formats flags take four bytes, while the two day flags at the end take one each.
    // The reading half relies on these widths.
    ar << int32_t(m_bUseOwnTextFormats ? 1 : 0);
    // The records follow as raw memory blocks, which is why their size is pinned to 80 bytes at
    // the top. A null list is written as count 0.
    ar << uint32_t(m_pHolidayFormats ? m_pHolidayFormats->items.size() : 0);
    if (m_pHolidayFormats)
      for (const auto& record : m_pHolidayFormats->items) ar.Write(record.get(), sizeof *record);
    ar << int32_t(m_bUseOwnHolidayNameTextFormats ? 1 : 0);
    ar << int32_t(m_nStartWeekDay) << int32_t(m_nHeaderWeekDays) << int32_t(m_nHeaderMonth) << int32_t(m_nOrientation);
    ar << int32_t(m_nBorderLayout);
    WritePen(ar, m_border);
    ar << int32_t(m_nMPhDisplay) << int32_t(m_nWeekSize) << int32_t(m_nWeekHeaderAlign);
    ar << uint8_t(m_bShowOutsideDays ? 1 : 0) << uint8_t(m_bSameAsDay ? 1 : 0);
    return;
  }
  // Everything is read into locals first: a short or damaged archive throws before the
  // object has taken any of it.
  uint8_t present = 0;
  ar >> present;
  std::unique_ptr<CMonthObject> month;
  if (present) {
    month = std::make_unique<CMonthObject>();
    month->Serialize(ar);
  }
  uint32_t count = 0;
  ar >> count;
  // A format takes at least its font record.
  if (count > ar.BytesLeft() / sizeof(LOGFONT)) throw kv::ArchiveError("Die Formate des Monatskalenders sind beschädigt.");
  auto formats = std::make_unique<CTextFormatList>();
  for (uint32_t i = 0; i < count; ++i) {
    auto format = std::make_unique<CTextFormat>();
    format->Serialize(ar);
    formats->AddTail(std::move(format));
  }
  int32_t ownFormats = 0;
  ar >> ownFormats;
  ar >> count;
  // Checked before anything is allocated, so a damaged count cannot start a huge loop: with 800
  // bytes left, 10 records of 80 bytes are accepted and 11 throw. Dividing the remaining bytes
  // also avoids an overflow that multiplying the count could cause.
  if (count > ar.BytesLeft() / sizeof(tHOLIDAYNAME_TEXT_FORMAT))
    throw kv::ArchiveError("Die Feiertagsformate des Monatskalenders sind beschädigt.");
  std::unique_ptr<CHolidayTextFormatList> names;
  for (uint32_t i = 0; i < count; ++i) {
    auto record = std::make_unique<tHOLIDAYNAME_TEXT_FORMAT>();
    if (ar.Read(record.get(), sizeof *record) != sizeof *record)
      throw kv::ArchiveError("Die Feiertagsformate des Monatskalenders sind beschädigt.");
    // The block comes from the file as it is, so the face name may lack its terminator; this keeps
    // string functions inside the field.
    record->font.lfFaceName[LF_FACESIZE - 1] = 0;
    // Created with the first record, so count 0 gives null and an empty list comes back as no
    // list. The lookups treat both alike.
    if (!names) names = std::make_unique<CHolidayTextFormatList>();
    names->items.push_back(std::move(record));
  }
  int32_t ownNames = 0, start = 0, weekDays = 0, header = 0, orientation = 0, layout = 0;
  ar >> ownNames >> start >> weekDays >> header >> orientation >> layout;
  const LOGPEN border = ReadPen(ar);
  int32_t moons = 0, weekSize = 0, weekAlign = 0;
  uint8_t outside = 0, same = 0;
  ar >> moons >> weekSize >> weekAlign >> outside >> same;

  // From here on nothing more is read from the archive, so the settings change together or not at
  // all.
  m_pMonth = std::move(month);
  if (CDrawTableObjectInfo* info = GetObjectInfo()) info->SetTextFormats(std::move(formats));
  // Only an exact 1 counts as true, so a 2 reads as false; the two byte flags further down accept
  // any value but 0.
  m_bUseOwnTextFormats = ownFormats == 1;
  m_pHolidayFormats = std::move(names);
  m_bUseOwnHolidayNameTextFormats = ownNames == 1;
  m_nStartWeekDay = start;
  m_nHeaderWeekDays = weekDays;
  m_nHeaderMonth = header;
  m_nOrientation = orientation;
  m_nBorderLayout = layout;
  m_border = border;
  m_nMPhDisplay = moons;
  m_nWeekSize = weekSize;
  m_nWeekHeaderAlign = weekAlign;
  m_bShowOutsideDays = outside != 0;
  m_bSameAsDay = same != 0;
  RebuildMoonPictures();
  RebuildContent(true);
}

// ---- XML ------------------------------------------------------------------------------

XmlElement CDrawMonth::WriteXml(const XmlDocument& doc) {
  XmlElement element = CDrawObj::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "monthobject");
  if (m_pMonth)
    if (XmlElement month = m_pMonth->WriteXml(doc)) AddChild(element, month, -1);
  XmlElement properties = CreateElement(doc, XMLELEMTYPE_ELEMENT, "properties");
  // The caller still gets the element with its month when the properties cannot be created.
  if (!properties) return element;
  SetAttributeInt(properties, "StartWeekDay", m_nStartWeekDay);
  SetAttributeInt(properties, "HeaderWeekDays", m_nHeaderWeekDays);
  SetAttributeInt(properties, "HeaderMonth", m_nHeaderMonth);
  SetAttributeInt(properties, "Orientation", m_nOrientation);
  SetAttributeInt(properties, "BorderLayout", m_nBorderLayout);
  // The attribute name is part of the file format in this spelling, and ReadXml looks for the same
  // one; changing it on one side loses the setting.
  SetAttributeInt(properties, "MoonPhasesDsiplay", m_nMPhDisplay);
  SetAttributeInt(properties, "WeekSize", m_nWeekSize);
  SetAttributeInt(properties, "WeekHeaderAlign", m_nWeekHeaderAlign);
  SetAttribute(properties, "ShowOutsideDays", m_bShowOutsideDays ? "1" : "0");
  SetAttribute(properties, "SameAsDay", m_bSameAsDay ? "1" : "0");
  if (XmlElement border = CreateElement(doc, XMLELEMTYPE_ELEMENT, "border")) {
    SetAttributeInt(border, "lopnStyle", int32_t(m_border.lopnStyle));
    SetAttributeInt(border, "lopnColor", int32_t(m_border.lopnColor));
    // Only the x part is written; on reading, the y part keeps the value the object already has.
    SetAttributeInt(border, "lopnWidth", m_border.lopnWidth.x);
    AddChild(properties, border, -1);
  }
  // These two flags are written as words and read with GetAttributeBool, whereas the "1" and "0"
  // flags above are read as integers.
  SetAttribute(properties, "UseOwnTextFormats", m_bUseOwnTextFormats ? "true" : "false");
  SetAttribute(properties, "UseOwnHolidayNameTextFormats", m_bUseOwnHolidayNameTextFormats ? "true" : "false");
  if (XmlElement formats = CreateElement(doc, XMLELEMTYPE_ELEMENT, "textformats")) {
    // A second copy of the flag; ReadXml takes the one on the properties element.
    SetAttribute(formats, "UseOwnTextFormats", m_bUseOwnTextFormats ? "true" : "false");
    // Advances only when a child was really made, so a failed format leaves no gap in the
    // positions.
    long index = 0;
    if (const CDrawTableObjectInfo* info = GetObjectInfo(); info && info->GetTextFormats())
      for (const auto& format : *info->GetTextFormats())
        if (XmlElement child = format->WriteXml(doc)) AddChild(formats, child, index++);
    // Written even with no records in it, because its presence tells ReadXml that the newer layout
    // is used. It becomes a child of the properties, beside the text formats and not inside them.
    if (XmlElement names = CreateElement(doc, XMLELEMTYPE_ELEMENT, "holidaytextformats")) {
      long n = 0;
      if (m_pHolidayFormats)
        for (const auto& record : m_pHolidayFormats->items)
          if (XmlElement child = WriteHolidayNameFormat(doc, *record)) AddChild(names, child, n++);
      AddChild(properties, names, -1);
    }
    AddChild(properties, formats, -1);
  }
  AddChild(element, properties, -1);
  return element;
}

void CDrawMonth::ReadXml(const XmlElement& element) {
  CDrawObj::ReadXml(element);
  if (!element) return;
  const XmlCollection children = GetChildren(element);
  // Without a month child the present record is kept; with one it is replaced by a fresh record
  // before reading.
  if (XmlElement month = GetChildItemByName(children, "month")) {
    m_pMonth = std::make_unique<CMonthObject>();
    m_pMonth->ReadXml(month);
  }
  if (XmlElement properties = GetChildItemByName(children, "properties")) {
    // The names must match those in WriteXml letter for letter. The numbers are taken without a
    // range check, which StartWeekDayUsed and WeekSizeUsed make up for at layout.
    for (const auto& [name, member] :
         {std::pair{"StartWeekDay", &m_nStartWeekDay}, std::pair{"HeaderWeekDays", &m_nHeaderWeekDays},
          std::pair{"HeaderMonth", &m_nHeaderMonth}, std::pair{"Orientation", &m_nOrientation},
          std::pair{"BorderLayout", &m_nBorderLayout}, std::pair{"MoonPhasesDsiplay", &m_nMPhDisplay},
          std::pair{"WeekSize", &m_nWeekSize}, std::pair{"WeekHeaderAlign", &m_nWeekHeaderAlign}})
      GetAttributeInt(properties, name, *member);
    // Shared by the reads below, including those in the loop over the formats, so it may be used
    // only right after a successful read.
    int value = 0;
    if (GetAttributeInt(properties, "ShowOutsideDays", value)) m_bShowOutsideDays = value != 0;
    if (GetAttributeInt(properties, "SameAsDay", value)) m_bSameAsDay = value != 0;
    const XmlCollection items = GetChildren(properties);
    if (XmlElement border = GetChildItemByName(items, "border")) {
      if (GetAttributeInt(border, "lopnStyle", value)) m_border.lopnStyle = uint32_t(value);
      if (GetAttributeInt(border, "lopnColor", value)) m_border.lopnColor = COLORREF(value);
      if (GetAttributeInt(border, "lopnWidth", value)) m_border.lopnWidth.x = value;
    }
    bool flag = false;
    if (GetAttributeBool(properties, "UseOwnTextFormats", flag)) m_bUseOwnTextFormats = flag;
    if (GetAttributeBool(properties, "UseOwnHolidayNameTextFormats", flag)) m_bUseOwnHolidayNameTextFormats = flag;
    // Looked up before the text formats are read, since that loop must know whether separate
    // holiday-name records exist.
    const XmlElement names = GetChildItemByName(items, "holidaytextformats");
    const auto addName = [this](const tHOLIDAYNAME_TEXT_FORMAT& record) {
      if (!m_pHolidayFormats) m_pHolidayFormats = std::make_unique<CHolidayTextFormatList>();
      m_pHolidayFormats->items.push_back(std::make_unique<tHOLIDAYNAME_TEXT_FORMAT>(record));
    };
    if (XmlElement formats = GetChildItemByName(items, "textformats"); formats && GetObjectInfo()) {
      const XmlCollection list = GetChildren(formats);
      const CHolidayManager* manager = CHolidayManager::Instance();
      for (long i = 0; i < GetChildCount(list); ++i) {
        const XmlElement child = GetChildItem(list, i);
        auto format = std::make_unique<CTextFormat>();
        format->ReadXml(child);
        if (!names && GetAttributeInt(child, "ShowHolidayName", value)) {
          // The older layout keeps the holiday name's settings in the day's format.
          const tHOLIDAYNAME_TEXT_FORMAT* typeFormat =
              manager ? manager->GetTypeHolidayTextFormat(format->TypeId) : nullptr;
          // Begins with the type's record, so that colour, alignment, effect and face, which the
          // older layout does not supply here, come from the type. A child with ShowHolidayName 1
          // and HolidayNameFontSize1 30 changes only the type id, the show flag and the font
          // height.
          tHOLIDAYNAME_TEXT_FORMAT record = typeFormat ? *typeFormat : tHOLIDAYNAME_TEXT_FORMAT{};
          record.TypeId = format->TypeId;
          record.ShowHolidayName = value != 0 ? 1 : 0;
          int size = 0;
          if (GetAttributeInt(child, "HolidayNameFontSize1", size)) record.font.lfHeight = size;
          addName(record);
        }
        // Must come after the record is built, because the move empties the pointer whose TypeId
        // is read above.
        GetObjectInfo()->AddTextFormat(std::move(format));
      }
    }
    // In the newer layout each child stands for one record, whether or not a day format of the
    // same type exists.
    if (names) {
      const XmlCollection list = GetChildren(names);
      for (long i = 0; i < GetChildCount(list); ++i) addName(ReadHolidayNameFormat(GetChildItem(list, i)));
    }
  }
  RebuildMoonPictures();
  RebuildContent(false);
}
