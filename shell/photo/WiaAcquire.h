#pragma once
// Pictures from digital cameras. WiaGetImage lets the user choose a camera and its pictures and brings each
// chosen picture into memory, WiaGetImageToFile into a file. Both show the transfer's
// progress dialog unless the caller follows the progress itself.
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "foundation/WIAMgr.h"
#include "platform/Camera.h"
#include "platform/ui/Dialog.h"
#include "shell/photo/WiaDataCallback.h"
#include "ui/ThumbnailWorker.h"

class CPictureInfo;
class CWnd;


constexpr UINT IDD_WIA_PROGRESS = 806;
constexpr UINT IDC_WIA_PROGRESS_TEXT = 1286;
constexpr UINT IDC_WIA_PROGRESS_BAR = 1500;
constexpr UINT IDD_CAMERA_SELECT = 807;
constexpr UINT IDC_CAMERA_LIST = 1501;
constexpr UINT IDD_CAMERA_PICTURES = 808;
constexpr UINT IDC_CAMERA_PICTURES = 1502;

// The transfer's progress: a text, a bar and a cancel button. It lives on the user
// interface thread; the transfer runs on a worker and reads the cancel counter.
class CProgressDlg : public CDialog {
 public:
  explicit CProgressDlg(CWnd* parent);
  ~CProgressDlg() override;
  // Nonzero once the user pressed Cancel; the camera library reads it while it works.
  int IsCancelled() const { return cancelled_.load(); }
  const std::atomic<int>& CancelCounter() const { return cancelled_; }
  void SetMessage(const std::string& text);
  void SetPercent(int percent);

 protected:
  BOOL OnInitDialog() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override {}

 private:
  std::atomic<int> cancelled_{0};
};

// The cameras the library detects: the chosen one, or false when the user cancelled.
class CCameraSelectDlg : public CDialog {
 public:
  CCameraSelectDlg(const std::vector<kv::camera::CameraInfo>& cameras, CWnd* parent);
  int GetChoice() const { return choice_; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  const std::vector<kv::camera::CameraInfo>& cameras_;
  int choice_ = -1;
};

// Thumbnails of a camera's pictures; one choice or several (Shift adds a range, Ctrl one
// picture more). The pictures are listed at once; a worker asks the camera for the
// thumbnails of those in sight, in the background, and again for those a scroll brings
// into sight. The camera is the worker's while the dialog shows.
class CCameraPicturesDlg : public CDialog {
 public:
  CCameraPicturesDlg(kv::camera::Camera& camera, const std::vector<kv::camera::PictureRef>& pictures, bool single,
                     CWnd* parent);
  ~CCameraPicturesDlg() override;
  const std::vector<int>& GetChoice() const { return choice_; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy() override;
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  struct Loader;
  // Asks for the thumbnails of the pictures in sight that were not asked for yet.
  void RequestShownThumbnails();
  void TakeThumbnail(uint64_t run, int index, const std::shared_ptr<const CPictureInfo>& thumbnail);
  void StopThumbnails();

  kv::camera::Camera& camera_;
  const std::vector<kv::camera::PictureRef>& pictures_;
  bool single_;
  std::unique_ptr<class CImageList> images_;
  std::vector<int> choice_;
  std::vector<bool> requested_;
  std::shared_ptr<Loader> loader_;
  CThumbnailWorker worker_;
};

namespace WiaWrap {

// The default progress callback; `parameter` is a CProgressDlg.
HRESULT ShowTransferProgress(long statusFlags, long percentComplete, void* parameter);

// Dialog flag: one picture only.
constexpr long kSinglePicture = 2;

// Lets the user choose a camera (unless `rootItem` names one; with one camera it is
// taken without asking) and pictures of it, and brings each picture into `streams`.
// A null `devMgr` makes a context for this call. `format` in: kNone for each picture's
// own format; out: the format of the last picture. kS_FALSE when the user cancelled.
HRESULT WiaGetImage(CWnd* parent, long deviceType, long flags, long intent, kv::camera::Context* devMgr,
                    const kv::camera::CameraInfo* rootItem, ProgressFn progress, void* progressParameter,
                    WiaFormat* format, long* count, std::vector<std::string>* streams);
// The same, each picture written to `destination` in turn (the last one stays there).
HRESULT WiaGetImageToFile(CWnd* parent, long deviceType, long flags, long intent, kv::camera::Context* devMgr,
                          const kv::camera::CameraInfo* rootItem, ProgressFn progress, void* progressParameter,
                          WiaFormat* format, long* count, std::vector<std::string>* streams,
                          const std::string& destination);

}  // namespace WiaWrap
