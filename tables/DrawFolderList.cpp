/*
 * Turns a folder tree into table cells and draws the icons and connector lines those cells carry.
 * FillCells is the hub: loading, copying, resizing and turning end there, while the plain setters
 * store a value and leave the refill to their caller. A cell names its icon by a tag holding the
 * address of one of this list's icon objects, which DrawCell and PrintCell look up again. Icons
 * must therefore be loaded and turned before a fill, and the cells filled again once an icon
 * object is replaced. The stored forms keep the tree and the look, not the cells.
 */
#include "tables/DrawFolderList.h"

#include <algorithm>
#include <cstdlib>

#include "editor/TextInfo.h"
#include "pageobjects/Geometry.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "tables/NewObjectFont.h"
#include "tables/ObjectPage.h"
#include "tables/TableCellContent.h"
#include "tables/TablePartCounts.h"

IMPLEMENT_SERIAL(CDrawFolderList, CDrawTable, 0)

namespace {

// The gap between an icon and the name after it, in the units of the cell rectangle.
constexpr int kIconGap = 5;

// The smallest character height a name is drawn with (1.5 mm), and the row that holds it:
// a line of text takes about 115 % of its character height.
constexpr int kMinNameHeight = 15;
constexpr int kLinePercent = 115;
constexpr int kMinRowHeight = kv::kMinReadableRowHeight;
// Ties the shared row height to the two constants above, rounded up: 15 * 115 + 99 = 1824, and
// 1824 / 100 gives 18. Changing one of the three values alone stops the build.
static_assert(kMinRowHeight == (kMinNameHeight * kLinePercent + 99) / 100);

// The font of the cells: the list's own, made smaller where a line of it would reach into
// the next row.
LOGFONT RowFont(const LOGFONT& font, int rowHeight) {
  LOGFONT fitted = font;
  // The inverse of the line height rule: a row of 30 holds characters of 30 * 100 / 115 = 26, so a
  // font of -40 becomes -26 and one of -20 stays. The lower bound of 15 wins for very low rows.
  const int fits = std::max(kMinNameHeight, rowHeight * 100 / kLinePercent);
  // The sign is kept because a LOGFONT height below zero means character height and one above zero
  // means cell height.
  if (std::abs(font.lfHeight) > fits) fitted.lfHeight = font.lfHeight < 0 ? -fits : fits;
  return fitted;
}

// The result is never null: a half that fails to load is dropped and the icon object is returned
// all the same. Users therefore ask IsValid before drawing or turning it, and LoadIcons does not
// try the resource again.
std::unique_ptr<CTransPicture> LoadFolderListIcon(const char* name) {
  auto icon = std::make_unique<CTransPicture>();
  icon->m_pImage = std::make_unique<CPictureInfo>();
  icon->m_pMask = std::make_unique<CPictureInfo>();
  if (!icon->m_pImage->LoadFromResource(name)) icon->m_pImage.reset();
  if (!icon->m_pMask->LoadFromResource(std::string(name) + "_MASK")) icon->m_pMask.reset();
  return icon;
}

std::unique_ptr<CTransPicture> CopyIcon(const CTransPicture* icon) { return icon ? icon->Clone() : nullptr; }

// A missing attribute leaves the field as it was, so older or shorter elements keep the value
// already set.
void ReadFolderListInt(const XmlElement& element, const char* name, int32_t& field) {
  int value = 0;
  if (GetAttributeInt(element, name, value)) field = value;
}

}  // namespace

CDrawFolderList::CDrawFolderList() : CDrawTable() { Init(); }

CDrawFolderList::CDrawFolderList(const CRect& rect) : CDrawTable(rect) { Init(); }

CDrawFolderList::CDrawFolderList(const CRect& rect, int rows, int columns) : CDrawTable(rect, rows, columns) {
  Init();
}

void CDrawFolderList::Init() {
  m_bRotatable = false;
  // The stock font supplies the LOGFONT fields that are not set below; face, weight, width and
  // height are then overwritten. A width of 0 lets GDI choose the width that suits the height.
  if (const CFont* system = CDC::StockFont(SYSTEM_FONT)) system->GetLogFont(&m_font);
  kv::SetLogFontFaceName(m_font, "Arial");
  m_font.lfWeight = FW_NORMAL;
  m_font.lfWidth = 0;
  m_font.lfHeight = kv::NewObjectFontHeight();
  // Type 0 is a colour and type 1 a picture, as WriteXml stores them; with kNoColor the cells
  // start without a fill.
  m_cellBackground.SetType(0);
  m_cellBackground.SetColor(CTableBackground::kNoColor);
}

