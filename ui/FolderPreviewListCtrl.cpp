/*
 * Fills an icon list with picture thumbnails in two ways: a folder run inserts items without
 * pictures and sets each image as the worker posts it, while collecting makes the thumbnail before
 * its item exists. files_ runs parallel to the list items, so an insert, delete or clear has to
 * change both. run_ ties posted results to the items they were made for: a new folder run, the
 * switch to collecting and the window's destruction all change it, and a result with another
 * number is dropped. Dragging captures the mouse and asks the parent by message whether it takes a
 * drop.
 */
#include "ui/FolderPreviewListCtrl.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/Text.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/UiThread.h"
#include "ui/ShellFolders.h"
#include "ui/ThumbnailWorker.h"

IMPLEMENT_DYNAMIC(CFolderPreviewListCtrl, CListCtrl)

namespace {

constexpr COLORREF kThumbBackground = RGB(255, 0, 255);  // also the image list's mask colour

// The one thumbnail worker of the folder previews in the process.
CThumbnailWorker& ThumbWorker() {
  static CThumbnailWorker worker;
  return worker;
}

// Runs are numbered across all controls, so a result never meets a later run's items.
std::atomic<uint64_t> g_lastPreviewRun{0};

// Called on the worker thread for a folder run and on the user-interface thread by AddFile. Null
// when g_pExtMgr is unset or makes no thumbnail; callers treat both as a picture that cannot be
// read.
std::unique_ptr<CPictureInfo> MakePreviewThumbnail(const std::string& path, int width, int height) {
  if (!g_pExtMgr) return nullptr;
  return g_pExtMgr->CreateThumbnail(path, CSize(width, height), kThumbBackground, 1, 1);
}

}  // namespace

// What the worker needs: its own copy of the paths, never the control.
struct CFolderPreviewListCtrl::Job {
  // A handle, not a pointer: the posted closures look the control up again on the user-interface
  // thread, and the cast gives null for a window of another class.
  HWND list;
  uint64_t run;
  std::vector<std::string> files;
  int width;
  int height;

  // The stop flag is looked at only between pictures, so a picture already begun is still finished
  // and posted.
  void Run(const std::atomic<bool>& stop) const {
    for (const std::string& path : files) {
      if (stop) break;
      std::shared_ptr<const CPictureInfo> thumbnail = MakePreviewThumbnail(path, width, height);
      // Everything is captured by value because the job may be gone when the closure runs. A null
      // thumbnail is posted too, since it is what makes TakeThumbnail remove the item.
      kv::PostToUiThread([list = list, run = run, path, thumbnail] {
        if (auto* control = dynamic_cast<CFolderPreviewListCtrl*>(CWnd::FromHandle(list)))
          control->TakeThumbnail(run, path, thumbnail);
      });
    }
  }
};

CFolderPreviewListCtrl::CFolderPreviewListCtrl() = default;
CFolderPreviewListCtrl::~CFolderPreviewListCtrl() = default;

void CFolderPreviewListCtrl::StopThumbnailWorker() { ThumbWorker().Stop(); }

// With the default sizes a cell is 96 + 20 = 116 pixels each way. Without an image list the
// control still works as a window, but AddThumbnailImage then gives -1 for every picture.
void CFolderPreviewListCtrl::PreSubclassWindow() {
  if (CreateImageList()) {
    SetIconSpacing(thumbWidth_ + horzSpacing_, thumbHeight_ + vertSpacing_);
    SetImageList(imageList_.get(), LVSIL_NORMAL);
  }
  CListCtrl::PreSubclassWindow();
}

bool CFolderPreviewListCtrl::CreateImageList() {
  auto list = std::make_unique<CImageList>();
  if (!list->Create(thumbWidth_, thumbHeight_, ILC_COLOR24 | ILC_MASK, 0, 1)) return false;
  imageList_ = std::move(list);
  return true;
}

