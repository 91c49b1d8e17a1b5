/*
 * Brings chosen pictures from a camera into memory or a file, with the windows on the
 * user-interface thread and the slow camera reads on workers. Acquire settles the camera, lets the
 * user pick pictures, then passes each one to TransferPicture, whose worker queues pieces that the
 * user-interface thread hands to the data callback. The thumbnail worker and the transfer worker
 * use the same camera, so the first is stopped before the second starts. The selection dialogs
 * report choices as indices into vectors that Acquire owns and keeps alive. Cancelling travels
 * through a counter inside the progress dialog, which therefore has to outlive the transfer.
 */
#include "shell/photo/WiaAcquire.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "foundation/ExtMgr.h"
#include "foundation/Log.h"
#include "foundation/PictureInfo.h"
#include "platform/MessageBox.h"
#include "platform/GlobalMemory.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/ProgressCtrl.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/Wnd.h"

namespace {

enum : unsigned {
  kStrFromDevice = 182,
  kStrProcessing = 183,
  kStrToProgram = 184,
  kStrPleaseWait = 185,
  kStrCannotRead = 186,
  kStrNoCamera = 188,
};
// The first three texts are format strings: %d takes the percentage and %% prints one percent
// sign, so 42 gives "(42% vollständig)". A changed text must keep exactly one %d, because
// ShowTransferProgress passes one int.
const kv::StringEntry kWiaStrings[] = {
    {kStrFromDevice, "Importiere Daten von folgendem Gerät (%d%% vollständig)"},
    {kStrProcessing, "Verarbeite folgende Daten (%d%% vollständig)"},
    {kStrToProgram, "Übertrage folgende Daten (%d%% vollständig)"},
    {kStrPleaseWait, "Bitte warten..."},
    {kStrCannotRead, "Die Bilder können vom gewählten Gerät nicht gelesen werden. Überprüfen Sie bitte ob das Gerät "
                     "korrekt mit Ihrem PC verbunden ist und versuchen Sie es noch einmal."},
    {kStrNoCamera, "Es wurde keine Digitalkamera gefunden. Bitte schließen Sie die Kamera an, schalten Sie sie ein "
                   "und versuchen Sie es noch einmal."},
};
const kv::StringRegistrar kWiaStringRegistrar(kWiaStrings);

// Without WS_SYSMENU the caption has no close box, which leaves the button as the visible way to
// stop. Its label is replaced once it is pressed.
const DialogTemplate kProgressTemplate{DS_MODALFRAME | WS_POPUP | WS_CAPTION,
                                       0,
                                       0,
                                       0,
                                       186,
                                       73,
                                       "",
                                       "MS Shell Dlg",
                                       8,
                                       {
                                           {IDC_WIA_PROGRESS_TEXT, "STATIC", "", 7, 7, 172, 18, SS_LEFT | WS_VISIBLE},
                                           {IDC_WIA_PROGRESS_BAR, PROGRESS_CLASS, "", 7, 29, 172, 10, WS_BORDER | WS_VISIBLE},
                                           {IDCANCEL, "BUTTON", "Cancel", 68, 50, 50, 14,
                                            BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
                                       }};
const kv::DialogTemplateRegistration kProgressRegistration(IDD_WIA_PROGRESS, kProgressTemplate);

const DialogTemplate kCameraSelectTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    274,
    150,
    "Kamera auswählen",
    "MS Sans Serif",
    8,
    {
        {1503, "STATIC", "Bitte wählen Sie die Kamera, von der Sie Bilder übernehmen möchten:", 7, 7, 260, 10,
         SS_LEFT | WS_VISIBLE},
        {IDC_CAMERA_LIST, "SysListView32", "", 7, 20, 260, 100,
         LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
        {IDOK, "BUTTON", "OK", 154, 128, 55, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        {IDCANCEL, "BUTTON", "Abbrechen", 212, 128, 55, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
    }};
const kv::DialogTemplateRegistration kCameraSelectRegistration(IDD_CAMERA_SELECT, kCameraSelectTemplate);

// The list allows several selected pictures by default; OnInitDialog adds LVS_SINGLESEL when just
// one may be chosen.
const DialogTemplate kCameraPicturesTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    320,
    230,
    "Bilder von der Kamera",
    "MS Sans Serif",
    8,
    {
        {1504, "STATIC", "Bitte wählen Sie die Bilder, die Sie übernehmen möchten:", 7, 7, 306, 10,
         SS_LEFT | WS_VISIBLE},
        {IDC_CAMERA_PICTURES, "SysListView32", "", 7, 20, 306, 180,
         LVS_ICON | LVS_AUTOARRANGE | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
        {IDOK, "BUTTON", "Übernehmen", 200, 208, 55, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        {IDCANCEL, "BUTTON", "Abbrechen", 258, 208, 55, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
    }};
const kv::DialogTemplateRegistration kCameraPicturesRegistration(IDD_CAMERA_PICTURES, kCameraPicturesTemplate);

// Size in pixels of both the generated thumbnails and the image list's cells. The two must agree,
// since an image list holds images of one fixed size.
constexpr int kThumbWidth = 96;
constexpr int kThumbHeight = 72;
constexpr size_t kBandBytes = 65536;

}  // namespace

// --- The progress dialog ------------------------------------------------------------------

CProgressDlg::CProgressDlg(CWnd* parent) : CDialog(&kProgressTemplate, parent) {
  m_nIDTemplate = IDD_WIA_PROGRESS;
  // The dialog is modeless: it is created and shown right here, and pumping events once lets it
  // paint before the caller starts its work. If creation fails, the object stays usable, because
  // the setters and the destructor check for a window first.
  CreateIndirect(&kProgressTemplate, parent);
  if (GetSafeHwnd()) {
    CenterWindow(parent);
    ShowWindow(SW_SHOW);
    kv::PumpUiEvents();
  }
}

CProgressDlg::~CProgressDlg() {
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CProgressDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SendDlgItemMessage(IDC_WIA_PROGRESS_BAR, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
  return TRUE;
}

BOOL CProgressDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDCANCEL) {
    // Cancelling only raises the counter and leaves the window open, since the transfer still
    // needs time to wind down. Further clicks raise it again, which changes nothing: readers test
    // for nonzero.
    cancelled_.fetch_add(1);
    SetDlgItemText(IDCANCEL, kv::LoadString(kStrPleaseWait));
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CProgressDlg::SetMessage(const std::string& text) {
  if (GetSafeHwnd()) SetDlgItemText(IDC_WIA_PROGRESS_TEXT, text);
}

void CProgressDlg::SetPercent(int percent) {
  if (GetSafeHwnd()) SendDlgItemMessage(IDC_WIA_PROGRESS_BAR, PBM_SETPOS, WPARAM(percent));
}

// --- The camera list ---------------------------------------------------------------------

CCameraSelectDlg::CCameraSelectDlg(const std::vector<kv::camera::CameraInfo>& cameras, CWnd* parent)
    : CDialog(&kCameraSelectTemplate, parent), cameras_(cameras) {
  // `cameras_` refers to the caller's vector, which must stay alive and unchanged while the dialog
  // exists.
  m_nIDTemplate = IDD_CAMERA_SELECT;
}

BOOL CCameraSelectDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CAMERA_LIST));
  if (!list) return TRUE;
  list->InsertColumn(0, "Kamera", LVCFMT_LEFT, 200);
  list->InsertColumn(1, "Anschluss", LVCFMT_LEFT, 180);
  for (const kv::camera::CameraInfo& camera : cameras_) {
    // Rows are appended in vector order, so a row number doubles as the index into `cameras_` that
    // GetChoice hands back.
    const int row = list->InsertItem(list->GetItemCount(), camera.model);
    if (row >= 0) list->SetItemText(row, 1, camera.port);
  }
  if (!cameras_.empty()) list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  return TRUE;
}

void CCameraSelectDlg::OnOK() {
  auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CAMERA_LIST));
  choice_ = list ? list->GetNextItem(-1, LVNI_SELECTED) : -1;
  // With no row selected the dialog stays open, so IDOK comes with a valid row.
  if (choice_ < 0) return;
  CDialog::OnOK();
}

BOOL CCameraSelectDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  // A double click counts as OK. Going through OnOK keeps its selection check, so a double click
  // that leaves nothing selected does not close the dialog.
  if (header && header->idFrom == IDC_CAMERA_LIST && header->code == NM_DBLCLK) {
    OnOK();
    return TRUE;
  }
  return CDialog::OnNotify(wParam, lParam, result);
}

