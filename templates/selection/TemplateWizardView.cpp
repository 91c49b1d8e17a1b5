/*
 * Shows one page of each template of an album as a grid of clickable thumbnails inside a parent
 * window. LoadTemplates turns the album's readable families into records of project, picture and
 * rectangle, and ShowPage renders those records again for the wanted page. The parent keeps the
 * current page index, so ShowPage sets it there first, and RenderAll and OnDraw ask for it.
 * Rectangles are kept in scroll coordinates, so a click has to be compared after shifting by the
 * scroll position. m_pSelected points into a record and is valid only as long as that record.
 */
#include "templates/selection/TemplateWizardView.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "albums/UserMgr.h"
#include "document/KVCategory.h"
#include "document/User.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/Ini.h"
#include "foundation/Log.h"
#include "foundation/PictureInfo.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "templates/selection/ThumbnailView.h"

IMPLEMENT_DYNCREATE(CTemplateWizardView, CScrollView)

namespace {
constexpr unsigned IDS_OBJECT_COUNT = 524;
constexpr const char* kAlbumSetting = "wizard_pct_album_name";
// The one %d is filled with an int, the number of records, in LoadTemplates; text and argument
// have to change together.
const kv::StringEntry kWizardViewTexts[] = {{IDS_OBJECT_COUNT, "%d Objekte"}};
const kv::StringRegistrar kWizardViewRegistrar(kWizardViewTexts);
}  // namespace

CTemplateWizardView::CTemplateWizardView() = default;

CTemplateWizardView::~CTemplateWizardView() = default;

// SendMessage returns only after the parent has handled the message, so pointers in lParam need to
// live no longer than the call. Without a window or parent the answer is 0, which the page queries
// read as page 0 and page count 0.
LRESULT CTemplateWizardView::AskParent(UINT message, WPARAM wParam, LPARAM lParam) const {
  CWnd* parent = GetSafeHwnd() ? GetParent() : nullptr;
  return parent ? parent->SendMessage(message, wParam, lParam) : 0;
}

// The selection points to a project owned by a record, so it is reset before the records free
// their projects.
void CTemplateWizardView::DeleteAllRecords() {
  m_pSelected = nullptr;
  m_records.clear();
}

// Never returns less than 1, so CellRect and UpdateScrollSize can divide by it. With a 500 wide
// client, thumbnails of 100 and spacing of 10, (500 - 10) / 110 gives 4 columns.
int CTemplateWizardView::GetColumns() const {
  if (!GetSafeHwnd()) return 1;
  CRect client;
  GetClientRect(&client);
  const int cell = m_thumbSize.cx + m_spacing.cx;
  // A client narrower than one cell still shows one column.
  return std::max(1, cell > 0 ? (client.Width() - m_spacing.cx) / cell : 1);
}

// Centres the grid in the client and the picture in its cell. With a 500 wide client, 4 columns,
// thumbnails of 100 and spacing of 10, the margin is (500 - 10 - 440) / 2 = 25. Index 5 is then
// column 1, row 1, and a 100 x 50 picture gets left 25 + 10 + 110 = 145 and top 110 + 10 + 25 =
// 145.
CRect CTemplateWizardView::CellRect(int index, const CSize& size) const {
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  const CSize cell(m_thumbSize.cx + m_spacing.cx, m_thumbSize.cy + m_spacing.cy);
  const int columns = GetColumns();
  const int margin = std::max(0, (client.Width() - m_spacing.cx - columns * cell.cx) / 2);
  const int column = index % columns, row = index / columns;
  const int left = margin + m_spacing.cx + column * cell.cx + (m_thumbSize.cx - size.cx) / 2;
  const int top = row * cell.cy + m_spacing.cy + (m_thumbSize.cy - size.cy) / 2;
  return CRect(left, top, left + size.cx, top + size.cy);
}