// Members of this class are destroyed before the base destructor runs, so leaving the release to
// that destructor would be too late for m_cellBackground.
CDrawFolderList::~CDrawFolderList() {
  // The cells refer to the cell background: they go first.
  FreeParts();
}

void CDrawFolderList::SetFont(const LOGFONT& font) {
  m_font = font;
  // Serialize hands over a LOGFONT read as raw bytes, whose face name may fill the whole array;
  // the forced terminator keeps later string reads inside it.
  m_font.lfFaceName[LF_FACESIZE - 1] = '\0';
}

int CDrawFolderList::GetEntryCount() const {
  if (!m_pRoot) return 0;
  int rows = 0;
  m_pRoot->CountEntries(rows);
  // The count includes the root, which takes no row when it is hidden: a root with four entries
  // below it gives 5 or 4, and a hidden root on its own gives 0.
  return (m_nStyle & kShowRoot) ? rows : rows - 1;
}

void CDrawFolderList::FillCells() {
  if (!m_pRoot) return;
  CTableContent* content = GetContent();
  CDrawTableObjectInfo* info = GetObjectInfo();
  if (!content || !info) return;
  const CRect rect = kv::Normalized(GetRect());
  const int entries = GetEntryCount();
  int columns = 0;
  m_pRoot->GetDepth(columns);
  // A hidden root gives up its column as well as its row, so its children start in column 0.
  if (!(m_nStyle & kShowRoot)) --columns;
  // A row keeps the height of the smallest readable name: a frame too low for all rows
  // grows rather than letting the names run into each other, but only down to the bottom
  // of its page (to its own bottom when the page is not known); the entries that find no
  // row there are left out.
  int rows = entries, rowHeight = entries > 0 ? rect.Height() / entries : 0;
  if (entries > 0 && rowHeight < kMinRowHeight) {
    rowHeight = kMinRowHeight;
    int64_t room = rect.Height();
    if (CSize page; kv::PageSizeOf(*this, page)) room = std::max<int64_t>(room, int64_t(page.cy) - rect.top);
    // Ten entries in a frame 100 high would get 10 units each, so the row height becomes 18. With
    // 250 units down to the page bottom 13 rows would fit and all ten are kept; with 150 units 8
    // are kept and 2 are counted as not shown. The lower bound keeps one row even where there is
    // no room.
    rows = int(std::clamp<int64_t>(room / kMinRowHeight, 1, entries));
  }
  m_nEntriesNotShown = std::max(0, entries - rows);
  // Content and layout get the same counts here, which the loops below rely on. The call comes
  // before the test for zero, so a tree with nothing to show also passes its zero counts on to the
  // old cells.
  if (!kv::RebuildTablePartsToCounts(*content, *info, rows, columns)) return;
  if (rows <= 0 || columns <= 0) return;
  // The reduced font goes into the cell formats while m_font keeps its size, so a later fill with
  // higher rows returns to the full size.
  const LOGFONT cellFont = RowFont(m_font, rowHeight);
  // A stored tab size outside the format page's range is used within it.
  const int tab = std::clamp(m_nTabSize, 0, kMaxTabSize);
  // Sizes go straight into the layout, which is laid out once at the end: a layout per
  // row would make a long list slow.
  int64_t used = 0;
  for (int c = 0; c + 1 < columns; ++c) {
    info->SetColumnWidth(c, tab);
    used += tab;
  }
  const int64_t last = int64_t(rect.Width()) - used;
  // With a width of 500, four columns and a tab of 48, the first three take 144 and the last gets
  // 356. With a width of 100 the rest is -44, so the last column takes the tab size too and the
  // table becomes wider than its frame.
  info->SetColumnWidth(columns - 1, last > 0 ? int(last) : tab);
  for (int c = 0; c < columns; ++c) info->SetColumnHAlign(c, 0);
  for (int r = 0; r < rows; ++r) {
    info->SetRowHeight(r, rowHeight);
    info->SetRowVAlign(r, 4);
  }
  // The cells have new sizes, so a picture background has to be fitted again, as in
  // CDrawTable::SetRowHeight.
  if (m_cellBackground.GetType() == 1) m_cellBackground.SetModified(true);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) {
      CTableCellContent* cell = content->GetCell(r, c);
      CDrawTableCellInfo* format = info->GetCellInfo(r, c);
      if (!cell || !format) continue;
      format->SetOverlap(false);
      cell->SetText({});
      // The cells refer to the list's one background object instead of owning copies, which is why
      // the cells must be released before it.
      cell->SetBackground(&m_cellBackground, false);
      format->SetLogFont(cellFont);
      format->SetFillColor(m_color);
      format->SetTextEffect(m_nEffect);
      // Clearing the tag here and the line style below keeps a cell that the tree does not write
      // again from showing the icon or lines of an earlier fill.
      cell->SetTag(0);
      format->SetLinesStyle(0);
    }
  int flags = 0;
  if (m_nStyle & kShowRoot) flags |= CFolderObject::kShown;
  if (m_nStyle & kShowLines) flags |= CFolderObject::kLines;
  const CTransPicture* folderIcon = nullptr;
  const CTransPicture* fileIcon = nullptr;
  if (m_nStyle & kShowIcons) {
    // At an angle the turned copies are used. Such a copy is null when turning failed, and the
    // entries then go without an icon.
    folderIcon = GetAngle() == 0 ? m_pFolderIcon.get() : m_pRotatedFolderIcon.get();
    fileIcon = GetAngle() == 0 ? m_pFileIcon.get() : m_pRotatedFileIcon.get();
  }
  int row = 0;
  m_pRoot->FillTableCells(content, info, row, 0, folderIcon, fileIcon, flags);
  RecalcLayout(false);
  // The frame keeps its top left corner and takes the totals of the finished layout, because the
  // minimum row height may exceed the old frame and the whole-number division drops a remainder:
  // 205 units over 10 rows give 20 each.
  CDrawObj::SetRect(CRect(rect.left, rect.top, rect.left + info->GetTotalWidth(), rect.top + info->GetTotalHeight()));
}