// --- The camera's pictures -----------------------------------------------------------------

namespace {

// Runs are numbered across all dialogs, so a thumbnail never meets a later dialog's items.
std::atomic<uint64_t> g_lastCameraRun{0};

// The camera's preview of `picture` as a thumbnail of the list; null when it cannot be had.
std::shared_ptr<const CPictureInfo> MakeCameraThumbnail(kv::camera::Camera& camera,
                                                        const kv::camera::PictureRef& picture) {
  // Runs on the thumbnail worker. An empty preview, a missing manager, undecodable data or a
  // failed scaling all end in null, which TakeThumbnail ignores, so the item simply stays without
  // an image.
  const std::string bytes = camera.Thumbnail(picture);
  if (bytes.empty() || !g_pExtMgr) return nullptr;
  const std::string type = kv::camera::PictureExtension(picture);
  const kv::GlobalMemory block = kv::GlobalMemory::CopyOf(bytes);
  std::unique_ptr<CPictureInfo> mask;
  std::unique_ptr<CPictureInfo> source =
      g_pExtMgr->LoadFromMemory(&block, (unsigned long)bytes.size(), type.empty() ? "jpg" : type, mask);
  auto thumbnail = std::make_shared<CPictureInfo>();
  if (!source || !thumbnail->CreateThumbnail(CSize(kThumbWidth, kThumbHeight), RGB(255, 255, 255), source.get()))
    return nullptr;
  return thumbnail;
}

}  // namespace

