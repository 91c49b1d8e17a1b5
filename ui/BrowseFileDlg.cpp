/*
 * Runs a modal picture browser with a folder tree, a filtered file list, a preview and a file name
 * field. Selecting a folder writes its path to m_FileBuffer, fills the list, starts a thumbnail
 * run in the background and watches the folder. Background results return to the UI thread with a
 * number and are dropped when it is no longer current. List items and m_Paths match index by
 * index, while image indexes are managed separately. OK rewrites m_FileBuffer as the folder
 * followed by the chosen names, from which the path getters read.
 */
#include "ui/BrowseFileDlg.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "foundation/ExtMgr.h"
#include "foundation/Log.h"
#include "foundation/PictureFileInfo.h"
#include "foundation/PictureInfo.h"
#include "foundation/ShellHelpers.h"
#include "platform/LatestJobRunner.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Shell.h"
#include "platform/ui/Static.h"
#include "platform/ui/UiThread.h"
#include "ui/BrowseFileSettingsDlg.h"
#include "ui/FolderWatch.h"
#include "ui/ThumbnailWorker.h"

IMPLEMENT_DYNAMIC(CBrowseFileDlg, CDialog)

namespace fs = std::filesystem;

namespace {

constexpr char kBrowseSection[] = "Settings\\Thumbnails\\Browse";
constexpr COLORREF kBrowseThumbBackground = RGB(255, 0, 255);  // also the thumbnail list's mask colour
constexpr int kLargeIconPx = 32;
constexpr int kSystemIconSpacing = 75;  // the desktop's grid of large icons
constexpr UINT_PTR kPreviewTimer = 1;
constexpr UINT_PTR kInitialFolderTimer = 2;

constexpr unsigned IDS_BROWSE_FILE_INFO = 354;
// ShowPreview formats with entry 0 of this table directly. The placeholders must keep their order
// and types: name, width, height, bits per pixel, file size, compression.
const kv::StringEntry kBrowseFileTexts[] = {
    {IDS_BROWSE_FILE_INFO, "Name: \t\t%s\nBreite: \t\t%d\nHöhe: \t\t%d\nBPP: \t\t%d\nDateigröße: \t%d\nKompression: \t%s"},
};
const kv::StringRegistrar kBrowseFileTextsRegistrar(kBrowseFileTexts);

// The system's text for a file that exists already.
constexpr char kFileExistsText[] = "Die Datei ist vorhanden.";

// WS_GROUP on the first radio button opens the group and on the settings button closes it, so the
// two view buttons switch each other off. Their ids are also used as the ends of a range in
// CheckRadioButton.
const DialogTemplate kBrowseFileTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    500,
    341,
    "Bild einfügen",
    "MS Sans Serif",
    8,
    {
        {0xFFFF, "STATIC", "Verzeichnis", 7, 6, 160, 8, SS_LEFT | WS_VISIBLE},
        {IDC_BROWSE_TREE, WC_TREEVIEW, "", 7, 16, 160, 196,
         WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_VISIBLE},
        {IDC_BROWSE_PREVIEW, "STATIC", "", 7, 218, 160, 60, SS_LEFT | WS_VISIBLE},
        {IDC_BROWSE_INFO, "STATIC", "", 7, 283, 156, 52, SS_LEFT | WS_VISIBLE},
        {IDC_BROWSE_LIST, WC_LISTVIEW, "", 174, 16, 319, 240,
         WS_BORDER | WS_TABSTOP | LVS_ICON | LVS_AUTOARRANGE | LVS_SHOWSELALWAYS | WS_VISIBLE},
        {0xFFFF, "STATIC", "Dateiname", 174, 264, 50, 8, SS_LEFT | WS_VISIBLE},
        {IDC_BROWSE_FILENAME, "EDIT", "", 228, 262, 200, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | WS_VISIBLE},
        {0xFFFF, "STATIC", "Dateityp", 174, 281, 50, 8, SS_LEFT | WS_VISIBLE},
        {IDC_BROWSE_FILETYPE, "COMBOBOX", "", 228, 279, 200, 100,
         WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST | WS_VISIBLE},
        {IDOK, "BUTTON", "Öffnen", 436, 261, 57, 14, WS_TABSTOP | BS_DEFPUSHBUTTON | WS_VISIBLE},
        {IDCANCEL, "BUTTON", "Abbrechen", 436, 278, 57, 14, WS_TABSTOP | BS_PUSHBUTTON | WS_VISIBLE},
        {0xFFFF, "STATIC", "Anzeige", 174, 300, 50, 8, SS_LEFT | WS_VISIBLE},
        {IDC_BROWSE_THUMBNAILS, "BUTTON", "Vorschaubilder", 228, 299, 80, 10,
         WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON | WS_VISIBLE},
        {IDC_BROWSE_ICONS, "BUTTON", "Symbole", 312, 299, 70, 10, BS_AUTORADIOBUTTON | WS_VISIBLE},
        {IDC_BROWSE_SETTINGS, "BUTTON", "Einstellungen", 436, 297, 57, 14,
         WS_GROUP | WS_TABSTOP | BS_PUSHBUTTON | WS_VISIBLE},
        {IDC_BROWSE_STATUS, "STATIC", "", 174, 320, 319, 10, SS_CENTER | WS_VISIBLE},
    }};
const kv::DialogTemplateRegistration kBrowseFileRegistration(IDD_BROWSE_FILE, kBrowseFileTemplate);

// The dialog's thumbnail worker; one browser is open at a time.
CThumbnailWorker& BrowseThumbWorker() {
  static CThumbnailWorker worker;
  return worker;
}

// Runs are numbered across all dialogs, so a result never meets a later run's items.
std::atomic<uint64_t> g_lastBrowseRun{0};

// The preview's reads: one at a time, the newest asked for; the dialog never waits for one.
kv::LatestJobRunner& BrowsePreviewReader() {
  static kv::LatestJobRunner reader;
  return reader;
}
std::atomic<uint64_t> g_lastPreviewRequest{0};

// Closing the dialog raises `stop`, which also stops the picture being decoded: a large
// picture's thumbnail may take seconds.
std::unique_ptr<CPictureInfo> MakeBrowseThumbnail(const std::string& path, CSize size,
                                                  const std::atomic<bool>* stop = nullptr) {
  // A null result makes TakeThumbnail remove the file from the list, just as an unreadable picture
  // does.
  if (!g_pExtMgr) return nullptr;
  return g_pExtMgr->CreateThumbnail(path, size, kBrowseThumbBackground, 1, 1, stop);
}

// Lives as long as the program: OnOK stores the folder here and LastFolder starts the next dialog
// from it.
std::string& LastBrowseFolder() {
  static std::string folder;
  return folder;
}