// The tag is compared with the addresses of the live icons and is not turned back into a pointer,
// so a tag left from a deleted icon or another list is not followed. A tag of 0 finds nothing,
// since null icons are skipped.
const CTransPicture* CDrawFolderList::IconOfTag(uintptr_t tag) const {
  for (const CTransPicture* icon :
       {m_pFolderIcon.get(), m_pFileIcon.get(), m_pRotatedFolderIcon.get(), m_pRotatedFileIcon.get()})
    if (icon && reinterpret_cast<uintptr_t>(icon) == tag) return icon;
  return nullptr;
}

void CDrawFolderList::DrawEntryIcon(CDC* dc, CRect& rect, const CTableCellContent* content, int textHeight) const {
  const CTransPicture* icon = content ? IconOfTag(content->GetTag()) : nullptr;
  if (!icon || !icon->IsValid()) return;
  // The icon is as high as the text line unless the cell is lower. In a cell 40 high with text of
  // 24 the square is 24, starts 8 below the top, and the name then begins 29 to the right. Without
  // a valid icon the rectangle stays as it is.
  const int side = std::min(rect.Height(), textHeight);
  if (side <= 0) return;
  const int top = rect.top + (rect.Height() - side) / 2;
  const CRect square(rect.left, top, rect.left + side, top + side);
  icon->DrawClipped(dc, square, square, true);
  rect.left += side + kIconGap;
}

void CDrawFolderList::DrawConnectorLines(CDC* dc, const CRect& rect, const CDrawTableCellInfo* format) const {
  // The bits are half strokes from the centre: 1 up, 2 right, 4 down. Together 3 makes an elbow, 5
  // a line straight through and 7 a branch; strokes that reach a cell's edge meet those of the
  // neighbouring cell.
  const int lines = format ? format->GetLinesStyle() : 0;
  if (lines == 0) return;
  CPen pen(PS_SOLID, 1, m_color);
  CPen* old = dc->SelectObject(&pen);
  const int midX = rect.left + rect.Width() / 2;
  const int midY = rect.top + rect.Height() / 2;
  if (lines & 1) {
    dc->MoveTo(midX, rect.top);
    dc->LineTo(midX, midY);
  }
  if (lines & 2) {
    dc->MoveTo(midX, midY);
    dc->LineTo(rect.right, midY);
  }
  if (lines & 4) {
    dc->MoveTo(midX, midY);
    dc->LineTo(midX, rect.bottom);
  }
  // The old pen goes back before the local one is destroyed, because GDI must not delete a pen
  // that is still selected.
  dc->SelectObject(old);
}