// What the worker shares with the dialog: the pictures asked for, in the order asked. The
// worker never touches the dialog; it posts each thumbnail to the user-interface thread.
struct CCameraPicturesDlg::Loader {
  // The picture list is copied, so the worker does not depend on the caller's vector, but the
  // camera is only borrowed and must outlive the worker's run.
  Loader(kv::camera::Camera& camera, std::vector<kv::camera::PictureRef> pictures, HWND dialog, uint64_t run)
      : camera(camera), pictures(std::move(pictures)), dialog(dialog), run(run) {}

  // Serves requests in order until told to stop. The lock covers only the queue; the slow camera
  // read happens outside it, so Ask and Close do not hold up the user interface for the length of
  // a read.
  void Run(const std::atomic<bool>& stop) {
    for (;;) {
      int index = -1;
      {
        std::unique_lock<std::mutex> hold(lock);
        // Setting `stop` does not signal `wake`, so a sleeping worker would not notice it. That is
        // why Close has to be called before the worker is stopped.
        wake.wait(hold, [&] { return closed || stop || !wanted.empty(); });
        // Checked before the queue is touched, so requests still waiting at closing time are
        // dropped rather than loaded.
        if (closed || stop) return;
        index = wanted.front();
        wanted.pop_front();
      }
      std::shared_ptr<const CPictureInfo> thumbnail = MakeCameraThumbnail(camera, pictures[size_t(index)]);
      // The task carries the window handle and not a dialog pointer, since the dialog may be gone
      // when it runs. The lookup then yields null, or, if the handle was reused, a dialog whose
      // run number differs.
      kv::PostToUiThread([dialog = dialog, run = run, index, thumbnail] {
        if (auto* shown = dynamic_cast<CCameraPicturesDlg*>(CWnd::FromHandle(dialog)))
          shown->TakeThumbnail(run, index, thumbnail);
      });
    }
  }
  void Ask(int index) {
    {
      std::lock_guard<std::mutex> hold(lock);
      wanted.push_back(index);
    }
    wake.notify_one();
  }
  void Close() {
    {
      std::lock_guard<std::mutex> hold(lock);
      // Set under the lock so that the change cannot fall between the worker's check of the
      // condition and its going to sleep, where the wakeup would be lost.
      closed = true;
    }
    wake.notify_all();
  }

  kv::camera::Camera& camera;
  const std::vector<kv::camera::PictureRef> pictures;
  const HWND dialog;
  // Compared in TakeThumbnail to reject results that belong to another dialog's loader.
  const uint64_t run;
  std::mutex lock;
  std::condition_variable wake;
  std::deque<int> wanted;
  bool closed = false;
};