// `folder` and `name` with one "/" between them.
std::string JoinBrowsePath(const std::string& folder, const std::string& name) {
  // "/" and "a.png" give "/a.png", not "//a.png"; "/home" and "a.png" give "/home/a.png". An empty
  // folder also yields a leading slash.
  if (!folder.empty() && folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

}  // namespace

// What the worker needs, copied: it never touches the dialog.
struct CBrowseFileDlg::ThumbnailJob {
  HWND dialog;
  // Compared with the dialog's m_nRun when a result arrives.
  uint64_t run;
  std::vector<std::string> paths;
  CSize size;
  // The number of leading paths whose image is in the list already; the run passes over them.
  size_t keptThumbnails;
  size_t keptIcons;
  bool thumbnails;
  bool gray;

  // Runs on the worker. Results go out one by one in path order, so the list fills while later
  // files are still being read.
  void Run(const std::atomic<bool>& stop) const {
    for (size_t i = 0; i < paths.size() && !stop; ++i) {
      // With 12 images kept for the current view, work starts at index 12.
      if (i < (thumbnails ? keptThumbnails : keptIcons)) continue;
      // Shared ownership keeps the posted closure copyable. In the icon view the pointer stays
      // null, and TakeThumbnail fetches the icon on the UI thread.
      std::shared_ptr<CPictureInfo> thumbnail;
      if (thumbnails) {
        thumbnail = MakeBrowseThumbnail(paths[i], size, &stop);
        if (thumbnail && gray) thumbnail->MakeGrayscale();
      }
      kv::PostToUiThread([dialog = dialog, run = run, path = paths[i], thumbnail] {
        // The window is looked up when the closure runs, not when it is posted; if the handle no
        // longer belongs to such a dialog, the result is dropped.
        if (auto* dlg = dynamic_cast<CBrowseFileDlg*>(CWnd::FromHandle(dialog))) dlg->TakeThumbnail(run, path, thumbnail);
      });
    }
  }
};

// The third argument is ignored. Sizes and colours come from the stored settings, with 100 by 100
// thumbnails, a spacing of 20 and the system's window colours as defaults.
CBrowseFileDlg::CBrowseFileDlg(BOOL open, const char* defaultExt, const char*, DWORD flags, const char* filter,
                               CWnd* parent)
    : CDialog(IDD_BROWSE_FILE, parent), m_bOpen(open), m_Filter(filter ? filter : "") {
  m_ofn.lpstrDefExt = defaultExt;
  m_ofn.Flags = flags;
  kv::SettingsStore& settings = kv::SettingsStore::Instance();
  m_sizeThumbnail.cx = settings.GetProfileInt(kBrowseSection, "thumbcx", 100);
  m_sizeThumbnail.cy = settings.GetProfileInt(kBrowseSection, "thumbcy", 100);
  m_sizeSpacing.cx = settings.GetProfileInt(kBrowseSection, "spacingcx", 20);
  m_sizeSpacing.cy = settings.GetProfileInt(kBrowseSection, "spacingcy", 20);
  m_crBackground = COLORREF(settings.GetProfileInt(kBrowseSection, "bkcolor", int(GetSysColor(COLOR_WINDOW))));
  m_crText = COLORREF(settings.GetProfileInt(kBrowseSection, "textcolor", int(GetSysColor(COLOR_WINDOWTEXT))));
}

CBrowseFileDlg::~CBrowseFileDlg() {
  // After OnDestroy no run is active and this returns at once; it matters for a dialog that goes
  // away by another route.
  StopThumbnailRun();
  m_pWatch.reset();
}

void CBrowseFileDlg::ForgetLastFolderForTesting() { LastBrowseFolder().clear(); }

// Tries the folder of the last accepted choice, then the pictures folder if it exists, then HOME,
// and finally "/".
std::string CBrowseFileDlg::LastFolder() {
  if (LastBrowseFolder().empty()) {
    // The first run starts in the user's pictures folder as the desktop names it.
    std::error_code ec;
    if (const std::string pictures = kv::UserFolder(kv::UserFolderKind::kPictures);
        !pictures.empty() && std::filesystem::is_directory(pictures, ec))
      return pictures;
    const char* home = std::getenv("HOME");
    return home && *home ? home : "/";
  }
  return LastBrowseFolder();
}

bool CBrowseFileDlg::IsFolderWatchActive() const { return m_pWatch && m_pWatch->IsActive(); }

const kv::shell::FolderItem* CBrowseFileDlg::GetTreeFolder(HTREEITEM item) const {
  if (!item || !m_Tree.GetSafeHwnd()) return nullptr;
  // The item data is a bare pointer into m_TreeFolders. It is looked up there before it is handed
  // out, so data whose folder was erased gives null instead of a dangling pointer.
  const auto* folder = reinterpret_cast<const kv::shell::FolderItem*>(m_Tree.GetItemData(item));
  return m_TreeFolders.count(folder) ? folder : nullptr;
}

void CBrowseFileDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_BROWSE_THUMBNAILS, m_Thumbnails);
  DDX_Control(dx, IDC_BROWSE_ICONS, m_Icons);
  DDX_Control(dx, IDC_BROWSE_LIST, m_List);
  DDX_Control(dx, IDC_BROWSE_TREE, m_Tree);
  DDX_Control(dx, IDC_BROWSE_FILETYPE, m_FileTypes);
}

// ---- set-up ------------------------------------------------------------------------------------

BOOL CBrowseFileDlg::OnInitDialog() {
  WriteLog("CBrowseFileDlg init dialog\n");
  CDialog::OnInitDialog();
  // Kept because OnTreeSelChanged builds the title as caption, dash and path, and would otherwise
  // append to the previous title.
  m_strCaption = GetWindowText();
  m_Preview.SubclassDlgItem(IDC_BROWSE_PREVIEW, this);
  if (!CreateImageLists()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  // Several files can be chosen only when opening and only if the caller allowed it; saving is
  // limited to one name.
  if (!(m_bOpen && (m_ofn.Flags & OFN_ALLOWMULTISELECT))) m_List.ModifyStyle(0, LVS_SINGLESEL);
  // The file types must be filled in before the first folder is listed, since they decide which
  // files it shows.
  FillFileTypes();
  if (!InsertRootItem()) {
    EndDialog(IDCANCEL);
    return TRUE;
  }
  CheckRadioButton(IDC_BROWSE_THUMBNAILS, IDC_BROWSE_ICONS, IDC_BROWSE_THUMBNAILS);
  SetListColors();
  // The starting folder is opened from OnTimer, half a second later, so a slow folder does not
  // hold up this method.
  SetTimer(kInitialFolderTimer, 500);
  WriteLog("CBrowseFileDlg end init dialog\n");
  return TRUE;
}

bool CBrowseFileDlg::CreateImageLists() {
  if (!m_IconCache.Create()) return false;
  m_Tree.SetImageList(m_IconCache.GetImageList(), TVSIL_NORMAL);
  m_pThumbnails = std::make_unique<CImageList>();
  if (!m_pThumbnails->Create(m_sizeThumbnail.cx, m_sizeThumbnail.cy, ILC_COLOR24 | ILC_MASK, 0, 1)) return false;
  // The spacing is the distance between items, picture included: the defaults give 100 + 20 = 120
  // each way.
  m_List.SetIconSpacing(m_sizeThumbnail.cx + m_sizeSpacing.cx, m_sizeThumbnail.cy + m_sizeSpacing.cy);
  m_List.SetImageList(m_pThumbnails.get(), LVSIL_NORMAL);
  m_pIcons = std::make_unique<CImageList>();
  return m_pIcons->Create(kLargeIconPx, kLargeIconPx, ILC_COLOR24 | ILC_MASK, 0, 1);
}

void CBrowseFileDlg::SetListColors() {
  m_List.SetBkColor(m_crBackground);
  m_List.SetTextBkColor(m_crBackground);
  m_List.SetTextColor(m_crText);
}

void CBrowseFileDlg::FillFileTypes() {
  // Pairs of description and patterns, ended by an empty description.
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t bar; (bar = m_Filter.find('|', start)) != std::string::npos; start = bar + 1)
    parts.push_back(m_Filter.substr(start, bar - start));
  // "Bilder|*.PNG;*.JPG||" splits into "Bilder", "*.PNG;*.JPG" and an empty part, which makes one
  // type with the pattern "*.png;*.jpg". Text behind the last bar is not a part, so a filter must
  // end with a bar to count fully.
  for (size_t i = 0; i + 1 < parts.size() && !parts[i].empty(); i += 2) {
    m_Descriptions.push_back(parts[i]);
    m_Patterns.push_back(kv::ToLower(parts[i + 1]));
    m_FileTypes.AddString(parts[i]);
  }
  if (m_FileTypes.GetCount() > 0) {
    m_FileTypes.SetCurSel(0);
    // The index counts from 0 here, in step with m_Patterns and the combo box.
    m_ofn.nFilterIndex = 0;
  }
}