void CDrawFolderList::DrawCell(CDC* dc, bool option, CRect rect, CTableCellContent* content,
                               CDrawTableCellInfo* format, bool fillBackground) {
  if (!dc || !content || !format) return;
  // The background is painted over the whole cell before DrawEntryIcon moves the left edge, so the
  // area behind the icon is filled too.
  if (fillBackground) FillCellBackground(dc, rect, content);
  if (IconOfTag(content->GetTag())) {
    int textHeight = 0;
    CFont font;
    if (font.CreateFontIndirect(&m_font)) {
      CFont* old = dc->SelectObject(&font);
      TEXTMETRIC metrics{};
      // The height stays 0 when the font or its metrics cannot be had; DrawEntryIcon then draws
      // nothing and does not shift the name.
      if (dc->GetTextMetrics(&metrics)) textHeight = metrics.tmHeight;
      dc->SelectObject(old);
    }
    DrawEntryIcon(dc, rect, content, textHeight);
  }
  DrawConnectorLines(dc, rect, format);
  // The last argument is false because a second background fill would cover the icon and lines
  // just drawn.
  CDrawTable::DrawCell(dc, option, rect, content, format, false);
}

void CDrawFolderList::PrintCell(CDC* dc, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format,
                                const CRgn* tableClip, int overfillPercent) {
  if (!dc || !content || !format) return;
  // On paper too the tree keeps its icons and lines; the rectangle is in printer pixels,
  // the font height in tenths of a millimetre.
  const int dpi = std::max(1, dc->GetDeviceCaps(LOGPIXELSY));
  // An inch has 254 tenths of a millimetre: a font height of 40 at 600 dpi gives 40 * 600 / 254 =
  // 94 pixels.
  DrawEntryIcon(dc, rect, content, std::abs(m_font.lfHeight) * dpi / 254);
  DrawConnectorLines(dc, rect, format);
  CDrawTable::PrintCell(dc, rect, content, format, tableClip, overfillPercent);
}

void CDrawFolderList::LoadIcons() {
  // Only missing icons are loaded, so the ones read from an archive are kept; after ReadXml on a
  // new list both come from the resources.
  if (!m_pFolderIcon) m_pFolderIcon = LoadFolderListIcon("FOLDER_OBJECT_ICON");
  if (!m_pFileIcon) m_pFileIcon = LoadFolderListIcon("FILE_OBJECT_ICON");
}

// Deleting the turned icons leaves the tags in the cells pointing at nothing, so a call to this
// must be followed by FillCells, as its callers do.
void CDrawFolderList::RebuildRotatedIcons() {
  m_pRotatedFolderIcon.reset();
  m_pRotatedFileIcon.reset();
  if (GetAngle() == 0) return;
  const auto rotate = [this](const CTransPicture* icon) -> std::unique_ptr<CTransPicture> {
    if (!icon || !icon->IsValid()) return nullptr;
    auto turned = std::make_unique<CTransPicture>();
    // Turning starts from the upright icon each time, so repeated turns do not add up their
    // losses.
    if (!turned->CreateRotated(*icon, CSize(icon->GetWidth(), icon->GetHeight()), GetAngle())) return nullptr;
    return turned;
  };
  m_pRotatedFolderIcon = rotate(m_pFolderIcon.get());
  m_pRotatedFileIcon = rotate(m_pFileIcon.get());
}

bool CDrawFolderList::PrepareContent() {
  if (m_pRoot) return true;
  if (!CDrawTable::PrepareContent()) return false;
  // An empty root makes the list count as prepared and lets Clone copy it. It is made after the
  // base class has succeeded; otherwise the test at the top would stop a second attempt.
  m_pRoot = std::make_unique<CFolderObject>();
  LoadIcons();
  FillCells();
  return true;
}

// Passes over CDrawTable::SetAngle with its layout and mask work and sets the angle alone. Icons
// and cells are not touched here; Clone, for one, copies the turned icons and fills the cells
// afterwards.
bool CDrawFolderList::SetAngle(int angle) { return CDrawObj::SetAngle(angle); }