CCameraPicturesDlg::CCameraPicturesDlg(kv::camera::Camera& camera, const std::vector<kv::camera::PictureRef>& pictures,
                                       bool single, CWnd* parent)
    : CDialog(&kCameraPicturesTemplate, parent), camera_(camera), pictures_(pictures), single_(single) {
  m_nIDTemplate = IDD_CAMERA_PICTURES;
}

CCameraPicturesDlg::~CCameraPicturesDlg() { StopThumbnails(); }

BOOL CCameraPicturesDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CAMERA_PICTURES));
  if (!list) return TRUE;
  if (single_) list->ModifyStyle(0, LVS_SINGLESEL);
  images_ = std::make_unique<CImageList>();
  if (images_->Create(kThumbWidth, kThumbHeight, ILC_COLOR24 | ILC_MASK, 0, 1)) {
    list->SetImageList(images_.get(), LVSIL_NORMAL);
    // Leaves room around each image and for its title: cells are 96 + 24 = 120 pixels wide and 72
    // + 30 = 102 high.
    list->SetIconSpacing(kThumbWidth + 24, kThumbHeight + 30);
  }
  for (const kv::camera::PictureRef& picture : pictures_) {
    // LVITEM takes a pointer to non-const text, hence the local copy, which only has to last
    // through InsertItem. Items start without an image and get one when their thumbnail arrives.
    std::string title = picture.name;
    LVITEM item{LVIF_TEXT | LVIF_IMAGE, list->GetItemCount(), 0, 0, 0, title.data(), 0, I_IMAGENONE, 0, 0};
    list->InsertItem(&item);
  }
  // One flag per list item. It must be sized before the first request, because
  // RequestShownThumbnails skips indices beyond its end.
  requested_.assign(pictures_.size(), false);
  if (!pictures_.empty()) {
    list->SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    loader_ = std::make_shared<Loader>(camera_, pictures_, GetSafeHwnd(), ++g_lastCameraRun);
    worker_.Start([loader = loader_](const std::atomic<bool>& stop) { loader->Run(stop); }, [] {});
    // The pictures in sight are known once the dialog shows and its list has laid them out.
    kv::PostToUiThread([dialog = GetSafeHwnd()] {
      if (auto* shown = dynamic_cast<CCameraPicturesDlg*>(CWnd::FromHandle(dialog))) shown->RequestShownThumbnails();
    });
  }
  return TRUE;
}

void CCameraPicturesDlg::RequestShownThumbnails() {
  auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CAMERA_PICTURES));
  if (!list || !loader_) return;
  CRect client;
  list->GetClientRect(&client);
  // Goes over all items and asks for those whose rectangle overlaps the client area, even partly.
  // With a client height of 200 and rows starting at 0, 102 and 204, the first two rows are asked
  // for and the third waits for a scroll.
  for (int index = 0; index < list->GetItemCount() && size_t(index) < requested_.size(); ++index) {
    if (requested_[size_t(index)]) continue;
    CRect item;
    if (!list->GetItemRect(index, &item, LVIR_BOUNDS)) continue;
    CRect seen;
    if (!seen.IntersectRect(item, client)) continue;
    // The flag is not cleared again, so a picture is asked for once per dialog, even if its
    // thumbnail could not be made.
    requested_[size_t(index)] = true;
    loader_->Ask(index);
  }
}

void CCameraPicturesDlg::TakeThumbnail(uint64_t run, int index, const std::shared_ptr<const CPictureInfo>& thumbnail) {
  auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CAMERA_PICTURES));
  // Results arrive later through the message queue, so everything is checked again here: the list,
  // the run, the image list and the index. A null thumbnail means that the preview failed.
  if (!list || !loader_ || run != loader_->run || !thumbnail || !images_ || index >= list->GetItemCount()) return;
  const std::unique_ptr<CBitmap> bitmap = thumbnail->CreateBitmap();
  // Magenta is the mask colour, so pixels of exactly that colour turn transparent in the list.
  const int image = bitmap ? images_->Add(bitmap.get(), RGB(255, 0, 255)) : -1;
  if (image < 0) return;
  LVITEM item{LVIF_IMAGE, index, 0, 0, 0, nullptr, 0, image, 0, 0};
  list->SetItem(&item);
  list->SendMessage(LVM_REDRAWITEMS, WPARAM(index), LPARAM(index));
}