bool CBrowseFileDlg::MatchesFileType(const std::string& path) const {
  const int type = m_ofn.nFilterIndex;
  // Without a usable type nothing is filtered by pattern.
  if (type < 0 || m_Patterns.empty() || size_t(type) >= m_Patterns.size()) return true;
  return CExtensionFilter(m_Patterns[size_t(type)]).Accept(path);
}

bool CBrowseFileDlg::OffersFile(const std::string& path) const {
  // A file must pass both the chosen type and the general filter list.
  return MatchesFileType(path) && m_FilterList.Accept(path);
}

// ---- the folder tree ---------------------------------------------------------------------------

HTREEITEM CBrowseFileDlg::InsertFolderItem(HTREEITEM parent, const kv::shell::FolderItem& folder) {
  // The tree item gets a pointer to this heap copy, and m_TreeFolders owns it until TVN_DELETEITEM
  // erases it. The heap copy keeps its address when the map grows.
  auto owned = std::make_unique<kv::shell::FolderItem>(folder);
  int image = m_IconCache.GetIconIndex(folder, false);
  int selected = m_IconCache.GetIconIndex(folder, true);
  // A folder without an icon of its own gets the common folder picture; the root keeps the
  // negative index.
  if (parent != TVI_ROOT) {
    if (image < 0) image = CShellIconCache::kFolderImage;
    if (selected < 0) selected = CShellIconCache::kFolderImage;
  }
  std::string text = folder.name;
  TVINSERTSTRUCT insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM | TVIF_STATE;
  insert.item.pszText = text.data();
  insert.item.iImage = image;
  insert.item.iSelectedImage = selected;
  // The expand button is shown before any child item exists; the children are inserted when the
  // folder is opened.
  insert.item.cChildren = kv::shell::HasSubFolders(folder) ? 1 : 0;
  insert.item.lParam = LPARAM(owned.get());
  insert.item.state = INDEXTOOVERLAYMASK(folder.overlay);
  insert.item.stateMask = TVIS_OVERLAYMASK;
  const kv::shell::FolderItem* key = owned.get();
  // Entered before the insertion, so GetTreeFolder knows the folder in notifications raised while
  // the item is inserted. A failed insertion takes the entry out again.
  m_TreeFolders.emplace(key, std::move(owned));
  HTREEITEM item = m_Tree.InsertItem(&insert);
  if (!item) m_TreeFolders.erase(key);
  return item;
}

bool CBrowseFileDlg::InsertRootItem() { return InsertFolderItem(TVI_ROOT, kv::shell::Desktop()) != nullptr; }

// Inserts the subfolders of an item and, with a target, follows that path downwards. For a target
// of A and B, the root's child A matches at depth 0 and is expanded through a recursive call,
// whose child B matches at depth 1 as the last step and is selected. That selection fills the file
// list through OnTreeSelChanged.
BOOL CBrowseFileDlg::ExpandFolder(HTREEITEM item, const std::vector<kv::shell::FolderItem>* target, size_t depth) {
  const kv::shell::FolderItem* folder = GetTreeFolder(item);
  if (!folder) return FALSE;
  const std::optional<std::vector<kv::shell::FolderItem>> children = kv::shell::SubFolders(*folder);
  if (!children) return FALSE;
  for (const kv::shell::FolderItem& child : *children) {
    HTREEITEM inserted = InsertFolderItem(item, child);
    if (!inserted) return FALSE;
    if (target && depth < target->size() && kv::shell::SameFolder(child, (*target)[depth])) {
      // At least one child is in the tree by now, so OnTreeItemExpanding does not insert the
      // subfolders a second time.
      m_Tree.Expand(item, TVE_EXPAND);
      if (depth + 1 == target->size())
        m_Tree.SelectItem(inserted);
      else
        ExpandFolder(inserted, target, depth + 1);
    }
  }
  return TRUE;
}

void CBrowseFileDlg::OnTreeItemExpanding(const NMTREEVIEW& change) {
  if (!(change.action & TVE_EXPAND)) return;
  HTREEITEM item = change.itemNew.hItem;
  // Subfolders are read at the first opening; later openings use the items already there.
  if (!m_Tree.GetChildItem(item)) ExpandFolder(item, nullptr);
  if (!m_Tree.GetChildItem(item)) {
    // The folder turned out to have no subfolders to show, so its expand button is taken away.
    TVITEM tv{TVIF_CHILDREN | TVIF_HANDLE, item, 0, 0, nullptr, 0, 0, 0, 0, 0};
    m_Tree.SetItem(&tv);
  }
}

void CBrowseFileDlg::OnTreeSelChanged(const NMTREEVIEW& change) {
  HTREEITEM item = change.itemNew.hItem;
  const kv::shell::FolderItem* folder = GetTreeFolder(item);
  if (!folder) return;
  // A virtual folder is shown by its name and lists nothing.
  const std::string path = folder->IsVirtual() ? folder->name : folder->path;
  // The buffer holds just the folder until OnOK adds names; GetFolderPath reads up to this
  // terminator.
  m_FileBuffer = path;
  m_FileBuffer.push_back('\0');
  m_ofn.nFileOffset = path.size();
  SetWindowText(kv::Format("%s - %s", m_strCaption.c_str(), path.c_str()));
  if (m_bFillOnSelect) {
    // Images of the previous folder are of no use here, so FillFileList must drop them all.
    m_nKeptThumbnails = m_nKeptIcons = 0;
    const uint32_t result = FillFileList(folder);
    if (result == kCancelled) {
      // An unreadable folder is not shown: back to the one before, keeping its list.
      m_bFillOnSelect = false;
      // Going back raises this handler again. The cleared flag skips the refill, while the nested
      // call still restores the path, the title and the watch of the previous folder.
      m_Tree.SelectItem(change.itemOld.hItem);
      m_bFillOnSelect = true;
      return;
    }
    if (result != 0) return;
  }
  if (folder->IsVirtual()) {
    // A virtual folder has no path to watch, and the watch on the folder before must not report
    // into this view.
    if (m_pWatch) m_pWatch->Stop();
    return;
  }
  StartFolderWatch(path, item);
}