void CDrawFolderList::CommitTrackAngle() {
  // The comparison must come first, since the base class makes the tracked angle the current one.
  // The icons are then turned by the new angle, and the fill tags the cells with them.
  if (GetTrackAngle() == GetAngle()) return;
  CDrawTable::CommitTrackAngle();
  RebuildRotatedIcons();
  FillCells();
}

void CDrawFolderList::CommitTrackRect() {
  CDrawTable::CommitTrackRect();
  // The base class scales the existing cells; the fill replaces that result with even rows
  // computed from the new frame.
  FillCells();
}

std::unique_ptr<CDrawObj> CDrawFolderList::Clone() const {
  if (!m_pRoot) return nullptr;
  auto copy = std::make_unique<CDrawFolderList>();
  copy->m_nLevel = m_nLevel;
  copy->m_nStyle = m_nStyle;
  copy->m_cellBackground.SetType(m_cellBackground.GetType());
  copy->m_cellBackground.SetColor(m_cellBackground.GetColor());
  copy->m_font = m_font;
  copy->m_color = m_color;
  copy->m_nEffect = m_nEffect;
  copy->m_nTabSize = m_nTabSize;
  copy->m_pFolderIcon = CopyIcon(m_pFolderIcon.get());
  copy->m_pFileIcon = CopyIcon(m_pFileIcon.get());
  copy->m_pRotatedFolderIcon = CopyIcon(m_pRotatedFolderIcon.get());
  copy->m_pRotatedFileIcon = CopyIcon(m_pRotatedFileIcon.get());
  copy->CDrawObj::SetRect(GetRect());
  copy->SetAngle(GetAngle());
  if (const kv::MatItem* mat = GetMatItem()) copy->SetFrameItem(mat->CloneMat());
  copy->m_pRoot = m_pRoot->Clone();
  // The cells are generated rather than copied: the copy's icons and background have addresses of
  // their own, and tags taken from the source would match none of them. Look, frame, angle and
  // tree must be in place by now.
  copy->FillCells();
  return copy;
}

void CDrawFolderList::CopyFrom(const CDrawObj* other) {
  if (!other || other == this) return;
  CDrawTable::CopyFrom(other);
  // The copied cells may refer to the other object's cell background and icons: they
  // are filled again from this list's own members.
  if (CTableContent* content = GetContent())
    for (int r = 0; r < content->GetRowCount(); ++r)
      for (int c = 0; c < content->GetColumnCount(); ++c)
        if (CTableCellContent* cell = content->GetCell(r, c)) {
          cell->SetBackground(&m_cellBackground, false);
          cell->SetTag(0);
        }
  FillCells();
}

XmlElement CDrawFolderList::WriteXml(const XmlDocument& doc) {
  // Goes straight to CDrawObj, so the table's cells and layout are not written; ReadXml generates
  // them from the tree.
  XmlElement element = CDrawObj::WriteXml(doc);
  if (!element) return element;
  SetAttribute(element, "type", "folderlist");
  SetAttributeInt(element, "level", m_nLevel);
  SetAttributeInt(element, "tab_size", m_nTabSize);
  SetAttributeInt(element, "style", m_nStyle);
  SetAttributeInt(element, "effect", m_nEffect);
  // A colour with its top bit set is written as a negative number, and the cast in ReadXml brings
  // back the same bits.
  SetAttributeInt(element, "color", int32_t(m_color));
  if (XmlElement font = CreateElement(doc, XMLELEMTYPE_ELEMENT, "font")) {
    WriteLogFontXml(font, m_font);
    AddChild(element, font, 0);
  }
  if (XmlElement background = CreateElement(doc, XMLELEMTYPE_ELEMENT, "background")) {
    SetAttributeInt(background, "type", m_cellBackground.GetType());
    if (m_cellBackground.GetType() == 0)
      SetAttributeInt(background, "color", int32_t(m_cellBackground.GetColor()));
    else if (m_cellBackground.GetType() == 1)
      SetAttribute(background, "filepath", m_cellBackground.GetFilePath());
    AddChild(element, background, 0);
  }
  if (m_pRoot)
    if (XmlElement tree = m_pRoot->WriteXml(doc)) AddChild(element, tree, 0);
  return element;
}

