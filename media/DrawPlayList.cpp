/*
 * Lays out a track list as a table: one row per track, with number and length columns and title
 * and subtitle rows switched on by style bits. RebuildTable derives texts, formats and sizes from
 * the list, the style and the current frame, then fits the frame to the result. Copying, loading
 * and resizing therefore set those inputs first and rebuild last. Archive and XML hold the list
 * and style but no cells, as both go straight to CDrawObj and bypass CDrawTable.
 */
#include "media/DrawPlayList.h"

#include <algorithm>

#include "foundation/StringHelpers.h"
#include "pageobjects/Geometry.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "tables/TableCellContent.h"
#include "tables/TablePartCounts.h"

IMPLEMENT_SERIAL(CDrawPlayList, CDrawTable, 0)

namespace {

// A PS_NULL pen draws nothing; it removes the title's right border.
constexpr LOGPEN kNoLine{PS_NULL, {0, 0}, 0};
constexpr int kColumnSpare = 10;
constexpr int kMinTextColumn = 10;

// The widest of the texts drawn on one line with the font, plus the spare; 0 for none.
class CTextMeasure {
 public:
  // The font is selected only if both the device context and the font could be created; otherwise
  // Width gives 0.
  CTextMeasure(const LOGFONT& font, unsigned flags) : m_flags(flags) {
    m_ready = m_dc.CreateCompatibleDC(nullptr) && m_font.CreateFontIndirect(&font);
    if (m_ready) m_old = m_dc.SelectObject(&m_font);
  }
  ~CTextMeasure() {
    // m_font is declared after m_dc and so destroyed before it; the font has to be out of the
    // device context by then.
    if (m_ready) m_dc.SelectObject(m_old);
  }
  CTextMeasure(const CTextMeasure&) = delete;
  CTextMeasure& operator=(const CTextMeasure&) = delete;
  int Width(const std::string& text) {
    if (!m_ready) return 0;
    CRect box(0, 0, 0, 0);
    // DT_CALCRECT only sizes the box and draws nothing. The result is the bare text width; callers
    // add kColumnSpare.
    m_dc.DrawText(text, &box, m_flags | DT_SINGLELINE | DT_CALCRECT);
    return box.Width();
  }

 private:
  CDC m_dc;
  CFont m_font;
  CFont* m_old = nullptr;
  unsigned m_flags;
  bool m_ready = false;
};

// Leaves the borders alone, so that a heading can treat its right side differently.
void FormatCell(CDrawTableCellInfo& format, const LOGFONT& font, COLORREF color, int halign, int valign, int effect) {
  format.SetLogFont(font);
  format.SetFillColor(color);
  format.SetHAlign(halign);
  format.SetVAlign(valign);
  format.SetTextEffect(effect);
}

void SetAllBorders(CDrawTableCellInfo& format, const LOGPEN& pen) {
  // Relies on the side constants being consecutive from kLeft to kBottom.
  for (int side = CDrawTableCellInfo::kLeft; side <= CDrawTableCellInfo::kBottom; ++side) format.SetBorder(side, pen);
}

}  // namespace

CDrawPlayList::CDrawPlayList() : CDrawTable() { m_bRotatable = false; }

CDrawPlayList::CDrawPlayList(const CRect& rect, int rows, int columns) : CDrawTable(rect, rows, columns) {
  m_bRotatable = false;
}

CDrawPlayList::~CDrawPlayList() {
  // The cells share the list's background: they go first.
  FreeParts();
  m_pPlayList.reset();
}

// Only stores the list; the cells show it after the next RebuildTable.
void CDrawPlayList::SetPlayList(std::unique_ptr<CPlayListObject> list) { m_pPlayList = std::move(list); }