// Brings the child items in line with the disk without rebuilding them, so folders that are still
// there keep their opened state. A folder that can no longer be read is removed itself.
uint32_t CBrowseFileDlg::SyncSubfolders(HTREEITEM item) {
  const kv::shell::FolderItem* folder = GetTreeFolder(item);
  if (!folder) return 0;
  const std::optional<std::vector<kv::shell::FolderItem>> children = kv::shell::SubFolders(*folder);
  if (!children) {
    m_Tree.DeleteItem(item);
    return 0;
  }
  auto listed = [&](const kv::shell::FolderItem& f) {
    return std::any_of(children->begin(), children->end(),
                       [&](const kv::shell::FolderItem& c) { return kv::shell::SameFolder(c, f); });
  };
  std::vector<const kv::shell::FolderItem*> kept;
  for (HTREEITEM child = m_Tree.GetChildItem(item); child;) {
    // The sibling must be fetched first, because the child may be deleted below.
    HTREEITEM next = m_Tree.GetNextSiblingItem(child);
    const kv::shell::FolderItem* known = GetTreeFolder(child);
    if (!known || !listed(*known))
      m_Tree.DeleteItem(child);
    else
      kept.push_back(known);
    child = next;
  }
  for (const kv::shell::FolderItem& c : *children) {
    const bool known = std::any_of(kept.begin(), kept.end(),
                                   [&](const kv::shell::FolderItem* k) { return kv::shell::SameFolder(*k, c); });
    // New folders go last, out of sort order, as they came.
    if (!known && !InsertFolderItem(item, c)) break;
  }
  // The expand button follows the children that are left: 1 with at least one, 0 with none.
  TVITEM tv{TVIF_CHILDREN | TVIF_HANDLE, item, 0, 0, nullptr, 0, 0, 0, m_Tree.GetChildItem(item) ? 1 : 0, 0};
  m_Tree.SetItem(&tv);
  return 0;
}

// ---- the file list -----------------------------------------------------------------------------

std::optional<std::vector<std::string>> CBrowseFileDlg::OfferedFiles(const kv::shell::FolderItem& folder) const {
  // An empty list means there is nothing to show, whereas no value means the folder could not be
  // read; callers treat the two differently.
  if (folder.IsVirtual()) return std::vector<std::string>{};
  std::optional<std::vector<std::string>> names = kv::shell::VisibleNames(folder.path, kv::shell::EntryKind::Files);
  if (!names) return std::nullopt;
  std::erase_if(*names, [&](const std::string& name) { return !OffersFile(JoinBrowsePath(folder.path, name)); });
  std::sort(names->begin(), names->end(), [](const std::string& a, const std::string& b) {
    // Names that differ only in case compare as equal, so "A.png" and "a.png" are then ordered by
    // their bytes and keep a fixed order.
    const int order = kv::CompareNoCase(a, b);
    return order != 0 ? order < 0 : a < b;
  });
  return names;
}

// Rebuilds the list and starts a run for the images it lacks. The caller must first set
// m_nKeptThumbnails and m_nKeptIcons to the number of leading images that still fit: 0 for another
// folder or type, the current counts for a mere change of view.
uint32_t CBrowseFileDlg::FillFileList(const kv::shell::FolderItem* folder) {
  if (!folder) return kNoFolder;
  const std::optional<std::vector<std::string>> names = OfferedFiles(*folder);
  // Reading the names comes before anything is cleared, so an unreadable folder leaves the present
  // list intact.
  if (!names) return kCancelled;
  // The old run must end before the paths and images its results refer to are replaced.
  StopThumbnailRun();
  m_List.DeleteAllItems();
  // Removing from the end leaves the lower indexes, and with them the kept images, unchanged.
  for (int i = m_pThumbnails->GetImageCount() - 1; i >= m_nKeptThumbnails; --i) m_pThumbnails->Remove(i);
  for (int i = m_pIcons->GetImageCount() - 1; i >= m_nKeptIcons; --i) m_pIcons->Remove(i);
  m_Paths.clear();
  for (const std::string& name : *names) {
    std::string text = name;
    const int index = int(m_Paths.size());
    // The item refers to the image of its own number before that image exists. Items below the
    // kept count show their picture at once, the others when TakeThumbnail sets it.
    LVITEM item{LVIF_TEXT | LVIF_IMAGE, index, 0, 0, 0, text.data(), 0, index, 0, 0};
    // A failed insertion adds no path either, so the next name uses the same index and the list
    // stays in step with m_Paths.
    if (m_List.InsertItem(&item) < 0) continue;
    m_Paths.push_back(JoinBrowsePath(folder->path, name));
  }
  if (!m_Paths.empty()) StartThumbnailRun();
  UpdateStatusText();
  return 0;
}

void CBrowseFileDlg::StartThumbnailRun() {
  auto job = std::make_shared<ThumbnailJob>();
  job->dialog = GetSafeHwnd();
  // The number is stored in the dialog and in the job alike; results are accepted only while the
  // two agree.
  job->run = m_nRun = ++g_lastBrowseRun;
  job->paths = m_Paths;
  job->size = m_sizeThumbnail;
  job->keptThumbnails = size_t(m_nKeptThumbnails);
  job->keptIcons = size_t(m_nKeptIcons);
  // The view is fixed for the whole run. Changing it starts another run if images are lacking.
  job->thumbnails = IsDlgButtonChecked(IDC_BROWSE_THUMBNAILS) == BST_CHECKED;
  job->gray = m_bThumbnailsGray && m_bThumbnailsGrayEnabled;
  m_bRunActive = true;
  // The second callback announces the run's end on the UI thread, where ThumbnailRunEnded handles
  // the folder reports that were held back.
  BrowseThumbWorker().Start([job](const std::atomic<bool>& stop) { job->Run(stop); },
                            [dialog = job->dialog, run = job->run] {
                              kv::PostToUiThread([dialog, run] {
                                if (auto* dlg = dynamic_cast<CBrowseFileDlg*>(CWnd::FromHandle(dialog)))
                                  dlg->ThumbnailRunEnded(run);
                              });
                            });
}

void CBrowseFileDlg::StopThumbnailRun() {
  if (!m_bRunActive) return;
  BrowseThumbWorker().Stop();
  m_bRunActive = false;
  m_nRun = ++g_lastBrowseRun;  // what the stopped run still posted is dropped
}

int CBrowseFileDlg::AddThumbnailImage(CPictureInfo& thumbnail) {
  std::unique_ptr<CBitmap> bitmap = thumbnail.CreateBitmap();
  // Returns the index of the new image or -1; the mask colour matches the background the thumbnail
  // was drawn on.
  return bitmap ? m_pThumbnails->Add(bitmap.get(), kBrowseThumbBackground) : -1;
}

