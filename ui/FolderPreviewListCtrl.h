#pragma once
// An icon list of picture thumbnails on a fixed grid. Browsing (SetFolder) shows every
// picture file of one folder at once and a worker thread makes the thumbnails one by one;
// collecting (AddFile / RemoveFile) adds single files with their thumbnails made at once.
// Selected pictures can be dragged out; the parent decides where they may drop.
//
// One thumbnail worker runs in the whole process: starting one stops the one before. The
// worker only makes pictures and posts them; this control, on the user-interface thread,
// alone touches the items and the image list and drops results of an earlier run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageList.h"
#include "platform/ui/ListCtrl.h"

// Sent to the parent while dragging, the mouse's screen position as MAKELONG(x, y) in
// wParam: CANDROP (lParam 0) answers non-zero when a drop there would be taken; DROP
// (lParam the control) hands the drop over.
constexpr UINT WM_PREVIEW_CANDROP = WM_USER + 1723;
constexpr UINT WM_PREVIEW_DROP = WM_USER + 1724;

class CPictureInfo;

class CFolderPreviewListCtrl : public CListCtrl {
  DECLARE_DYNAMIC(CFolderPreviewListCtrl)

 public:
  enum class Mode : uint8_t { Empty = 0, Folder = 1, Files = 2 };

  CFolderPreviewListCtrl();
  ~CFolderPreviewListCtrl() override;

  // An accepted extension with its dot (".jpg"); compared without regard to case.
  void AddExtension(const std::string& extension) { extensions_.push_back(extension); }
  bool IsImageFile(const std::string& path) const;

  // Browses `path` (null: only empties the list). False when the folder cannot be read.
  BOOL SetFolder(const char* path);
  // Adds one picture (null: only empties a list that does not collect); false when its
  // thumbnail cannot be made or, refusing duplicates, the file is already listed.
  BOOL AddFile(const char* path, BOOL refuseDuplicates);
  BOOL RemoveFile(const char* path);
  // Append the full paths of the selected or of all items, in item order.
  void GetSelectedFiles(std::vector<std::string>& files) const;
  void GetAllFiles(std::vector<std::string>& files) const;
  void ArrangeItems();

  Mode GetMode() const { return mode_; }
  bool IsDragging() const { return dragging_; }
  // The thumbnail run started by the last SetFolder is still going.
  bool IsThumbnailRunActive() const;

  // Item `index`'s top-left corner on the grid for a client `clientWidth` pixels wide.
  CPoint GridPosition(int index, int clientWidth) const;

  // Every thumbnail worker of the process has ended (tests and shutdown).
  static void StopThumbnailWorker();

 protected:
  void PreSubclassWindow() override;
  void OnDestroy() override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  struct Job;
  friend struct Job;
  bool CreateImageList();
  void ClearItems();
  int AppendItem(const std::string& path, int image);
  // A thumbnail the run `run` made for `path`; null when it could not be made.
  void TakeThumbnail(uint64_t run, const std::string& path, std::shared_ptr<const CPictureInfo> thumbnail);
  int AddThumbnailImage(const CPictureInfo& thumbnail);
  void OnBeginDrag();

  std::unique_ptr<CImageList> imageList_;
  int horzSpacing_ = 20;
  int vertSpacing_ = 20;
  int thumbWidth_ = 96;
  int thumbHeight_ = 96;
  std::vector<std::string> extensions_;
  std::vector<std::string> files_;  // the full path of every item, in item order
  bool dragging_ = false;
  Mode mode_ = Mode::Empty;
  uint64_t run_ = 0;  // the thumbnail run whose results the items take
  bool runActive_ = false;
};
