// The wizard's photo page: folders, the photos of one folder, and the placeholders of the
// working project that take them.
#include <algorithm>
#include <filesystem>

#include "albums/ImageItems.h"
#include "calendar/PrintCalWizard.h"
#include "document/KVCategory.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "foundation/Log.h"
#include "output/QuickPreview.h"
#include "pageobjects/DrawPicture.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/Shell.h"

// Lets the user pick a folder and put its pictures into the placeholders of the project the wizard
// sheet holds. The path field, the folder combo and the folder list all lead to SetFolder, which
// feeds the photo list; a drop on the preview and "Use All" both lead to PlacePhoto, then to
// AfterPlacing. m_freePlaceholders holds bare pointers into the pages of m_pProject, so it is
// valid no longer than that project: OnSetActive gathers it anew when the sheet brings another
// project, and ResetPhotos empties it. The used photos are tallied in two parallel vectors,
// m_usedPaths and m_useCounts.
IMPLEMENT_DYNAMIC(CPrintCalWPage2, CPrintCalWPage)

namespace {
constexpr unsigned IDS_PCW_PAGE_BY_PAGE = 6094;
constexpr unsigned IDS_PCW_ALL_PAGES_TAB = 6095;
constexpr unsigned IDS_PCW_NO_FOLDER = 6106;
const kv::StringEntry kPhotoPageTexts[] = {{IDS_PCW_PAGE_BY_PAGE, "Page By Page"},
                                           {IDS_PCW_ALL_PAGES_TAB, "All Pages"},
                                           {IDS_PCW_NO_FOLDER, "Den Ordner \"%s\" gibt es nicht."}};
const kv::StringRegistrar kPhotoPageRegistrar(kPhotoPageTexts);
constexpr const char* kFolderSetting = "pwc_last_folder";

// The two group boxes without WS_VISIBLE are there for their rectangles: the toolbar takes rows 24
// to 39 and the preview 41 to 240, both inside the tab control, which spans 7 to 244. Moving the
// tab control means moving them too.
const DialogTemplate kPage2Template{
    DS_SETFONT | WS_CHILD | WS_CAPTION,
    0,
    0,
    0,
    420,
    250,
    "Fotos",
    "MS Sans Serif",
    8,
    {{IDC_PCW_FOLDER_PATH, "EDIT", "", 7, 7, 190, 12, WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
     {IDC_PCW_FOLDER_COMBO, "ComboBoxEx32", "", 7, 22, 190, 150, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST},
     {IDC_PCW_FOLDER_LIST, "SysListView32", "", 7, 38, 190, 56,
      WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_LIST | LVS_SINGLESEL},
     {IDC_PCW_PHOTOS, "SysListView32", "", 7, 98, 190, 80, WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_ICON},
     {IDC_PCW_USE_ALL, "BUTTON", "Use All", 7, 182, 60, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
     {0xFFFF, "STATIC", "Used Photos", 75, 185, 120, 9, WS_VISIBLE | SS_LEFT},
     {IDC_PCW_USED_PHOTOS, "SysListView32", "", 7, 198, 190, 46, WS_VISIBLE | WS_BORDER | LVS_ICON},
     {IDC_PCW_TABS, "SysTabControl32", "", 204, 7, 209, 237, WS_VISIBLE | WS_TABSTOP},
     {IDC_PCW_TOOLBAR_PLACE, "BUTTON", "", 208, 24, 201, 15, BS_GROUPBOX},
     {IDC_PCW_PREVIEW_PLACE, "BUTTON", "", 208, 41, 201, 199, BS_GROUPBOX}}};
const kv::DialogTemplateRegistration kPage2Registration(IDD_PRINTCAL_PAGE2, kPage2Template);

// The start folder: the one last used, else the user's pictures, else home.
std::string StartFolder() {
  std::string folder = kv::SettingsStore::Instance().GetProfileString("Settings", kFolderSetting, "");
  std::error_code error;
  // With an error code is_directory gives false for a folder that is gone or out of reach, so the
  // next choice is tried instead of an exception ending the dialog's start.
  if (!folder.empty() && std::filesystem::is_directory(folder, error)) return folder;
  folder = kv::UserFolder(kv::UserFolderKind::kPictures);
  if (!folder.empty() && std::filesystem::is_directory(folder, error)) return folder;
  const char* home = std::getenv("HOME");
  return home ? home : std::filesystem::current_path(error).string();
}
}  // namespace

CPrintCalWPage2::CPrintCalWPage2() : CPrintCalWPage(IDD_PRINTCAL_PAGE2) {}

CPrintCalWPage2::~CPrintCalWPage2() = default;

BOOL CPrintCalWPage2::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_path.SubclassDlgItem(IDC_PCW_FOLDER_PATH, this);
  m_folderCombo.SubclassDlgItem(IDC_PCW_FOLDER_COMBO, this);
  m_folderList.SubclassDlgItem(IDC_PCW_FOLDER_LIST, this);
  m_photos.SubclassDlgItem(IDC_PCW_PHOTOS, this);
  m_usedPhotos.SubclassDlgItem(IDC_PCW_USED_PHOTOS, this);
  m_tabs.SubclassDlgItem(IDC_PCW_TABS, this);
  // The extensions are set before ShowFolder below hands the photo list its first folder.
  for (const char* extension : {".bmp", ".gif", ".jpg", ".png"}) {
    m_photos.AddExtension(extension);
    m_usedPhotos.AddExtension(extension);
  }
  // Needs m_photos subclassed first: ShowFolder gives up while that list has no window.
  ShowFolder(StartFolder());
  // SelectMode hands a preview mode straight to SetCurSel, and OnNotify takes tab 1 for kAllPages.
  // The order of the tabs and the numbers of the modes therefore have to agree.
  m_tabs.InsertItem(0, kv::LoadString(IDS_PCW_PAGE_BY_PAGE));
  m_tabs.InsertItem(1, kv::LoadString(IDS_PCW_ALL_PAGES_TAB));
  // The tab control lies below the toolbar and the preview.
  m_tabs.SetWindowPos(&wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (CWnd* strip = GetDlgItem(IDC_PCW_TOOLBAR_PLACE)) {
    strip->ShowWindow(SW_HIDE);
    // Without its toolbar the page cannot work, so the whole wizard closes as if cancelled.
    if (!m_toolBar.CreateBar(this, ControlRect(IDC_PCW_TOOLBAR_PLACE), true)) {
      if (GetSheet()) GetSheet()->EndDialog(IDCANCEL);
      return TRUE;
    }
  }
  if (CWnd* place = GetDlgItem(IDC_PCW_PREVIEW_PLACE)) place->ShowWindow(SW_HIDE);
  UpdateUseAllButton();
  return TRUE;
}

// Brings the combo and the list to the folder, then the photos through SetFolder. It serves the
// start folder and a typed path; a choice made in the combo or the list goes through OnNotify
// instead.
bool CPrintCalWPage2::ShowFolder(const std::string& folder) {
  if (!m_photos.m_hWnd) return false;
  if (m_folderCombo.m_hWnd) m_folderCombo.SelectPath(folder);
  if (m_folderList.m_hWnd) {
    const std::vector<kv::shell::FolderItem> chain = kv::shell::PathFromDesktop(folder);
    // The last link of the chain is the folder itself. An empty chain leaves the folder list where
    // it stands, while the photos still change.
    if (!chain.empty()) m_folderList.OpenFolder(chain.back());
  }
  SetFolder(folder);
  return true;
}

void CPrintCalWPage2::OpenTypedFolder() {
  const std::string typed = kv::Trim(m_path.GetWindowText());
  std::error_code error;
  // A relative path starts in the folder shown, which is the current directory.
  std::filesystem::path folder = typed.empty() ? std::filesystem::path() : std::filesystem::absolute(typed, error);
  // With /home/p shown, "a/../jan/" becomes /home/p/a/../jan/ and then /home/p/jan/. Its file name
  // is empty because of the trailing slash, so parent_path turns it into /home/p/jan. The root "/"
  // has no file name either and is spared by the second test. An empty field stays an empty path
  // and ends in the warning.
  folder = folder.lexically_normal();
  if (!folder.has_filename() && folder != folder.root_path()) folder = folder.parent_path();
  if (!folder.empty() && std::filesystem::is_directory(folder, error)) {
    ShowFolder(folder.string());
    return;
  }
  kv::ShowMessage(kv::Format(kv::LoadString(IDS_PCW_NO_FOLDER).c_str(), typed.c_str()), kv::MB_OK | kv::MB_ICONWARNING);
  m_path.SetFocus();
  m_path.SetSel(0, -1);
}

BOOL CPrintCalWPage2::PreTranslateMessage(MSG* msg) {
  // Return in the folder field opens the folder typed there; the wizard stays on this step.
  if (m_path.m_hWnd && msg->hwnd == m_path.m_hWnd && msg->wParam == VK_RETURN &&
      (msg->message == WM_KEYDOWN || msg->message == WM_CHAR)) {
    // One press of Return arrives as WM_KEYDOWN and again as WM_CHAR, both with 13 in wParam. The
    // first opens the folder, the second is swallowed, so the folder opens once and the dialog
    // never sees the key.
    if (msg->message == WM_KEYDOWN) OpenTypedFolder();
    return TRUE;
  }
  return CPropertyPage::PreTranslateMessage(msg);
}

// Where each change of folder ends. Making the folder the current directory is what lets
// OpenTypedFolder resolve relative paths against it; a failure there is ignored. OnDestroy saves
// m_strFolder for the next start.
void CPrintCalWPage2::SetFolder(const std::string& folder) {
  m_strFolder = folder;
  m_photos.SetFolder(folder.c_str());
  std::error_code error;
  std::filesystem::current_path(folder, error);
  if (m_path.m_hWnd) m_path.SetWindowText(folder);
}

BOOL CPrintCalWPage2::OnSetActive() {
  CPrintCalWSheet* sheet = Sheet();
  if (!sheet) return FALSE;
  // Posted, not sent: the sheet gets to it from the message queue and not in the middle of this
  // activation.
  sheet->PostMessage(PSM_SETWIZBUTTONS, 0, PSWIZB_BACK | PSWIZB_NEXT);
  if (CWnd* cancel = sheet->GetDlgItem(IDCANCEL)) cancel->ShowWindow(SW_SHOW);
  CRect previewRect = ControlRect(IDC_PCW_PREVIEW_PLACE);
  const CRect strip = ControlRect(IDC_PCW_TOOLBAR_PLACE);
  CXmlProject* project = sheet->GetProject();
  CQuickPreview* preview = GetPreview();
  CComboBox& combo = m_toolBar.GetPageCombo();
  // For a project with a single page or without a category: there is nothing to step through, so
  // the preview takes the whole area of the tab control.
  const auto hideNavigation = [&] {
    previewRect = ControlRect(IDC_PCW_TABS);
    m_tabs.ShowWindow(SW_HIDE);
    m_toolBar.ShowWindow(SW_HIDE);
  };
  // The user comes back with the same project: the free placeholders and the chosen view stay, and
  // just the rectangle is worked out again from what is visible. Tabs without a toolbar mean the
  // strip belongs to the preview; no tabs mean it fills the tab area.
  if (project && project == m_pProject) {
    if (combo.m_hWnd) m_toolBar.SelectPageData(uintptr_t(project->GetCurrentPageIndex()));
    if (m_tabs.IsWindowVisible()) {
      if (!m_toolBar.IsWindowVisible()) previewRect.UnionRect(previewRect, strip);
    } else {
      previewRect = ControlRect(IDC_PCW_TABS);
    }
  } else {
    // The pointers belong to the former project and go before the new ones are gathered. They are
    // kept in page order, and FillFreePlaceholders takes them from the front, so photos fill the
    // pages from first to last.
    m_freePlaceholders.clear();
    if (project) {
      std::vector<CDrawObj*> placeholders;
      for (const auto& page : project->GetPageList())
        if (page) page->CollectPlaceholderPictures(placeholders);
      for (CDrawObj* object : placeholders)
        if (auto* picture = dynamic_cast<CDrawPicture*>(object)) m_freePlaceholders.push_back(picture);
    }
    m_pProject = project;
    if (combo.m_hWnd) combo.ResetContent();
    CKVCategory* category = project ? dynamic_cast<CKVCategory*>(project->GetCategory()) : nullptr;
    if (category) {
      for (int i = 0; i < category->GetUnitCount(); ++i) {
        // The position AddString returns need not be i, so the unit number goes along as item
        // data. SelectPageData is given page indexes, which means unit i has to stand for page i.
        const int index = combo.AddString(category->GetUnit(i)->GetName());
        if (index >= 0) combo.SetItemData(index, uintptr_t(i));
      }
      m_toolBar.SelectPageData(uintptr_t(project->GetCurrentPageIndex()));
      if (preview && preview->GetMode() == CQuickPreview::kSinglePage) {
        if (project->GetPageCount() < 2) {
          hideNavigation();
        } else {
          m_toolBar.ShowWindow(SW_SHOW);
          m_tabs.ShowWindow(SW_SHOW);
        }
      } else if (preview) {
        // The view of all pages keeps the tabs as the way back to single pages, but has no use for
        // the page toolbar, so its strip goes to the preview.
        m_tabs.ShowWindow(SW_SHOW);
        m_toolBar.ShowWindow(SW_HIDE);
        previewRect.UnionRect(previewRect, strip);
      }
    } else {
      hideNavigation();
    }
    UpdateUseAllButton();
  }
  sheet->PlacePreview(this, previewRect);
  if (preview && project) {
    if (CXmlPage* page = project->GetCurrentPage(); page && preview->GetMode() == CQuickPreview::kSinglePage)
      preview->ShowSheet(page->GetSheet(0));
  }
  return CPropertyPage::OnSetActive();
}

// With m_pProject null the next OnSetActive gathers the placeholders anew, even if the sheet
// brings the same project again. RemoveUsedPhoto lowers a tally by one, so a photo used three
// times takes three rounds of the loop.
void CPrintCalWPage2::ResetPhotos() {
  m_pProject = nullptr;
  m_freePlaceholders.clear();
  while (!m_usedPaths.empty()) RemoveUsedPhoto(m_usedPaths.back());
}

// Entry i of m_useCounts belongs to entry i of m_usedPaths. A file placed twice has one picture in
// the used list and a count of 2, and leaves the list after the second RemoveUsedPhoto.
void CPrintCalWPage2::AddUsedPhoto(const std::string& path) {
  // Linux file names differ by case: the tally compares them exactly.
  const auto found = std::find(m_usedPaths.begin(), m_usedPaths.end(), path);
  if (found != m_usedPaths.end()) {
    ++m_useCounts[size_t(found - m_usedPaths.begin())];
    return;
  }
  if (m_usedPhotos.m_hWnd) m_usedPhotos.AddFile(path.c_str(), TRUE);
  m_usedPaths.push_back(path);
  m_useCounts.push_back(1);
}

void CPrintCalWPage2::RemoveUsedPhoto(const std::string& path) {
  const auto found = std::find(m_usedPaths.begin(), m_usedPaths.end(), path);
  if (found == m_usedPaths.end()) return;
  const size_t index = size_t(found - m_usedPaths.begin());
  if (--m_useCounts[index] > 0) return;
  if (m_usedPhotos.m_hWnd) m_usedPhotos.RemoveFile(path.c_str());
  // The argument may refer to an element of m_usedPaths, as in ResetPhotos, so path must not be
  // read after this erase. The index was taken before, since the erase also ends the iterator.
  m_usedPaths.erase(found);
  m_useCounts.erase(m_useCounts.begin() + std::ptrdiff_t(index));
}

void CPrintCalWPage2::UpdateUseAllButton() {
  if (CWnd* button = m_hWnd ? GetDlgItem(IDC_PCW_USE_ALL) : nullptr) button->EnableWindow(!m_freePlaceholders.empty());
}

// Callers take the picture out of m_freePlaceholders beforehand, and OnDrop also takes back the
// count of the photo being replaced; neither happens here. The old item is held until the picture
// has been rebuilt from the new one.
void CPrintCalWPage2::PlacePhoto(CDrawPicture& picture, const std::string& path) {
  auto item = std::make_unique<CPictureKVObj>(path);
  item->SetPersistent(false);
  // A file that cannot be read still becomes the placeholder's item; it shows nothing.
  if (!item->LoadPicture(false)) WriteLog("Print wizard: %s cannot be read\n", path.c_str());
  std::unique_ptr<kv::PhotoItem> old = picture.DetachItem();
  picture.SetItem(std::move(item), true);
  picture.ReloadImage(false);
  picture.RebuildImage(false);
  picture.UpdateMask();
  if (!picture.HasDisplayedImage()) WriteLog("Print wizard: %s shows nothing\n", path.c_str());
  picture.SetBlendingDirty(true);
  picture.SetShadowDirty(true);
  old.reset();
  AddUsedPhoto(path);
}

// Pairs paths and free placeholders from the front until one side runs out: five paths for three
// places put in the first three and return 3.
int CPrintCalWPage2::FillFreePlaceholders(const std::vector<std::string>& paths) {
  int placed = 0;
  for (const std::string& path : paths) {
    if (m_freePlaceholders.empty()) break;
    CDrawPicture* picture = m_freePlaceholders.front();
    m_freePlaceholders.erase(m_freePlaceholders.begin());
    PlacePhoto(*picture, path);
    ++placed;
  }
  return placed;
}

// Callers come here only after placing at least one photo, so a drop that took nothing does not
// mark the page as changed.
void CPrintCalWPage2::AfterPlacing() {
  WriteLog("Print wizard: %d photos used, %d placeholders free\n", int(m_usedPaths.size()),
           int(m_freePlaceholders.size()));
  if (CQuickPreview* preview = GetPreview()) preview->RecalcLayout();
  if (CPrintCalWSheet* sheet = Sheet()) sheet->SetChanged(this, true);
  UpdateUseAllButton();
}

// The point is in screen coordinates, as is the rectangle it is tested against. A single photo
// needs a placeholder under the pointer, which may already be filled; several photos go to free
// placeholders wherever they are dropped, so being over the preview is enough while one is free.
LRESULT CPrintCalWPage2::OnDragOver(CPoint point, const std::vector<std::string>& paths) {
  CQuickPreview* preview = GetPreview();
  if (!preview || !preview->m_hWnd || paths.empty()) return 0;
  CRect rect;
  preview->GetWindowRect(&rect);
  if (!rect.PtInRect(point)) return 0;
  if (paths.size() == 1) return preview->GetPlaceholderAt(point.x, point.y) ? 1 : 0;
  return m_freePlaceholders.empty() ? 0 : 1;
}

LRESULT CPrintCalWPage2::OnDrop(CPoint point, const std::vector<std::string>& paths) {
  CQuickPreview* preview = GetPreview();
  if (!preview || !preview->m_hWnd || paths.empty()) return 0;
  int placed = 0;
  if (paths.size() == 1) {
    auto* picture = dynamic_cast<CDrawPicture*>(preview->GetPlaceholderAt(point.x, point.y));
    if (!picture) return 0;
    // Does nothing when the placeholder was filled before. Left in the list, it would be filled a
    // second time by "Use All".
    std::erase(m_freePlaceholders, picture);
    // The old path has to be read before PlacePhoto replaces the item. Dropping a file on the
    // place it already fills takes its count from 1 to 0 and back to 1.
    if (const kv::PhotoItem* old = picture->GetItem()) {
      if (const auto* image = dynamic_cast<const CPictureKVObj*>(old)) RemoveUsedPhoto(image->GetFilePath());
    }
    PlacePhoto(*picture, paths.front());
    placed = 1;
  } else {
    placed = FillFreePlaceholders(paths);
  }
  if (placed > 0) AfterPlacing();
  return 0;
}

void CPrintCalWPage2::OnUseAll() {
  CQuickPreview* preview = GetPreview();
  if (!preview || !preview->m_hWnd) return;
  std::vector<std::string> paths;
  m_photos.GetAllFiles(paths);
  if (FillFreePlaceholders(paths) > 0) AfterPlacing();
}

// The toolbar shows for single pages of a project with two pages or more, the same limit
// OnSetActive uses. Otherwise the preview grows over the strip, in template rows from 41-240 to
// 24-240.
void CPrintCalWPage2::PlacePreviewForMode(int mode) {
  CQuickPreview* preview = GetPreview();
  if (!preview || !preview->m_hWnd) return;
  CRect rect = ControlRect(IDC_PCW_PREVIEW_PLACE);
  const CRect strip = ControlRect(IDC_PCW_TOOLBAR_PLACE);
  const bool toolbar = mode == CQuickPreview::kSinglePage && m_pProject && m_pProject->GetPageCount() >= 2;
  m_toolBar.ShowWindow(toolbar ? SW_SHOW : SW_HIDE);
  if (!toolbar) rect.UnionRect(rect, strip);
  MovePreview(rect, false);
}

// Reached from a click on a tab and from OnShowSheet. In the first case the tab is already right
// and the last line does nothing; in the second it brings the tab along.
void CPrintCalWPage2::SelectMode(int mode) {
  CQuickPreview* preview = GetPreview();
  if (preview && preview->GetMode() != mode) {
    PlacePreviewForMode(mode);
    preview->SetMode(mode);
    if (mode == CQuickPreview::kSinglePage) preview->ShowPage(preview->GetCurrentPage());
  }
  if (m_tabs.m_hWnd && m_tabs.GetCurSel() != mode) m_tabs.SetCurSel(mode);
}

// With how 1 the page is still to be made current in the project; with how 2 that is done and the
// toolbar's combo follows. The preview is redrawn from the project's current page in either case,
// so the project has to be set first.
LRESULT CPrintCalWPage2::OnNavigate(WPARAM how, LPARAM page) {
  if (how == 1 && m_pProject) m_pProject->SetCurrentPage(int(page));
  if (how == 2) m_toolBar.SelectPageData(uintptr_t(page));
  CQuickPreview* preview = GetPreview();
  if (preview && m_pProject && m_pProject->GetCurrentPage()) preview->ShowSheet(m_pProject->GetCurrentPage()->GetSheet(0));
  return 0;
}

// Returns 1 without a project, 2 when there is no preview to show the page in, and 0 when it is
// shown.
LRESULT CPrintCalWPage2::OnShowSheet(int page) {
  if (!m_pProject) return 1;
  m_pProject->SetCurrentPage(page);
  OnNavigate(2, page);
  if (!GetPreview()) return 2;
  SelectMode(CQuickPreview::kSinglePage);
  return 0;
}

BOOL CPrintCalWPage2::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header) return CPropertyPage::OnNotify(wParam, lParam, result);
  if (header->idFrom == IDC_PCW_TABS && header->code == TCN_SELCHANGE) {
    const int tab = m_tabs.GetCurSel();
    *result = tab < 0 ? 1 : 0;
    if (tab >= 0) SelectMode(tab == 1 ? CQuickPreview::kAllPages : CQuickPreview::kSinglePage);
    return TRUE;
  }
  if ((header->idFrom == IDC_PCW_FOLDER_LIST && header->code == FLN_OPENFOLDER) ||
      (header->idFrom == IDC_PCW_FOLDER_COMBO && header->code == FCBN_SELECTFOLDER)) {
    const auto* notify = reinterpret_cast<const structFolderNotify*>(lParam);
    const kv::shell::FolderItem* item = notify->item;
    BOOL done = FALSE;
    if (item) {
      // The control that did not send the message follows the one that did. If it cannot, done
      // stays FALSE and the photos keep their folder.
      done = header->idFrom == IDC_PCW_FOLDER_LIST ? m_folderCombo.SelectPath(item->path)
                                                   : m_folderList.OpenFolder(*item);
    }
    *result = done;
    // Only folders of the file system hold photos.
    if (done && item && !item->IsVirtual()) SetFolder(item->path);
    return TRUE;
  }
  return CPropertyPage::OnNotify(wParam, lParam, result);
}