bool CTemplateWizardView::RenderThumbnail(tTEMPLATEWIZARDVIEW_DATA& record, int page) {
  CXmlProject& project = *record.project;
  CUserMgr* users = CUserMgr::GetInstance();
  const CUser* user = users ? users->GetCurrentUser() : nullptr;
  // The project takes ownership of the user it is given, hence a clone for each project instead of
  // the shared current user.
  project.SetUser(user ? std::unique_ptr<CUser>(user->Clone()) : nullptr);
  CXmlPage* sheetOfPaper = project.GetPage(page);
  CXmlSheet* side = sheetOfPaper ? sheetOfPaper->GetSheet(0) : nullptr;
  if (!side) return false;
  const CSize sheetSize = side->GetSize();
  if (sheetSize.cx <= 0 || sheetSize.cy <= 0) return false;
  // The smaller ratio makes the whole sheet fit and keeps its proportions: a 210 x 297 sheet in
  // 100 x 100 gets the scale 100 / 297 and becomes 71 x 100.
  const double scale = std::min(double(m_thumbSize.cx) / sheetSize.cx, double(m_thumbSize.cy) / sheetSize.cy);
  const CSize size(int(std::lround(sheetSize.cx * scale)), int(std::lround(sheetSize.cy * scale)));
  project.Initialize(page, -1, nullptr);
  std::unique_ptr<CPictureInfo> picture =
      kv::templates::RenderProjectSide(project, page, 0, size, RGB(255, 255, 255), false);
  if (!picture) return false;
  // The old picture is replaced only once the new one exists; a failed rendering leaves the
  // record's picture as it was and sends no progress step.
  record.picture = std::move(picture);
  AskParent(WM_TPLWIZ_PROGRESS_STEP);
  return true;
}