int CBrowseFileDlg::AddIconImage(const std::string& path) {
  const kv::IconImage icon = CUseShGetFileInfo().GetIcon(path, false);
  // The image list has cells of 32 by 32, so an icon of another size is refused with -1.
  if (icon.IsNull() || icon.width != kLargeIconPx || icon.height != kLargeIconPx) return -1;
  std::unique_ptr<CBitmap> bitmap = kv::shell::IconBitmap(icon);
  return bitmap ? m_pIcons->Add(bitmap.get(), kv::shell::kIconMask) : -1;
}

void CBrowseFileDlg::SetItemImage(int index, int image) {
  LVITEM item{LVIF_IMAGE, index, 0, 0, 0, nullptr, 0, image, 0, 0};
  m_List.SetItem(&item);
  // Redraws this one item at once, so pictures appear singly during a run.
  m_List.SendMessage(LVM_REDRAWITEMS, WPARAM(index), LPARAM(index));
  m_List.UpdateWindow();
}

void CBrowseFileDlg::TakeThumbnail(uint64_t run, const std::string& path, std::shared_ptr<CPictureInfo> thumbnail) {
  if (run != m_nRun) return;
  // The item is found by its path, not by its position in the job, because unreadable files leave
  // the list during the run and shift those behind them.
  const auto found = std::find(m_Paths.begin(), m_Paths.end(), path);
  if (found == m_Paths.end()) return;
  const int index = int(found - m_Paths.begin());
  if (IsDlgButtonChecked(IDC_BROWSE_THUMBNAILS) != BST_CHECKED) {
    SetItemImage(index, AddIconImage(path));
    return;
  }
  const int image = thumbnail ? AddThumbnailImage(*thumbnail) : -1;
  if (image < 0) {
    // No plug-in reads it: the file leaves the list and the later ones move up.
    m_Paths.erase(found);
    m_List.DeleteItem(index);
    UpdateStatusText();
    return;
  }
  // Both lists stay parallel where they were, so a switch to icons can keep what is made.
  if (m_pIcons->GetImageCount() == image) AddIconImage(path);
  SetItemImage(index, image);
}

void CBrowseFileDlg::ThumbnailRunEnded(uint64_t run) {
  if (run != m_nRun) return;
  // Must be cleared before the reports are handled, or OnFolderChanged would queue them again.
  m_bRunActive = false;
  std::vector<std::pair<int, HTREEITEM>> reports;
  // Taken out as a whole first, so the loop does not walk a vector that changes under it.
  reports.swap(m_PendingReports);
  for (const auto& [report, item] : reports) OnFolderChanged(report, item);
}

void CBrowseFileDlg::UpdateStatusText() {
  const int count = m_List.GetItemCount();
  const int selected = int(m_List.GetSelectedCount());
  // With 12 files and 3 selected this reads "3 Objekte aus 12 ausgewählt".
  m_strStatus = selected == 0 ? kv::Format("%d Objekte", count) : kv::Format("%d Objekte aus %d ausgewählt", selected, count);
  SetDlgItemText(IDC_BROWSE_STATUS, m_strStatus);
}

void CBrowseFileDlg::OnItemChanged(const NMLISTVIEW& change) {
  UpdateStatusText();
  // The names are kept beside the text because the text cannot be split reliably when a name holds
  // a quote; ChosenNames prefers them as long as the field was not edited.
  m_SelectionNames.clear();
  for (int i = m_List.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = m_List.GetNextItem(i, LVNI_SELECTED))
    m_SelectionNames.push_back(m_List.GetItemText(i, 0));
  m_strSelectionText.clear();
  if (m_SelectionNames.size() == 1) {
    m_strSelectionText = m_SelectionNames.front();
  } else {
    // Two files give "a.png" "b.png", each in quotes and followed by a blank, while a single name
    // stands without quotes.
    for (const std::string& name : m_SelectionNames) m_strSelectionText += "\"" + name + "\" ";
  }
  m_strFileName = m_strSelectionText;
  SetDlgItemText(IDC_BROWSE_FILENAME, m_strFileName);

  int focused = m_nFocusedItem;
  // A negative index speaks for the whole list, so no single item remains to be previewed.
  if (change.iItem < 0) {
    focused = -1;
  } else if (change.uChanged & LVIF_STATE) {
    // The preview follows the item that newly gains the focus; a selected item steps in only while
    // none is remembered.
    if (focused < 0 && (change.uNewState & LVIS_SELECTED)) focused = change.iItem;
    if ((change.uNewState & LVIS_FOCUSED) && !(change.uOldState & LVIS_FOCUSED)) focused = change.iItem;
  }
  if (focused != m_nFocusedItem) {
    m_nFocusedItem = focused;
    // Changes within 100 ms share one timer. ShowPreview reads m_nFocusedItem when it fires, so
    // moving quickly through the list previews the last item only.
    if (!m_bPreviewPending) {
      m_bPreviewPending = true;
      SetTimer(kPreviewTimer, 100);
    }
  }
}

void CBrowseFileDlg::ShowPreview() {
  // The timer would repeat, so it is stopped here and serves once.
  KillTimer(kPreviewTimer);
  m_bPreviewPending = false;
  m_strInfo.clear();
  // The list may have shrunk between the change and the timer, so the index is checked again.
  if (m_nFocusedItem < 0 || m_nFocusedItem >= m_List.GetItemCount()) {
    StopPreviewRead();
    m_Preview.Redraw();
  } else {
    const std::string name = m_List.GetItemText(m_nFocusedItem, 0);
    const std::string path = JoinBrowsePath(GetFolderPath(), name);
    kv::PictureFileInfo info;
    if (kv::GetPictureFileInfo(path, info)) {
      StartPreviewRead(path);
      std::error_code error;
      const auto size = fs::file_size(path, error);
      m_strInfo = kv::Format(kBrowseFileTexts[0].text, name.c_str(), info.width, info.height, info.bitsPerPixel,
                             error ? 0 : int(size), info.compression.c_str());
    }
  }
  // Also clears the old details when no item is focused or the file is not a readable picture.
  SetDlgItemText(IDC_BROWSE_INFO, m_strInfo);
}

void CBrowseFileDlg::StartPreviewRead(const std::string& path) {
  // The picture of the file before goes at once; the file's own comes when it is read.
  m_Preview.ShowPicture(nullptr);
  m_bPreviewReading = true;
  // Counted across dialogs, so a late picture for an earlier request or dialog does not match.
  m_nPreviewRequest = ++g_lastPreviewRequest;
  // Handle, number, path and area are copied here on the UI thread; the reading job does not use
  // the dialog itself.
  BrowsePreviewReader().Post([dialog = GetSafeHwnd(), request = m_nPreviewRequest, path,
                              area = m_Preview.Area()](const std::atomic<bool>& stop) {
    // The extra shared pointer makes the posted closure copyable although the picture has a single
    // owner; the picture is moved out when it is shown.
    auto picture = std::make_shared<std::unique_ptr<CPictureInfo>>(CDIBStatic1::PictureFor(path, area, &stop));
    if (stop) return;
    kv::PostToUiThread([dialog, request, picture] {
      if (auto* dlg = dynamic_cast<CBrowseFileDlg*>(CWnd::FromHandle(dialog)))
        dlg->TakePreview(request, std::move(*picture));
    });
  });
}