BOOL CPrintCalWPage2::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  if (id == IDC_PCW_USE_ALL && HIWORD(wParam) == BN_CLICKED) {
    OnUseAll();
    return TRUE;
  }
  if (m_pProject && (id == ID_TPLNAV_FIRST || id == ID_TPLNAV_PREVIOUS || id == ID_TPLNAV_NEXT || id == ID_TPLNAV_LAST)) {
    const int last = m_pProject->GetPageCount() - 1;
    const int current = m_pProject->GetCurrentPageIndex();
    // Page 0 is already the answer for "first". The others are clamped: with 12 pages last is 11,
    // so "next" on 11 stays there, as "previous" does on 0.
    int page = 0;
    if (id == ID_TPLNAV_PREVIOUS) page = std::max(current - 1, 0);
    if (id == ID_TPLNAV_NEXT) page = std::min(current + 1, last);
    if (id == ID_TPLNAV_LAST) page = last;
    m_pProject->SetCurrentPage(page);
    OnNavigate(2, page);
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

LRESULT CPrintCalWPage2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PREVIEW_CANDROP:
    case WM_PREVIEW_DROP: {
      std::vector<std::string> paths;
      m_photos.GetSelectedFiles(paths);
      // The halves of wParam are signed: on a screen left of the main one 0xFFF6 means -10, and
      // without the cast to short it would be read as 65526.
      const CPoint point(short(LOWORD(wParam)), short(HIWORD(wParam)));
      return message == WM_PREVIEW_CANDROP ? OnDragOver(point, paths) : OnDrop(point, paths);
    }
    case WM_TPLNAV_NAVIGATE: return OnNavigate(wParam, lParam);
    case WM_QUICKPREVIEW_SHOWPAGE: return OnShowSheet(int(wParam));
    default: break;
  }
  return CPropertyPage::WindowProc(message, wParam, lParam);
}

void CPrintCalWPage2::OnDestroy() {
  kv::SettingsStore::Instance().WriteProfileString("Settings", kFolderSetting, m_strFolder);
  CPropertyPage::OnDestroy();
}