void CDrawFolderList::ReadXml(const XmlElement& element) {
  CDrawObj::ReadXml(element);
  if (!element) return;
  ReadFolderListInt(element, "level", m_nLevel);
  ReadFolderListInt(element, "tab_size", m_nTabSize);
  ReadFolderListInt(element, "style", m_nStyle);
  ReadFolderListInt(element, "effect", m_nEffect);
  int value = 0;
  if (GetAttributeInt(element, "color", value)) m_color = COLORREF(value);
  if (const XmlCollection children = GetChildren(element)) {
    if (XmlElement font = GetChildItemByName(children, "font")) ReadLogFontXml(font, m_font);
    if (XmlElement background = GetChildItemByName(children, "background")) {
      // Colour, path and picture are cleared first so that nothing of the earlier background
      // survives when the element names another type.
      m_cellBackground.SetColor(CTableBackground::kNoColor);
      m_cellBackground.SetFilePath({});
      m_cellBackground.SetPicture(nullptr);
      if (GetAttributeInt(background, "type", value)) m_cellBackground.SetType(value);
      if (m_cellBackground.GetType() == 0) {
        if (GetAttributeInt(background, "color", value)) m_cellBackground.SetColor(COLORREF(value));
      } else if (m_cellBackground.GetType() == 1) {
        std::string path;
        GetAttribute(background, "filepath", path);
        m_cellBackground.SetFilePath(path);
        m_cellBackground.LoadPicture();
      }
    }
    if (XmlElement tree = GetChildItemByName(children, "folderobject")) {
      // A tree nested deeper than allowed is refused whole.
      auto root = std::make_unique<CFolderObject>();
      // When the tree is refused, the one held before stays, and without one the fill below does
      // nothing.
      if (root->ReadXml(tree)) m_pRoot = std::move(root);
    }
  }
  LoadIcons();
  RebuildRotatedIcons();
  FillCells();
}

void CDrawFolderList::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    CDrawObj::Serialize(ar);
    ar << m_nLevel << m_nStyle;
    m_cellBackground.SerializeValues(ar);
    // The font is stored as the raw structure, so reader and writer must agree on its size and
    // layout. The order of values here must match the reading half below.
    ar.Write(&m_font, sizeof m_font);
    ar << uint32_t(m_color) << m_nEffect << m_nTabSize;
    ar << uint8_t(m_pRoot ? 1 : 0);
    if (m_pRoot) m_pRoot->Serialize(ar);
    // The turned icons are not stored; loading makes them again from these two and the angle.
    for (const CTransPicture* icon : {m_pFolderIcon.get(), m_pFileIcon.get()}) {
      ar << uint8_t(icon ? 1 : 0);
      if (icon) const_cast<CTransPicture*>(icon)->Serialize(ar);
    }
    return;
  }
  CDrawObj::Serialize(ar);
  m_pRoot.reset();
  m_pFolderIcon.reset();
  m_pFileIcon.reset();
  ar >> m_nLevel >> m_nStyle;
  m_cellBackground.SerializeValues(ar);
  LOGFONT font{};
  if (ar.Read(&font, sizeof font) != sizeof font) throw kv::ArchiveError("folder list: font cut short");
  SetFont(font);
  uint32_t color = 0;
  uint8_t present = 0;
  ar >> color >> m_nEffect >> m_nTabSize >> present;
  m_color = COLORREF(color);
  if (present) {
    auto root = std::make_unique<CFolderObject>();
    root->Serialize(ar);
    // The tree is handed over after it has been read completely, so an exception on the way leaves
    // no half-read tree in the list.
    m_pRoot = std::move(root);
  }
  for (std::unique_ptr<CTransPicture>* icon : {&m_pFolderIcon, &m_pFileIcon}) {
    ar >> present;
    if (!present) continue;
    auto read = std::make_unique<CTransPicture>();
    read->Serialize(ar);
    *icon = std::move(read);
  }
  RebuildRotatedIcons();
  FillCells();
}

// The unnamed argument is the search in titles, which has no effect here: folder and file names
// count as texts.
bool CDrawFolderList::ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool,
                                         bool ignoreCase) const {
  return searchTexts && m_pRoot && m_pRoot->ContainsAnyKeyword(keywords, ignoreCase);
}