void CCameraPicturesDlg::StopThumbnails() {
  // Closing first wakes a worker that sleeps on the queue; only then can stopping it succeed. This
  // runs from OnOK, OnCancel, OnDestroy and the destructor, so it has to bear being repeated and
  // being called when no loader was ever made.
  if (loader_) loader_->Close();
  worker_.Stop();
}

void CCameraPicturesDlg::OnOK() {
  auto* list = dynamic_cast<CListCtrl*>(GetDlgItem(IDC_CAMERA_PICTURES));
  choice_.clear();
  // Starting at -1 finds the first selected row, and each further call continues after the last
  // one, so the choice comes out in ascending list order.
  for (int row = list ? list->GetNextItem(-1, LVNI_SELECTED) : -1; row >= 0; row = list->GetNextItem(row, LVNI_SELECTED))
    choice_.push_back(row);
  // Nothing selected keeps the dialog open, and the thumbnails go on loading because the worker
  // has not been stopped yet.
  if (choice_.empty()) return;
  // The transfer that follows needs the camera.
  StopThumbnails();
  CDialog::OnOK();
}

void CCameraPicturesDlg::OnCancel() {
  StopThumbnails();
  CDialog::OnCancel();
}

void CCameraPicturesDlg::OnDestroy() {
  StopThumbnails();
  CDialog::OnDestroy();
}

BOOL CCameraPicturesDlg::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) {
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header && header->idFrom == IDC_CAMERA_PICTURES && header->code == NM_DBLCLK) {
    OnOK();
    return TRUE;
  }
  // After a scroll other pictures may be in sight, so their thumbnails are requested now. The
  // notification still goes on to the base class.
  if (header && header->idFrom == IDC_CAMERA_PICTURES && header->code == LVN_ENDSCROLL) RequestShownThumbnails();
  return CDialog::OnNotify(wParam, lParam, result);
}