bool CBrowseFileDlg::PreviewReadsIdle() { return BrowsePreviewReader().Idle(); }

void CBrowseFileDlg::StopPreviewRead() {
  if (!m_bPreviewReading) return;
  BrowsePreviewReader().Cancel();
  m_bPreviewReading = false;
  m_nPreviewRequest = ++g_lastPreviewRequest;  // what the stopped read still posts is dropped
}

void CBrowseFileDlg::TakePreview(uint64_t request, std::unique_ptr<CPictureInfo> picture) {
  // Only the newest request may change the preview; an older picture is destroyed with the
  // argument.
  if (request != m_nPreviewRequest) return;
  m_bPreviewReading = false;
  m_Preview.ShowPicture(std::move(picture));
}

// ---- the folder watch --------------------------------------------------------------------------

void CBrowseFileDlg::StartFolderWatch(const std::string& path, HTREEITEM item) {
  if (!m_pWatch) m_pWatch = std::make_unique<CFolderWatch>();
  const HWND dialog = GetSafeHwnd();
  // The callback holds just the window handle and the tree item. The report arrives as a message
  // in OnWndMsg and goes on to OnFolderChanged, which checks that the item still exists.
  m_pWatch->Start(path, [dialog, item](CFolderWatch::Report report) {
    if (CWnd* wnd = CWnd::FromHandle(dialog)) wnd->SendMessage(WM_BROWSE_FOLDERCHANGED, WPARAM(report), LPARAM(item));
  });
}

void CBrowseFileDlg::OnFolderChanged(int report, HTREEITEM item) {
  if (!item) return;
  // A refresh never interleaves with a thumbnail run: it waits for the run's end.
  if (m_bRunActive) {
    const std::pair<int, HTREEITEM> pending{report, item};
    // The same kind of report for the same folder is queued once, since one refresh covers all
    // changes up to then.
    if (std::find(m_PendingReports.begin(), m_PendingReports.end(), pending) == m_PendingReports.end())
      m_PendingReports.push_back(pending);
    return;
  }
  // The folder may have been deleted from the tree while the report waited.
  if (!GetTreeFolder(item)) return;
  if (report == CFolderWatch::kFolders)
    SyncSubfolders(item);
  else if (m_Tree.GetSelectedItem() == item)
    SyncFiles(item);
}

// Adjusts the list to the folder's present files instead of refilling it, keeping the images
// already made. The item must have a known folder and no run may be active; OnFolderChanged checks
// both.
void CBrowseFileDlg::SyncFiles(HTREEITEM item) {
  const kv::shell::FolderItem* folder = GetTreeFolder(item);
  const std::optional<std::vector<std::string>> names = OfferedFiles(*folder);
  if (!names) {
    m_Tree.DeleteItem(item);
    return;
  }
  // Going backwards keeps the indexes still to be visited valid after a deletion.
  for (int index = m_List.GetItemCount() - 1; index >= 0; --index) {
    const std::string text = m_List.GetItemText(index, 0);
    if (std::find(names->begin(), names->end(), text) != names->end()) continue;
    LVITEM own{LVIF_IMAGE, index, 0, 0, 0, nullptr, 0, 0, 0, 0};
    m_List.GetItem(&own);
    for (int later = index + 1; later < m_List.GetItemCount(); ++later) {
      LVITEM shifted{LVIF_IMAGE, later, 0, 0, 0, nullptr, 0, 0, 0, 0};
      m_List.GetItem(&shifted);
      // Removing an image moves those behind it down by one, so the items must follow: when image
      // 2 goes, later items with 3 and 4 change to 2 and 3.
      if (shifted.iImage > own.iImage) {
        --shifted.iImage;
        m_List.SetItem(&shifted);
      }
    }
    m_List.DeleteItem(index);
    // Removed at the same index as the item, to keep both in step.
    if (size_t(index) < m_Paths.size()) m_Paths.erase(m_Paths.begin() + index);
    if (own.iImage >= 0) {
      if (own.iImage < m_pThumbnails->GetImageCount()) m_pThumbnails->Remove(own.iImage);
      if (own.iImage < m_pIcons->GetImageCount()) m_pIcons->Remove(own.iImage);
    }
  }
  const bool thumbnails = IsDlgButtonChecked(IDC_BROWSE_THUMBNAILS) == BST_CHECKED;
  for (const std::string& name : *names) {
    const std::string path = JoinBrowsePath(folder->path, name);
    if (std::find(m_Paths.begin(), m_Paths.end(), path) != m_Paths.end()) continue;
    int image = -1;
    if (thumbnails) {
      // New files are decoded right here on the UI thread, without a run, so the image index is
      // known before the item is inserted.
      if (std::unique_ptr<CPictureInfo> thumbnail = MakeBrowseThumbnail(path, m_sizeThumbnail)) {
        image = AddThumbnailImage(*thumbnail);
        if (image >= 0 && m_pIcons->GetImageCount() == image) AddIconImage(path);
      }
    } else {
      image = AddIconImage(path);
    }
    // A file without an image is left out of the list.
    if (image < 0) continue;
    // New files go where their image is, out of sort order.
    std::string text = name;
    // With image 7 and 5 items the new item goes to position 5, the end of the list.
    const int at = std::min(image, m_List.GetItemCount());
    LVITEM inserted{LVIF_TEXT | LVIF_IMAGE, at, 0, 0, 0, text.data(), 0, image, 0, 0};
    const int index = m_List.InsertItem(&inserted);
    // The path goes in at the index the list actually returned.
    if (index >= 0) m_Paths.insert(m_Paths.begin() + std::min<ptrdiff_t>(index, ptrdiff_t(m_Paths.size())), path);
  }
  UpdateStatusText();
}

// ---- commands and views ------------------------------------------------------------------------

void CBrowseFileDlg::OnFileTypeChanged() {
  const int type = m_FileTypes.GetCurSel();
  // Choosing the current type again keeps the list and its images.
  if (type == m_ofn.nFilterIndex) return;
  m_ofn.nFilterIndex = type;
  const kv::shell::FolderItem* folder = GetTreeFolder(m_Tree.GetSelectedItem());
  if (!folder) return;
  m_nKeptThumbnails = m_nKeptIcons = 0;
  FillFileList(folder);
}

void CBrowseFileDlg::OnViewIcons() {
  CheckRadioButton(IDC_BROWSE_THUMBNAILS, IDC_BROWSE_ICONS, IDC_BROWSE_ICONS);
  m_List.SetImageList(m_pIcons.get(), LVSIL_NORMAL);
  m_List.SetIconSpacing(kSystemIconSpacing, kSystemIconSpacing);
  // Equal counts are taken to mean that each item has its icon, and then nothing is rebuilt.
  if (m_pIcons->GetImageCount() == m_List.GetItemCount()) return;
  // Both kinds of image survive the refill. With 40 files and 15 icons made so far, the new run
  // starts at index 15 and the thumbnails are still there when the user switches back.
  m_nKeptThumbnails = m_pThumbnails->GetImageCount();
  m_nKeptIcons = m_pIcons->GetImageCount();
  FillFileList(GetTreeFolder(m_Tree.GetSelectedItem()));
}