// Takes the text from the last dot: "a.b.jpg" gives ".jpg". A path without a dot is compared
// whole.
bool CFolderPreviewListCtrl::IsImageFile(const std::string& path) const {
  const size_t dot = path.rfind('.');
  const std::string extension = dot == std::string::npos ? path : path.substr(dot);
  return std::any_of(extensions_.begin(), extensions_.end(),
                     [&](const std::string& accepted) { return kv::EqualsNoCase(extension, accepted); });
}

// For a client 500 wide and the default sizes, (500 - 20) / 116 gives 4 columns and (500 - 464 -
// 20) / 2 a margin of 8. Item 5 is then in column 1 of row 1, at x = 8 + 20 + 116 = 144 and y =
// 116 + 20 = 136.
CPoint CFolderPreviewListCtrl::GridPosition(int index, int clientWidth) const {
  const int cellWidth = thumbWidth_ + horzSpacing_;
  // A client narrower than one column still gets one.
  const int columns = std::max(1, (clientWidth - horzSpacing_) / cellWidth);
  // The lower bound matters when a column is forced: a client 100 wide would otherwise get a
  // margin of -18.
  const int margin = std::max(0, (clientWidth - cellWidth * columns - horzSpacing_) / 2);
  return CPoint(margin + horzSpacing_ + (index % columns) * cellWidth,
                (index / columns) * (thumbHeight_ + vertSpacing_) + vertSpacing_);
}

void CFolderPreviewListCtrl::ArrangeItems() {
  CRect client;
  GetClientRect(&client);
  for (int i = 0; i < GetItemCount(); ++i) SetItemPosition(i, GridPosition(i, client.Width()));
}

// Items refer to images by index, so they go before the images. Remove(-1) empties the whole image
// list, and new images count from 0 again.
void CFolderPreviewListCtrl::ClearItems() {
  DeleteAllItems();
  files_.clear();
  if (imageList_) imageList_->Remove(-1);
}

// The path is recorded only once the item is in, which keeps files_[i] the path of item i when an
// insert fails.
int CFolderPreviewListCtrl::AppendItem(const std::string& path, int image) {
  const int index = GetItemCount();
  LVITEM item{LVIF_IMAGE, index, 0, 0, 0, nullptr, 0, image, 0, 0};
  if (InsertItem(&item) < 0) return -1;
  files_.push_back(path);
  CRect client;
  GetClientRect(&client);
  SetItemPosition(index, GridPosition(index, client.Width()));
  return index;
}

// Pixels in the background colour become transparent through the mask. The result is -1 without an
// image list, without a bitmap or when Add fails.
int CFolderPreviewListCtrl::AddThumbnailImage(const CPictureInfo& thumbnail) {
  std::unique_ptr<CBitmap> bitmap = thumbnail.CreateBitmap();
  if (!imageList_ || !bitmap) return -1;
  return imageList_->Add(bitmap.get(), kThumbBackground);
}

bool CFolderPreviewListCtrl::IsThumbnailRunActive() const { return runActive_; }