namespace WiaWrap {

HRESULT ShowTransferProgress(long statusFlags, long percentComplete, void* parameter) {
  auto* dialog = static_cast<CProgressDlg*>(parameter);
  if (!dialog) return kE_POINTER;
  // Cancellation is checked before the status, so a cancelled transfer gets kS_FALSE whatever is
  // being reported. An unknown status is refused without touching the dialog.
  if (dialog->IsCancelled()) return kS_FALSE;
  unsigned text = 0;
  switch (statusFlags) {
    case kStatusFromDevice: text = kStrFromDevice; break;
    case kStatusProcessing: text = kStrProcessing; break;
    case kStatusToClient: text = kStrToProgram; break;
    default: return kE_INVALIDARG;
  }
  dialog->SetMessage(kv::Format(kv::LoadString(text).c_str(), int(percentComplete)));
  dialog->SetPercent(int(percentComplete));
  return kS_OK;
}

namespace {

// One picture read on a worker; its pieces come to the user-interface thread, which
// hands them to the data callback and keeps the windows painting meanwhile.
struct Transfer {
  // Guards `pieces`, `finished`, `stop` and `result`, which both threads use.
  std::mutex lock;
  // Signalled when the queue was emptied or `stop` was set; the worker waits on it while the queue
  // is full.
  std::condition_variable space;
  struct Piece {
    uint64_t offset;
    // An owned copy, since the piece is delivered later, after the camera's read callback has
    // returned.
    std::string bytes;
    uint64_t total;
  };
  std::deque<Piece> pieces;
  bool finished = false;
  bool stop = false;
  kv::camera::FetchResult result = kv::camera::FetchResult::kFailed;
};

// Bounds the memory when the data callback is slower than the camera. With pieces of at most
// kBandBytes, 8 * 65536 = 524288 bytes wait in the queue, besides the batch being delivered.
constexpr size_t kQueuedPieces = 8;

int Percent(uint64_t done, uint64_t total) {
  // A total of 0 gives 0 instead of a division by zero, and the result is capped: 150000 of 600000
  // gives 25, while 70000 of 60000 gives 100 rather than 116.
  if (total == 0) return 0;
  return int(std::min<uint64_t>(100, done * 100 / total));
}

// Fetches `picture` and feeds it to `callback` as header, data and termination messages.
HRESULT TransferPicture(kv::camera::Camera& camera, const kv::camera::PictureRef& picture, WiaFormat format,
                        CDataCallback& callback, const std::atomic<int>* cancel) {
  auto transfer = std::make_shared<Transfer>();
  // The worker captures `camera` by reference and `cancel` as a pointer. That holds because every
  // path below waits for it and joins it before the function returns.
  std::thread worker([&camera, picture, transfer, cancel] {
    const kv::camera::FetchResult result = camera.Fetch(
        picture, kBandBytes, [&](uint64_t offset, const uint8_t* data, size_t length, uint64_t total) {
          std::unique_lock<std::mutex> hold(transfer->lock);
          transfer->space.wait(hold, [&] { return transfer->stop || transfer->pieces.size() < kQueuedPieces; });
          // Returning false makes Fetch give up. The check comes after the wait, so a worker held
          // up by a full queue also notices the stop once it is woken.
          if (transfer->stop || (cancel && cancel->load() != 0)) return false;
          transfer->pieces.push_back({offset, std::string(reinterpret_cast<const char*>(data), length), total});
          return true;
        });
    // Result and flag change under one lock, so whoever sees `finished` set also sees the final
    // result.
    std::lock_guard<std::mutex> hold(transfer->lock);
    transfer->result = result;
    transfer->finished = true;
  });
  WiaDataHeader header;
  header.format = format;
  HRESULT hr = callback.BandedDataCallback(kMsgStatus, kStatusFromDevice, 0, 0, 0, nullptr);
  if (hr == kS_OK) hr = callback.BandedDataCallback(kMsgDataHeader, 0, 0, 0, sizeof(header), &header);
  for (;;) {
    // A refusal by the callback leaves the loop instead of returning, because destroying a thread
    // that was not joined would terminate the program.
    if (hr != kS_OK) break;
    std::deque<Transfer::Piece> ready;
    bool finished = false;
    {
      std::lock_guard<std::mutex> hold(transfer->lock);
      // The whole queue is taken in one swap and `finished` is read under the same lock. Finished
      // with an empty batch thus proves that no piece is left; finished with a full batch takes
      // one more round to find that out.
      ready.swap(transfer->pieces);
      finished = transfer->finished;
    }
    transfer->space.notify_all();
    // Delivery happens without the lock, so the worker can refill the queue meanwhile. A piece of
    // 65536 bytes at offset 65536 of 262144 is reported as 50 percent.
    for (const Transfer::Piece& piece : ready) {
      hr = callback.BandedDataCallback(kMsgData, kStatusFromDevice,
                                       Percent(piece.offset + piece.bytes.size(), piece.total), int64_t(piece.offset),
                                       int64_t(piece.bytes.size()), piece.bytes.data());
      if (hr != kS_OK) break;
    }
    if (hr != kS_OK || (finished && ready.empty())) break;
    // Only when nothing is waiting does the loop pump events and pause, which keeps the windows
    // alive without spinning.
    if (ready.empty()) {
      kv::PumpUiEventsDroppingClose();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  {
    std::lock_guard<std::mutex> hold(transfer->lock);
    // Set after a complete transfer too, where it no longer matters. After a refusal it frees a
    // worker that waits for space in the queue.
    transfer->stop = true;
  }
  transfer->space.notify_all();
  // The worker leaves at the next piece or at the camera library's next cancel check.
  while (true) {
    {
      std::lock_guard<std::mutex> hold(transfer->lock);
      if (transfer->finished) break;
    }
    // Events are pumped until the worker reports its end, since joining at once could freeze the
    // windows for as long as the camera read lasts.
    kv::PumpUiEventsDroppingClose();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  worker.join();
  // The callback's own result goes first: when it stopped the transfer, the fetch result merely
  // reflects that stop.
  if (hr != kS_OK) return hr;
  switch (transfer->result) {
    case kv::camera::FetchResult::kDone: break;
    case kv::camera::FetchResult::kCancelled: return kS_FALSE;
    case kv::camera::FetchResult::kTooLarge: return kE_OUTOFMEMORY;
    case kv::camera::FetchResult::kFailed: return kE_FAIL;
  }
  // The termination message is sent only after a complete fetch, so the callback does not see it
  // for a picture that was cut short.
  return callback.BandedDataCallback(kMsgTermination, 0, 100, 0, 0, nullptr);
}

// What both acquisitions share: the choice of camera and pictures, then each picture
// through `each`.
HRESULT Acquire(CWnd* parent, long flags, kv::camera::Context* devMgr, const kv::camera::CameraInfo* rootItem,
                ProgressFn progress, void* progressParameter, WiaFormat* format, long* count,
                std::vector<std::string>* streams, bool toFile, const std::string& destination) {
  // Declared before `camera`, so a context made here is destroyed after the camera opened from it.
  std::unique_ptr<kv::camera::Context> ownContext;
  if (!devMgr) {
    ownContext = std::make_unique<kv::camera::Context>();
    if (!ownContext->IsValid()) return kE_FAIL;
    devMgr = ownContext.get();
  }
  kv::camera::CameraInfo chosen;
  if (rootItem) {
    chosen = *rootItem;
  } else {
    WriteLog("1. Display the device selection common dialog\n");
    std::vector<kv::camera::CameraInfo> cameras;
    kv::camera::ListCameras(*devMgr, cameras);
    if (cameras.empty()) {
      kv::ShowMessage(kStrNoCamera, kv::MB_OK | kv::MB_ICONWARNING);
      return kS_FALSE;
    }
    if (cameras.size() == 1) {
      chosen = cameras.front();
    } else {
      CCameraSelectDlg dialog(cameras, parent);
      if (dialog.DoModal() != IDOK || dialog.GetChoice() < 0 || size_t(dialog.GetChoice()) >= cameras.size())
        return kS_FALSE;
      chosen = cameras[size_t(dialog.GetChoice())];
    }
  }
  std::unique_ptr<kv::camera::Camera> camera = kv::camera::Camera::Open(*devMgr, chosen);
  if (!camera) return kE_FAIL;
  WriteLog("WIA: Device selected\n");
  WriteLog("WIA: Display the image selection common dialog\n");
  std::vector<kv::camera::PictureRef> pictures;
  if (!camera->ListPictures(pictures)) {
    WriteLog("WIA: Error:  Failed image selection dialog\n");
    return kE_FAIL;
  }
  std::vector<int> selected;
  {
    // The inner scope ends the dialog, and with it the thumbnail worker, before the transfer uses
    // the camera. With no pictures at all, OK has nothing to select and only cancelling remains,
    // which gives kS_FALSE.
    CCameraPicturesDlg dialog(*camera, pictures, (flags & kSinglePicture) != 0, parent);
    if (dialog.DoModal() != IDOK) return kS_FALSE;
    selected = dialog.GetChoice();
  }
  // A camera has no document feeder: the feeder step of scanners does not arise here.
  std::unique_ptr<CProgressDlg> dialog;
  // With a progress function from the caller there is no dialog and no cancel counter; the
  // transfer then ends early only through the callback's result or a failed fetch.
  if (!progress) {
    dialog = std::make_unique<CProgressDlg>(parent);
    progress = &ShowTransferProgress;
    progressParameter = dialog.get();
  }
  WriteLog("WIA: Create the data callback interface\n");
  std::vector<std::string> toFileStreams;
  long toFileCount = 0;
  // For a file the callback collects into local storage, so the caller's count stays 0 and its
  // streams stay empty.
  CDataCallback callback(progress, progressParameter, toFile ? &toFileCount : count,
                         toFile ? &toFileStreams : streams);
  WriteLog("WIA: plCount = %d\n", int(*count));
  WriteLog("WIA: Start the transfer of the selected items count = %d\n", int(selected.size()));
  // Worked out once, before the loop: `*format` is overwritten for each picture, and reading it
  // again would bind later pictures to the first one's format. A null `format` means BMP for a
  // file and any format for memory.
  const WiaFormat wanted = toFile && !format ? WiaFormat::kBmp : format ? *format : WiaFormat::kNone;
  devMgr->SetCancelCounter(dialog ? &dialog->CancelCounter() : nullptr);
  // The windows go on painting during the transfer but take no input, so that nothing
  // starts a second transfer or changes the side meanwhile; the progress dialog stays usable.
  const bool disable = parent && parent->GetSafeHwnd() && parent->IsWindowEnabled();
  if (disable) parent->EnableWindow(FALSE);
  HRESULT result = kS_OK;
  for (int index : selected) {
    if (index < 0 || size_t(index) >= pictures.size()) continue;
    const kv::camera::PictureRef& picture = pictures[size_t(index)];
    WriteLog("WIA: Set the transfer type\n");
    // The picture comes as the camera keeps it; another format cannot be had from it.
    const WiaFormat own = FormatOfExtension(kv::camera::PictureExtension(picture));
    if (own == WiaFormat::kNone) {
      WriteLog("WIA: Error: Failed to read the preferred format\n");
      result = kE_FAIL;
      break;
    }
    WriteLog("WIA: Set the transfer format\n");
    // Formats are compared by extension, so two values that share an extension count as the same.
    if (wanted != WiaFormat::kNone && FormatExtension(wanted) != FormatExtension(own)) {
      WriteLog("WIA: Error: Failed to set the transfer format\n");
      result = kE_FAIL;
      break;
    }
    if (format) *format = own;
    WriteLog("WIA: Start the transfer\n");
    result = TransferPicture(*camera, picture, own, callback, dialog ? &dialog->CancelCounter() : nullptr);
    // The first picture that fails or is cancelled ends the whole run. Leaving by break, not
    // return, matters here: the parent must be enabled again and the cancel counter detached
    // below.
    if (result != kS_OK) {
      WriteLog(toFile ? "WIA: Error: idtGetData() failed\n" : "WIA: Error: idtGetBandedData() failed\n");
      break;
    }
    if (toFile && !toFileStreams.empty()) {
      WriteLog("WIA: : idtGetData() succeeded\n");
      // Truncating lets each picture replace the one before it. The path is taken as UTF-8.
      std::ofstream out(std::filesystem::u8path(destination), std::ios::binary | std::ios::trunc);
      out.write(toFileStreams.back().data(), std::streamsize(toFileStreams.back().size()));
      // Only one picture at a time is held in memory, and back() belongs to the picture just
      // transferred.
      toFileStreams.clear();
      // One check after flushing catches a file that could not be opened as well as a failed
      // write, since the stream keeps its error state.
      if (!out.flush()) {
        result = kE_FAIL;
        break;
      }
    }
  }
  if (disable) parent->EnableWindow(TRUE);
  // The counter lives in the progress dialog, which is destroyed on return, while a context passed
  // in by the caller lives on and would keep a dangling pointer.
  devMgr->SetCancelCounter(nullptr);
  return result;
}

}  // namespace

HRESULT WiaGetImage(CWnd* parent, long, long flags, long, kv::camera::Context* devMgr,
                    const kv::camera::CameraInfo* rootItem, ProgressFn progress, void* progressParameter,
                    WiaFormat* format, long* count, std::vector<std::string>* streams) {
  WriteLog("WIA: on XP system\n");
  // Both pointers are needed before anything is shown, because Acquire reads `*count` for its log.
  // Of the three numbers only `flags` is used.
  if (!count || !streams) return kE_POINTER;
  *count = 0;
  streams->clear();
  return Acquire(parent, flags, devMgr, rootItem, progress, progressParameter, format, count, streams, false, {});
}

HRESULT WiaGetImageToFile(CWnd* parent, long, long flags, long, kv::camera::Context* devMgr,
                          const kv::camera::CameraInfo* rootItem, ProgressFn progress, void* progressParameter,
                          WiaFormat* format, long* count, std::vector<std::string>* streams,
                          const std::string& destination) {
  WriteLog("WIA: on Win Millenium system\n");
  // `count` and `streams` are required here as well, though they come back as 0 and empty: the
  // pictures go to `destination`.
  if (!count || !streams) return kE_POINTER;
  *count = 0;
  streams->clear();
  return Acquire(parent, flags, devMgr, rootItem, progress, progressParameter, format, count, streams, true,
                 destination);
}

}  // namespace WiaWrap