void CBrowseFileDlg::OnViewThumbnails() {
  CheckRadioButton(IDC_BROWSE_THUMBNAILS, IDC_BROWSE_ICONS, IDC_BROWSE_THUMBNAILS);
  m_List.SetImageList(m_pThumbnails.get(), LVSIL_NORMAL);
  m_List.SetIconSpacing(m_sizeThumbnail.cx + m_sizeSpacing.cx, m_sizeThumbnail.cy + m_sizeSpacing.cy);
  // Coming back after a finished thumbnail run finds equal counts and ends here; after an
  // interrupted one, the refill goes on from the thumbnails already made.
  if (m_pThumbnails->GetImageCount() == m_List.GetItemCount()) return;
  m_nKeptThumbnails = m_pThumbnails->GetImageCount();
  m_nKeptIcons = m_pIcons->GetImageCount();
  FillFileList(GetTreeFolder(m_Tree.GetSelectedItem()));
}

void CBrowseFileDlg::OnSettings() {
  CBrowseFileSettingsDlg settings(this);
  settings.m_nThumbWidth = m_sizeThumbnail.cx;
  settings.m_nThumbHeight = m_sizeThumbnail.cy;
  settings.m_nHorzSpacing = m_sizeSpacing.cx;
  settings.m_nVertSpacing = m_sizeSpacing.cy;
  settings.m_crBackground = m_crBackground;
  settings.m_crText = m_crText;
  settings.SetRegistrySection(kBrowseSection);
  if (settings.DoModal() != IDOK) return;
  if (settings.m_crBackground != m_crBackground || settings.m_crText != m_crText) {
    m_crBackground = settings.m_crBackground;
    m_crText = settings.m_crText;
    SetListColors();
    m_List.Invalidate();
    m_List.UpdateWindow();
  }
  const CSize spacing(settings.m_nHorzSpacing, settings.m_nVertSpacing);
  const CSize size(settings.m_nThumbWidth, settings.m_nThumbHeight);
  const bool spacingChanged = spacing != m_sizeSpacing;
  const bool sizeChanged = size != m_sizeThumbnail;
  m_sizeSpacing = spacing;
  if (sizeChanged) {
    auto thumbnails = std::make_unique<CImageList>();
    // The new size is adopted only together with an image list of that size, so the two cannot
    // disagree when creation fails.
    if (thumbnails->Create(size.cx, size.cy, ILC_COLOR24 | ILC_MASK, 0, 1)) {
      m_sizeThumbnail = size;
      // The list must let go of the old pictures before they go.
      if (m_List.GetImageList(LVSIL_NORMAL) == m_pThumbnails.get()) m_List.SetImageList(thumbnails.get(), LVSIL_NORMAL);
      m_pThumbnails = std::move(thumbnails);
    }
  }
  // In the icon view nothing is rebuilt now. After a change of size the thumbnail list is empty,
  // so the next switch to thumbnails makes them anew.
  if (IsDlgButtonChecked(IDC_BROWSE_THUMBNAILS) == BST_CHECKED && (sizeChanged || spacingChanged)) {
    // The spacing is capped here: 140 + 20 = 160 becomes 150.
    m_List.SetIconSpacing(std::min(150, int(m_sizeThumbnail.cx + m_sizeSpacing.cx)),
                          std::min(150, int(m_sizeThumbnail.cy + m_sizeSpacing.cy)));
    m_List.SetImageList(m_pThumbnails.get(), LVSIL_NORMAL);
    m_nKeptThumbnails = m_nKeptIcons = 0;
    FillFileList(GetTreeFolder(m_Tree.GetSelectedItem()));
  }
}