void CDrawPlayList::RebuildTable() {
  if (!m_pPlayList) return;
  CTableContent* content = GetContent();
  CDrawTableObjectInfo* info = GetObjectInfo();
  if (!content || !info) return;
  // No cell keeps a background of a track list that may be gone.
  for (int r = 0; r < content->GetRowCount(); ++r)
    for (int c = 0; c < content->GetColumnCount(); ++c)
      if (CTableCellContent* cell = content->GetCell(r, c)) cell->SetBackground(nullptr, false);
  const CRect rect = kv::Normalized(GetRect());
  const int tracks = m_pPlayList->GetCount();
  // Twelve tracks with both headings make 14 rows; number and length together make 3 columns.
  const int rows = tracks + ((m_nStyle & kShowTitle) ? 1 : 0) + ((m_nStyle & kShowSubtitle) ? 1 : 0);
  const int columns = 1 + ((m_nStyle & kShowNumber) ? 1 : 0) + ((m_nStyle & kShowLength) ? 1 : 0);
  if (!kv::RebuildTablePartsToCounts(*content, *info, rows, columns)) return;
  // No tracks and no headings: stop before the division by rows.
  if (rows == 0) return;
  // Whole pixels only: a frame 300 high with 14 rows gives 21 each and leaves 6 unused.
  const int rowHeight = rect.Height() / rows;
  CTableBackground* background = m_pPlayList->GetBackground();
  const LOGPEN pen = m_pPlayList->GetBorder();
  const LOGFONT font = m_pPlayList->GetFont();
  const COLORREF color = m_pPlayList->GetTextColor();
  const int halign = m_pPlayList->GetHAlign();
  const int valign = m_pPlayList->GetVAlign();
  const int effect = m_pPlayList->GetEffect();

  int numberWidth = 0;
  int lengthWidth = 0;
  {
    // The alignments serve as DrawText flags here. The block releases the measuring device context
    // and font before the table is filled.
    CTextMeasure measure(font, unsigned(halign | valign));
    if (m_nStyle & kShowNumber) {
      // Each number is measured, as digits can differ in width in a proportional font. Without
      // tracks the width stays 0, since the spare is added per text.
      for (int n = 1; n <= tracks; ++n)
        numberWidth = std::max(numberWidth, measure.Width(kv::Format("%d.", n)) + kColumnSpare);
    }
    if (m_nStyle & kShowLength) {
      for (int i = 0; i < tracks; ++i)
        lengthWidth = std::max(lengthWidth, measure.Width(m_pPlayList->GetTrack(i)->GetLength()) + kColumnSpare);
    }
  }
  int column = 0;
  if (m_nStyle & kShowNumber) SetColumnWidth(column++, numberWidth);
  const int textColumn = column;
  // The text column takes what the others leave: 400 wide with 30 and 50 gives 320. At 60 wide the
  // rest would be -20, so the minimum of 10 applies and the table comes out wider than the frame.
  SetColumnWidth(column++, std::max(kMinTextColumn, rect.Width() - numberWidth - lengthWidth));
  if (m_nStyle & kShowLength) SetColumnWidth(column, lengthWidth);

  // The headings (the title, then the subtitle) each span the whole width in a row of
  // their own and are set inside it like the track texts, made smaller with the rows of a
  // small frame: a heading drawn past its row would run over the next line.
  const auto heading = [&](int row, const std::string& text, bool rightBorder) {
    CDrawTableCellInfo* format = info->GetCellInfo(row, 0);
    CTableCellContent* cell = content->GetCell(row, 0);
    if (format && cell) {
      format->SetColSpan(columns);
      format->SetOverlap(false);
      cell->SetBackground(background, false);
      // Alignment 0 is DT_LEFT: headings stay left-aligned whatever the tracks use.
      FormatCell(*format, font, color, 0, valign, effect);
      SetAllBorders(*format, pen);
      // Has to follow SetAllBorders, which would otherwise draw this side again.
      if (!rightBorder) format->SetBorder(CDrawTableCellInfo::kRight, kNoLine);
      cell->SetText(text);
    }
    SetRowHeight(row, rowHeight);
  };
  int row = 0;
  // The row advances only for headings that are shown, so the tracks start at row 0, 1 or 2.
  if (m_nStyle & kShowTitle) heading(row++, m_pPlayList->GetTitle(), false);
  if (m_nStyle & kShowSubtitle) heading(row++, m_pPlayList->GetSubtitle(), true);
  for (int i = 0; i < tracks; ++i, ++row) {
    const CCDTrackItem* track = m_pPlayList->GetTrack(i);
    const auto put = [&](int c, const std::string& text) {
      CDrawTableCellInfo* format = info->GetCellInfo(row, c);
      CTableCellContent* cell = content->GetCell(row, c);
      if (!format || !cell) return;
      // A kept cell may have been a heading's before the style changed.
      format->SetColSpan(1);
      format->SetOverlap(false);
      cell->SetBackground(background, false);
      SetAllBorders(*format, pen);
      FormatCell(*format, font, color, halign, valign, effect);
      cell->SetText(text);
    };
    if (m_nStyle & kShowNumber) put(0, kv::Format("%d.", i + 1));
    // Stays empty for a list type other than the two below. With several artists a track reads
    // "artist - title", or just the title when its artist is empty.
    std::string text;
    if (m_pPlayList->GetType() == CPlayListObject::kOneArtist)
      text = track->GetTitle();
    else if (m_pPlayList->GetType() == CPlayListObject::kSeveralArtists)
      text = track->GetArtist().empty() ? track->GetTitle() : track->GetArtist() + " - " + track->GetTitle();
    put(textColumn, text);
    if (m_nStyle & kShowLength) put(textColumn + 1, track->GetLength());
    SetRowHeight(row, rowHeight);
  }
  // The top left corner stays and the size becomes the table's totals. Naming CDrawObj's SetRect
  // keeps any override further down from running.
  CDrawObj::SetRect(CRect(rect.left, rect.top, rect.left + info->GetTotalWidth(), rect.top + info->GetTotalHeight()));
}