// The old run is stopped and the items cleared before the path is looked at, so a null path or an
// unreadable folder leaves an empty list, with mode_ as it was.
BOOL CFolderPreviewListCtrl::SetFolder(const char* path) {
  if (!GetSafeHwnd()) return FALSE;
  StopThumbnailWorker();
  runActive_ = false;
  ClearItems();
  if (!path) return TRUE;
  std::optional<std::vector<std::string>> listed = kv::shell::VisibleNames(path, kv::shell::EntryKind::Files);
  if (!listed) return FALSE;
  std::vector<std::string> names;
  for (std::string& name : *listed)
    if (IsImageFile((std::filesystem::path(path) / name).string())) names.push_back(std::move(name));
  // Plain byte order: "B.jpg" comes before "a.jpg".
  std::sort(names.begin(), names.end());
  auto job = std::make_unique<Job>();
  for (const std::string& name : names) {
    const std::string full = (std::filesystem::path(path) / name).lexically_normal().string();
    // Only paths that got an item go to the worker, and the items are all in place before it
    // starts.
    if (AppendItem(full, I_IMAGENONE) >= 0) job->files.push_back(full);
  }
  mode_ = Mode::Folder;
  if (job->files.empty()) return TRUE;
  job->list = GetSafeHwnd();
  // Set before the worker starts, so its first result already matches and results still queued
  // from an earlier run no longer do.
  job->run = run_ = ++g_lastPreviewRun;
  job->width = thumbWidth_;
  job->height = thumbHeight_;
  runActive_ = true;
  // Copied out first because the call below moves the job into one closure while the other needs
  // these values, and the order in which arguments are evaluated is not fixed.
  const HWND list = job->list;
  const uint64_t run = job->run;
  ThumbWorker().Start([job = std::shared_ptr<Job>(std::move(job))](const std::atomic<bool>& stop) { job->Run(stop); },
                      [list, run] {
                        // The run is compared so that a late end notice of run 7 cannot mark run 8
                        // as finished.
                        kv::PostToUiThread([list, run] {
                          if (auto* control = dynamic_cast<CFolderPreviewListCtrl*>(CWnd::FromHandle(list)))
                            if (control->run_ == run) control->runActive_ = false;
                        });
                      });
  return TRUE;
}

// Looks the item up by path, not by its place in the job, because removals shift the later items:
// when item 0 of three cannot be read and goes, the next picture belongs to the new item 0.
void CFolderPreviewListCtrl::TakeThumbnail(uint64_t run, const std::string& path,
                                           std::shared_ptr<const CPictureInfo> thumbnail) {
  if (run != run_) return;
  const auto found = std::find(files_.begin(), files_.end(), path);
  if (found == files_.end()) return;
  const int index = int(found - files_.begin());
  const int image = thumbnail ? AddThumbnailImage(*thumbnail) : -1;
  if (image >= 0) {
    LVITEM item{LVIF_IMAGE, index, 0, 0, 0, nullptr, 0, image, 0, 0};
    SetItem(&item);
    SendMessage(LVM_REDRAWITEMS, WPARAM(index), LPARAM(index));
    // Paints now instead of waiting for the next paint message, so pictures show as they come in.
    UpdateWindow();
    return;
  }
  // A picture no plug-in reads leaves the grid, which closes up.
  DeleteItem(index);
  files_.erase(found);
  ArrangeItems();
}

// Leaving another mode clears the list before the path is checked, so a first file that fails
// leaves it empty. mode_ becomes Files only once an item has been added.
BOOL CFolderPreviewListCtrl::AddFile(const char* path, BOOL refuseDuplicates) {
  if (!GetSafeHwnd()) return FALSE;
  if (mode_ != Mode::Files) {
    // Collecting never browses: a run still filling the browsed items ends here.
    if (runActive_) StopThumbnailWorker();
    runActive_ = false;
    // Results of the stopped run may still be queued; the new number makes TakeThumbnail ignore
    // them.
    ++run_;
    ClearItems();
  }
  if (!path) return TRUE;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error || !std::filesystem::is_regular_file(absolute, error)) return FALSE;
  // Normalising makes different spellings equal for the duplicate test: in /p, "x/../b.jpg" and
  // "b.jpg" both become "/p/b.jpg". It works on the text alone, so a symbolic link keeps its own
  // name.
  const std::string full = absolute.lexically_normal().string();
  if (refuseDuplicates && std::find(files_.begin(), files_.end(), full) != files_.end()) return FALSE;
  const std::unique_ptr<CPictureInfo> thumbnail = MakePreviewThumbnail(full, thumbWidth_, thumbHeight_);
  const int image = thumbnail ? AddThumbnailImage(*thumbnail) : -1;
  if (image < 0) return FALSE;
  if (AppendItem(full, image) < 0) return FALSE;
  mode_ = Mode::Files;
  return TRUE;
}