void CTemplateWizardView::UpdateScrollSize() {
  if (!GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  // Rounds up, so a partly filled last row counts: 9 records in 4 columns give (9 + 3) / 4 = 3
  // rows.
  const int rows = m_records.empty() ? 0 : (int(m_records.size()) + GetColumns() - 1) / GetColumns();
  CSize total(client.Width() - 1, (m_thumbSize.cy + m_spacing.cy) * rows);
  // Content taller than the client brings a vertical scroll bar, which takes its width from the
  // client; the total is narrowed by as much so that no horizontal bar follows.
  if (total.cy > client.Height()) total.cx -= GetSystemMetrics(SM_CXVSCROLL);
  SetScrollSizes(MM_TEXT, total);
}

// The user's setting comes first. The default is read from the shipped file at each call and is
// not written back to the settings here.
std::string CTemplateWizardView::WizardAlbumName() {
  std::string albumName = kv::SettingsStore::Instance().GetProfileString("Settings", kAlbumSetting);
  // A fresh profile takes the album the program ships for the wizard.
  if (albumName.empty())
    albumName = CIni((kv::InstalledDataFolder() / "DefaultSettings.ini").string().c_str())
                    .GetString("Settings", kAlbumSetting, "");
  return albumName;
}

// Old records go first, so every early return leaves an empty view. A category without albums and
// an album without families count as loaded and report an empty selection to the parent, while a
// missing category, parent or album gives kNothingLoaded without that message.
int CTemplateWizardView::LoadTemplates(CObject* object, bool selectFirst) {
  CThumbnailView::WaitCursor wait;
  DeleteAllRecords();
  m_pCategory = dynamic_cast<CKVCategory*>(object);
  if (GetSafeHwnd()) {
    // Back to the top, so that the visible area computed below starts at the first row.
    ScrollToDevicePosition(CPoint(GetScrollPosition().x, 0));
    Invalidate();
  }
  if (!m_pCategory) return kNothingLoaded;
  const std::string albumName = WizardAlbumName();
  if (!GetSafeHwnd() || !GetParent()) return kNothingLoaded;
  if (m_pCategory->GetAlbumList().empty()) {
    AskParent(WM_TPLWIZ_SELCHANGED, 0, 0);
    return kLoaded;
  }
  auto* album = dynamic_cast<CTplAlbum*>(m_pCategory->FindAlbumByName(albumName));
  if (!album) return kNothingLoaded;
  if (album->GetFamilyCount() == 0) {
    AskParent(WM_TPLWIZ_SELCHANGED, 0, 0);
    return kLoaded;
  }
  AskParent(WM_TPLWIZ_STATUS_TEXT, 0, LPARAM(""));
  AskParent(WM_TPLWIZ_CATEGORY, m_pCategory->GetUnitCount() > 1 ? 1 : 0, LPARAM(m_pCategory));
  GetParent()->UpdateWindow();
  // The family count goes into the high word as the maximum, with position 0 in the low word: 12
  // families give 12 << 16. The low word of lParam is the step of 1.
  AskParent(WM_TPLWIZ_PROGRESS_SETUP, WPARAM(album->GetFamilyCount()) << 16, LPARAM(5 << 16 | 1));
  WriteLog("Print wizard : start load templates\n");
  WriteLog2("\tcategory = %s\n", m_pCategory->GetName().c_str());
  const auto start = std::chrono::steady_clock::now();

  CRect visible;
  GetClientRect(&visible);
  visible.OffsetRect(GetScrollPosition());
  for (const auto& family : album->GetFamilies()) {
    // A family that cannot be read, loaded or rendered is skipped. The cell index below is the
    // number of records kept so far, so a skipped family leaves no gap in the grid.
    if (!family->Read(false)) continue;
    auto record = std::make_unique<tTEMPLATEWIZARDVIEW_DATA>();
    record->project = family->LoadMasterProject();
    if (!record->project || !RenderThumbnail(*record, 0)) continue;
    // CellRect needs a positive size, and the picture's height may carry a sign.
    const CSize size(record->picture->GetWidth(), std::abs(record->picture->GetHeight()));
    record->rect = CellRect(int(m_records.size()), size);
    CRect meet;
    if (meet.IntersectRect(record->rect, visible)) {
      CRect shown = record->rect;
      shown.OffsetRect(-GetScrollPosition().x, -GetScrollPosition().y);
      InvalidateRect(&shown, FALSE);
      UpdateWindow();
    }
    m_records.push_back(std::move(record));
  }
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  WriteLog2("\ttotal time = %d ms\n\n", int(elapsed));
  WriteLog("Print wizard : end load templates\n");
  AskParent(WM_TPLWIZ_PROGRESS_SETUP, 0, 1);
  UpdateScrollSize();
  const std::string status = kv::Format(kv::LoadString(IDS_OBJECT_COUNT).c_str(), int(m_records.size()));
  AskParent(WM_TPLWIZ_STATUS_TEXT, 0, LPARAM(status.c_str()));
  m_pSelected = nullptr;
  // The selection is set and reported before ShowPage, whose repaint then already draws the red
  // frame.
  if (selectFirst && !m_records.empty()) {
    m_pSelected = m_records.front()->project.get();
    AskParent(WM_TPLWIZ_SELCHANGED, 0, LPARAM(m_pSelected));
  }
  ShowPage(0);
  return kLoaded;
}

// The order matters: RenderAll does not get the page as an argument but asks the parent, so the
// parent has to know the new index first. PAGE_SHOWN goes out last, when the thumbnails are
// rendered.
void CTemplateWizardView::ShowPage(int page) {
  AskParent(WM_TPLWIZ_SET_PAGE, WPARAM(page), 0);
  RenderAll();
  if (GetSafeHwnd()) Invalidate();
  AskParent(WM_TPLWIZ_PAGE_SHOWN, 2, LPARAM(page));
}

void CTemplateWizardView::ShowFirstPage() { ShowPage(0); }

// Stops at the first page: 2 leads to 1, while 1 and 0 both lead to 0.
void CTemplateWizardView::ShowPreviousPage() {
  const int current = int(AskParent(WM_TPLWIZ_GET_PAGE));
  ShowPage(current >= 2 ? current - 1 : 0);
}

// Stops at the last page: of 5 pages, index 3 leads to 4 and 4 stays 4. A page count of 0 gives
// page 0 instead of -1.
void CTemplateWizardView::ShowNextPage() {
  const int current = int(AskParent(WM_TPLWIZ_GET_PAGE));
  const int count = int(AskParent(WM_TPLWIZ_GET_PAGE_COUNT));
  ShowPage(current + 1 >= count - 1 ? std::max(0, count - 1) : current + 1);
}

void CTemplateWizardView::ShowLastPage() { ShowPage(std::max(0, int(AskParent(WM_TPLWIZ_GET_PAGE_COUNT)) - 1)); }

void CTemplateWizardView::RenderAll() {
  CThumbnailView::WaitCursor wait;
  const int page = int(AskParent(WM_TPLWIZ_GET_PAGE));
  int shown = 0;
  for (const auto& record : m_records) {
    if (!RenderThumbnail(*record, page)) continue;
    record->rect = CellRect(shown++, CSize(record->picture->GetWidth(), std::abs(record->picture->GetHeight())));
  }
  UpdateScrollSize();
}

// Compares path names, not pointers, so the caller may pass its own instance of the project. The
// first match becomes the selection, and the parent is not notified.
bool CTemplateWizardView::SelectByPath(const CXmlProject* project) {
  if (!project) return false;
  for (const auto& record : m_records)
    if (record->project->GetPathName() == project->GetPathName()) {
      m_pSelected = record->project.get();
      if (GetSafeHwnd()) Invalidate();
      return true;
    }
  return false;
}

// The rectangles depend on the spacing and are computed in RenderAll, which also renders the
// pictures again.
void CTemplateWizardView::SetSpacing(const CSize& spacing) {
  m_spacing = spacing;
  RenderAll();
}

// OnEraseBkgnd leaves the background alone, so the whole visible area has to be filled here before
// the pictures are drawn.
void CTemplateWizardView::OnDraw(CDC* dc) {
  CRect visible;
  GetClientRect(&visible);
  visible.OffsetRect(GetScrollPosition());
  CBrush window(GetSysColor(COLOR_WINDOW));
  dc->FillRect(&visible, &window);
  const int page = int(AskParent(WM_TPLWIZ_GET_PAGE));
  CPen selectedPen(PS_INSIDEFRAME, 3, RGB(255, 0, 0));
  CPen plainPen(PS_INSIDEFRAME, 1, RGB(0, 0, 0));
  for (const auto& record : m_records) {
    CRect meet;
    if (!record->project || !record->picture || !meet.IntersectRect(record->rect, visible)) continue;
    record->picture->Draw(dc, record->rect, SRCCOPY, false);
    if (CXmlPage* sheetOfPaper = record->project->GetPage(page))
      if (CXmlSheet* side = sheetOfPaper->GetSheet(0)) side->DrawUserDataObjects(dc, record->rect);
    CPen* oldPen = dc->SelectObject(record->project.get() == m_pSelected ? &selectedPen : &plainPen);
    // Rectangle fills its inside with the current brush; the null brush keeps the picture visible
    // under the frame.
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    dc->Rectangle(&record->rect);
    // Pen and brush are put back before the local pens are destroyed, as a GDI object must not be
    // deleted while a device context has it selected.
    dc->SelectObject(oldPen);
    if (auto* brush = dynamic_cast<CBrush*>(oldBrush)) dc->SelectObject(brush);
  }
}

int CTemplateWizardView::OnCreate(LPCREATESTRUCT cs) {
  if (CScrollView::OnCreate(cs) == -1) return -1;
  SetScrollSizes(MM_TEXT, CSize(1, 1));
  return 0;
}

void CTemplateWizardView::OnDestroy() {
  // The records are freed while the window still exists, before the base class handles its end.
  DeleteAllRecords();
  CScrollView::OnDestroy();
}

// The view has to be created with new, and nothing may use it after its window is gone.
void CTemplateWizardView::PostNcDestroy() { delete this; }

// Claims the background as erased, which avoids a flash of empty background before OnDraw fills
// it.
BOOL CTemplateWizardView::OnEraseBkgnd(CDC*) { return TRUE; }

// The click comes in client coordinates, so each rectangle is shifted back by the scroll position.
// A click on the selected thumbnail sends nothing; otherwise m_pSelected is set before the
// message, so a parent that calls GetSelectedProject in its handler gets the new project.
void CTemplateWizardView::OnLButtonDown(UINT flags, CPoint point) {
  const CPoint scroll = GetScrollPosition();
  for (const auto& record : m_records) {
    CRect shown = record->rect;
    shown.OffsetRect(-scroll.x, -scroll.y);
    if (!shown.PtInRect(point)) continue;
    if (record->project.get() != m_pSelected) {
      m_pSelected = record->project.get();
      CThumbnailView::WaitCursor wait;
      AskParent(WM_TPLWIZ_SELCHANGED, 0, LPARAM(m_pSelected));
      Invalidate();
    }
    break;
  }
  CScrollView::OnLButtonDown(flags, point);
}