void CDrawPlayList::RebuildContent(bool) { RebuildTable(); }

void CDrawPlayList::CommitTrackRect() {
  // The base class goes first, because RebuildTable reads the new frame through GetRect.
  CDrawTable::CommitTrackRect();
  RebuildTable();
}

bool CDrawPlayList::PrepareContent() {
  // A list already present counts as prepared. Otherwise the base class must succeed before a new
  // list is made, so a failure leaves none behind.
  if (m_pPlayList) return true;
  if (!CDrawTable::PrepareContent()) return false;
  m_pPlayList = std::make_unique<CPlayListObject>();
  RebuildTable();
  return true;
}

std::unique_ptr<CDrawObj> CDrawPlayList::Clone() const {
  if (!m_pPlayList) return nullptr;
  auto copy = std::make_unique<CDrawPlayList>();
  // Frame, style and list are all in place before the rebuild that depends on them. The list is
  // cloned, so each object owns its own.
  copy->SetRect(GetRect());
  copy->SetAngle(GetAngle());
  copy->m_nStyle = m_nStyle;
  if (const kv::MatItem* mat = GetMatItem()) copy->SetFrameItem(mat->CloneMat());
  copy->m_pPlayList = m_pPlayList->Clone();
  copy->RebuildTable();
  return copy;
}

void CDrawPlayList::CopyFrom(const CDrawObj* other) {
  if (!other || other == this) return;
  CDrawObj::CopyFrom(other);
  const auto* list = dynamic_cast<const CDrawPlayList*>(other);
  // From an object of another kind only the common CDrawObj part is taken over.
  if (!list) return;
  m_nStyle = list->m_nStyle;
  m_pPlayList = list->m_pPlayList ? list->m_pPlayList->Clone() : nullptr;
  RebuildTable();
}

void CDrawPlayList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    CDrawObj::Serialize(ar);
    // The byte tells the reader whether a list follows; style, byte and list must be read in this
    // same order.
    ar << m_nStyle << uint8_t(m_pPlayList ? 1 : 0);
    if (m_pPlayList) m_pPlayList->Serialize(ar);
    return;
  }
  CDrawObj::Serialize(ar);
  uint8_t present = 0;
  ar >> m_nStyle >> present;
  std::unique_ptr<CPlayListObject> list;
  if (present) {
    list = std::make_unique<CPlayListObject>();
    list->Serialize(ar);
  }
  m_pPlayList = std::move(list);
  RebuildTable();
}

XmlElement CDrawPlayList::WriteXml(const XmlDocument& doc) {
  XmlElement element = CDrawObj::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "playlist");
  // Written as signed and cast back in ReadXml, which keeps all 32 bits, even with the highest one
  // set.
  SetAttributeInt(element, "style", int32_t(m_nStyle));
  if (m_pPlayList)
    if (XmlElement list = m_pPlayList->WriteXml(doc)) AddChild(element, list, 0);
  return element;
}

void CDrawPlayList::ReadXml(const XmlElement& element) {
  CDrawObj::ReadXml(element);
  if (!element) return;
  int style = 0;
  if (GetAttributeInt(element, "style", style)) m_nStyle = uint32_t(style);
  XmlElement list = GetChildItemByName(GetChildren(element), "cdtitleobject");
  // Without the child element the present list stays and nothing is rebuilt.
  if (!list) return;
  auto read = std::make_unique<CPlayListObject>();
  read->ReadXml(list);
  m_pPlayList = std::move(read);
  RebuildTable();
}

bool CDrawPlayList::ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool,
                                       bool ignoreCase) const {
  // Searches the track list itself, not the cells made from it; the unnamed flag has no effect.
  return searchTexts && m_pPlayList && m_pPlayList->ContainsAnyKeyword(keywords, ignoreCase);
}