BOOL CBrowseFileDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == IDC_BROWSE_FILETYPE && code == CBN_SELCHANGE) {
    OnFileTypeChanged();
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_BROWSE_SETTINGS: OnSettings(); return TRUE;
      case IDC_BROWSE_THUMBNAILS: OnViewThumbnails(); return TRUE;
      case IDC_BROWSE_ICONS: OnViewIcons(); return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CBrowseFileDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (!header) return CDialog::OnNotify(wParam, lParam, result);
  if (header->idFrom == IDC_BROWSE_TREE) {
    const auto& change = *reinterpret_cast<const NMTREEVIEW*>(lParam);
    switch (header->code) {
      case TVN_ITEMEXPANDING:
        OnTreeItemExpanding(change);
        *result = 0;
        return TRUE;
      case TVN_SELCHANGED:
        OnTreeSelChanged(change);
        *result = 0;
        return TRUE;
      case TVN_DELETEITEM:
        // Erasing the entry frees the folder record, so a pointer obtained from GetTreeFolder must
        // not be used after its item is deleted.
        m_TreeFolders.erase(reinterpret_cast<const kv::shell::FolderItem*>(change.itemOld.lParam));
        *result = change.itemOld.hItem ? 0 : 1;
        return TRUE;
      default: break;
    }
  } else if (header->idFrom == IDC_BROWSE_LIST) {
    switch (header->code) {
      case LVN_ITEMCHANGED:
        OnItemChanged(*reinterpret_cast<const NMLISTVIEW*>(lParam));
        *result = 0;
        return TRUE;
      case NM_DBLCLK:
        // A double click acts like the Open button, with the name the selection put into the
        // field.
        OnOK();
        *result = 0;
        return TRUE;
      case LVN_KEYDOWN: *result = 0; return TRUE;
      default: break;
    }
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

BOOL CBrowseFileDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_BROWSE_FOLDERCHANGED) {
    OnFolderChanged(int(wParam), reinterpret_cast<HTREEITEM>(lParam));
    if (result) *result = 0;
    return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

void CBrowseFileDlg::OnTimer(UINT_PTR id) {
  if (id == kPreviewTimer) {
    ShowPreview();
    return;
  }
  if (id != kInitialFolderTimer) {
    CDialog::OnTimer(id);
    return;
  }
  KillTimer(kInitialFolderTimer);
  // A folder given by the caller takes precedence over the remembered one.
  const std::string folder = m_ofn.lpstrInitialDir.empty() ? LastFolder() : m_ofn.lpstrInitialDir;
  WriteLog("CBrowseFileDlg expand initial folder %s\n", folder.c_str());
  HTREEITEM root = m_Tree.GetRootItem();
  if (!root) {
    EndDialog(IDCANCEL);
    return;
  }
  const std::vector<kv::shell::FolderItem> path = kv::shell::PathFromDesktop(folder);
  // If the folder cannot be placed below the desktop, the first level is inserted and nothing is
  // selected.
  ExpandFolder(root, path.empty() ? nullptr : &path);
  m_Tree.Expand(root, TVE_EXPAND);
}

void CBrowseFileDlg::OnDestroy() {
  CDialog::OnDestroy();
  // The background work and the watch are stopped before the image lists go, since their results
  // would add to those lists.
  StopPreviewRead();
  StopThumbnailRun();
  if (m_pWatch) m_pWatch->Stop();
  m_PendingReports.clear();
  // The list control must let go of its image list before the list is destroyed.
  if (m_List.GetSafeHwnd()) m_List.SetImageList(nullptr, LVSIL_NORMAL);
  m_pThumbnails.reset();
  m_pIcons.reset();
}

// ---- OK and the chosen names -------------------------------------------------------------------

std::vector<std::string> CBrowseFileDlg::ChosenNames(const std::string& text) const {
  // Names may hold '"' and '|' themselves: what the selection wrote is taken as it is.
  if (text == m_strSelectionText && !m_SelectionNames.empty()) return m_SelectionNames;
  // The quoted names "a.png" and "b.png", each followed by a blank, become |a.png||b.png| and then
  // |a.png|b.png|. Merging a double bar is the sign of several names, and the final bar closes the
  // last element.
  std::string parsed = text;
  kv::ReplaceAll(parsed, "\" ", "|");
  kv::ReplaceAll(parsed, "\"", "|");
  const bool several = kv::ReplaceAll(parsed, "||", "|") > 0;
  parsed += '|';
  std::vector<std::string> elements;
  size_t start = 0;
  for (size_t bar; (bar = parsed.find('|', start)) != std::string::npos; start = bar + 1)
    elements.push_back(parsed.substr(start, bar - start));
  std::vector<std::string> names;
  if (several) {
    // What stands before the first quote is not a name.
    for (size_t i = 1; i < elements.size() && !elements[i].empty(); ++i) names.push_back(elements[i]);
  } else {
    // One name, maybe in quotes.
    const auto first = std::find_if(elements.begin(), elements.end(), [](const std::string& e) { return !e.empty(); });
    // A quoted single name leaves an empty element in front, so the first one with text is taken.
    if (first != elements.end()) names.push_back(*first);
  }
  return names;
}

void CBrowseFileDlg::OnOK() {
  WriteLog("CBrowseFileDlg OnOK\n");
  m_strFileName = GetDlgItemText(IDC_BROWSE_FILENAME);
  // With no name the dialog stays open.
  if (m_strFileName.empty()) return;
  std::vector<std::string> names = ChosenNames(m_strFileName);
  if (names.empty()) return;
  std::string folder = GetFolderPath();
  // A folder typed as the name is opened, as a folder of the tree is; it is no picture.
  if (names.size() == 1) {
    const fs::path typed = names.front().front() == '/' ? fs::path(names.front()) : fs::path(folder) / names.front();
    std::error_code error;
    if (fs::is_directory(typed, error)) {
      fs::path normal = typed.lexically_normal();
      // "/home/x/../y/" is normalised to "/home/y/", whose empty file name is then cut off to give
      // "/home/y". The root "/" stays as it is.
      if (!normal.has_filename() && normal.has_parent_path()) normal = normal.parent_path();
      const std::vector<kv::shell::FolderItem> path = kv::shell::PathFromDesktop(normal.string());
      if (HTREEITEM root = m_Tree.GetRootItem(); root && !path.empty()) ExpandFolder(root, &path);
      // Opening a folder does not end the dialog; the field is emptied for the name of a file.
      SetDlgItemText(IDC_BROWSE_FILENAME, "");
      return;
    }
  }
  // A whole path typed as the name chooses that file wherever the dialog stands.
  if (names.size() == 1 && names.front().front() == '/') {
    const fs::path typed(names.front());
    // "/tmp/a.png" gives the folder "/tmp" and the name "a.png".
    folder = typed.parent_path().string();
    names.front() = typed.filename().string();
  }
  // Folder "/p" with two names is stored as "/p", "a.png" and "b.png", each ended by a zero byte,
  // with one more zero at the end. GetNextPathName relies on this layout.
  m_FileBuffer = folder;
  m_FileBuffer.push_back('\0');
  for (const std::string& name : names) {
    m_FileBuffer += name;
    m_FileBuffer.push_back('\0');
  }
  m_FileBuffer.push_back('\0');
  m_strFileTitle = names.front();
  // The program's current folder stays; the next dialog of the run starts here.
  if (!folder.empty() && folder.front() == '/') LastBrowseFolder() = folder;
  if (!m_bOpen) {
    const std::string path = GetPathName();
    std::error_code error;
    if (fs::exists(path, error) &&
        kv::ShowMessage(kv::Format("%s\n%s\nReplace the existing file?", path.c_str(), kFileExistsText), kv::MB_YESNO) ==
            kv::IDNO) {
      // Declining to replace the file ends the whole dialog as cancelled; it does not go back to
      // the name field.
      EndDialog(IDCANCEL);
      return;
    }
  }
  EndDialog(IDOK);
  WriteLog("CBrowseFileDlg end OnOK\n");
}

// c_str() makes the copy end at the first zero byte, so names behind the folder are left out.
std::string CBrowseFileDlg::GetFolderPath() const { return std::string(m_FileBuffer.c_str()); }

std::string CBrowseFileDlg::GetPathName() const {
  const std::string folder = GetFolderPath();
  if (folder.empty()) return {};
  // With several files chosen this is the first one; the others come from GetNextPathName.
  return JoinBrowsePath(folder, m_strFileTitle);
}

std::string CBrowseFileDlg::GetFileTitle() const {
  // Only the last dot separates: "a.tar.gz" has the title "a.tar" and the extension "gz".
  const size_t dot = m_strFileTitle.rfind('.');
  return dot == std::string::npos ? m_strFileTitle : m_strFileTitle.substr(0, dot);
}

std::string CBrowseFileDlg::GetFileExt() const {
  const size_t dot = m_strFileTitle.rfind('.');
  return dot == std::string::npos ? std::string() : m_strFileTitle.substr(dot + 1);
}

CBrowseFileDlg::POSITION CBrowseFileDlg::GetStartPosition() const {
  // The position is a pointer into m_FileBuffer, so it is valid only until the buffer changes.
  return m_FileBuffer.empty() ? nullptr : m_FileBuffer.c_str();
}

std::string CBrowseFileDlg::GetNextPathName(POSITION& position) const {
  const char* begin = m_FileBuffer.c_str();
  const char* end = begin + m_FileBuffer.size();
  // A null, foreign or used-up position gives an empty path and stays null, which ends the
  // caller's loop.
  if (!position || position < begin || position >= end) {
    position = nullptr;
    return {};
  }
  if (position == begin) {
    const std::string first(begin);
    if (!(m_ofn.Flags & OFN_ALLOWMULTISELECT)) {
      position = nullptr;
      return first;
    }
    // Steps over the folder and its zero byte: for "/p" the first name starts at offset 3.
    position = begin + first.size() + 1;
    // The buffer holds a folder and no names, as after a selection in the tree; the folder is then
    // the single result.
    if (position >= end || *position == '\0') {
      position = nullptr;
      return first;
    }
  }
  const std::string name(position);
  position += name.size() + 1;
  // A further zero byte marks the end, so the position turns null together with the last name.
  if (position >= end || *position == '\0') position = nullptr;
  return JoinBrowsePath(GetFolderPath(), name);
}