// Spells the path as AddFile does, but the file need not exist any more. One call removes one
// item, even if the path is listed twice. Its image stays in the image list, because taking it out
// would shift the image indices of other items.
BOOL CFolderPreviewListCtrl::RemoveFile(const char* path) {
  if (!path || !GetSafeHwnd()) return FALSE;
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return FALSE;
  const auto found = std::find(files_.begin(), files_.end(), absolute.lexically_normal().string());
  if (found == files_.end()) return FALSE;
  DeleteItem(int(found - files_.begin()));
  files_.erase(found);
  ArrangeItems();
  return TRUE;
}

void CFolderPreviewListCtrl::GetSelectedFiles(std::vector<std::string>& files) const {
  if (mode_ == Mode::Empty) return;
  for (int i = GetNextItem(-1, LVNI_SELECTED); i >= 0 && size_t(i) < files_.size(); i = GetNextItem(i, LVNI_SELECTED))
    files.push_back(files_[size_t(i)]);
}

void CFolderPreviewListCtrl::GetAllFiles(std::vector<std::string>& files) const {
  if (mode_ == Mode::Empty) return;
  files.insert(files.end(), files_.begin(), files_.end());
}

// ---- dragging ---------------------------------------------------------------------------------

BOOL CFolderPreviewListCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == WM_NOTIFY && lParam && reinterpret_cast<NMHDR*>(lParam)->code == LVN_BEGINDRAG) {
    OnBeginDrag();
    if (result) *result = 0;
    return TRUE;
  }
  return CListCtrl::OnChildNotify(message, wParam, lParam, result);
}

// The capture keeps mouse moves and the button release coming here after the pointer has left the
// control; without it a drop on another window would go unnoticed.
void CFolderPreviewListCtrl::OnBeginDrag() {
  SetCursor(LoadCursor(IDC_DRAG_NODROP));
  SetCapture();
  SetFocus();
  dragging_ = true;
}

namespace {
// Each coordinate keeps its low 16 bits, so a negative one survives only if the receiver
// sign-extends it: x = -5, y = 10 packs to 0x000AFFFB.
WPARAM PackScreenPoint(CPoint screen) { return WPARAM(uint32_t(uint16_t(screen.x)) | (uint32_t(uint16_t(screen.y)) << 16)); }
}  // namespace

void CFolderPreviewListCtrl::OnMouseMove(UINT flags, CPoint point) {
  if (dragging_) {
    CPoint screen = point;
    ClientToScreen(&screen);
    CWnd* parent = GetParent();
    const bool canDrop = parent && parent->SendMessage(WM_PREVIEW_CANDROP, PackScreenPoint(screen), 0) != 0;
    SetCursor(LoadCursor(canDrop ? IDC_DRAG_COPY : IDC_DRAG_NODROP));
  }
  CListCtrl::OnMouseMove(flags, point);
}

// The drag is over before the parent hears of it: capture and dragging_ are cleared first, so its
// handler sees IsDragging() false. The parent is asked again because the release point may differ
// from the last move.
void CFolderPreviewListCtrl::OnLButtonUp(UINT flags, CPoint point) {
  if (dragging_) {
    ReleaseCapture();
    SetCursor(LoadCursor(IDC_ARROW));
    dragging_ = false;
    CPoint screen = point;
    ClientToScreen(&screen);
    if (CWnd* parent = GetParent()) {
      const WPARAM at = PackScreenPoint(screen);
      if (parent->SendMessage(WM_PREVIEW_CANDROP, at, 0) != 0)
        parent->SendMessage(WM_PREVIEW_DROP, at, LPARAM(this));
    }
  }
  CListCtrl::OnLButtonUp(flags, point);
}

void CFolderPreviewListCtrl::OnDestroy() {
  CListCtrl::OnDestroy();
  // The worker is shared by the process, so it is stopped only while this control's own run is
  // marked active; otherwise it may be busy for another control.
  if (runActive_) StopThumbnailWorker();
  runActive_ = false;
  ++run_;
  ClearItems();
  imageList_.reset();
}
