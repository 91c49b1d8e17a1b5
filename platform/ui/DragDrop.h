#pragma once
// Drag and drop. A window becomes a drop site by registering a COleDropTarget for it;
// the target hears a drag entering, moving over and leaving the window and the drop,
// and answers with the effect it would give (copy, move, ...). Drags inside the program
// start with COleDataSource::DoDragDrop, which follows the mouse until a button is
// released (drop) or Escape is pressed (cancel); drops from other programs (files from
// a file manager, text) reach the same targets.
//
// A drag over a window without a target of its own goes to its nearest ancestor that
// has one. Points handed to the target are client coordinates of the registered window.
#include <map>
#include <string>
#include <vector>

#include "platform/GlobalMemory.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Wnd.h"

using DROPEFFECT = DWORD;
constexpr DROPEFFECT DROPEFFECT_NONE = 0;
constexpr DROPEFFECT DROPEFFECT_COPY = 1;
constexpr DROPEFFECT DROPEFFECT_MOVE = 2;
constexpr DROPEFFECT DROPEFFECT_LINK = 4;
constexpr DROPEFFECT DROPEFFECT_SCROLL = 0x80000000;

// The list of file names of a drag (what a file manager hands over).
constexpr UINT CF_HDROP = 15;

// What is being dragged: text, file names and blocks of registered formats.
class COleDataObject {
 public:
  BOOL IsDataAvailable(UINT format) const;
  // A copy of the block of that format (CF_TEXT: UTF-8 text with its terminating
  // zero); null when there is none.
  kv::GlobalMemory GetGlobalData(UINT format) const;
  std::string GetText() const;
  std::vector<std::string> GetFileNames() const;

  // Filled by the layer.
  std::map<UINT, std::string> blocks;
  std::vector<std::string> files;
  bool hasText = false;
  std::string text;
};

// The source of a drag inside the program.
class COleDataSource {
 public:
  void CacheText(const std::string& text);
  void CacheFiles(const std::vector<std::string>& files);
  void CacheGlobalData(UINT format, kv::GlobalMemory block);
  void Empty();
  // Follows the mouse until the button held at the start (the left one when none is)
  // is released over a target that accepts (the effect it gave) or not (DROPEFFECT_NONE),
  // or Escape is pressed (DROPEFFECT_NONE). Windows get no mouse messages meanwhile.
  DROPEFFECT DoDragDrop(DROPEFFECT allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);

  const COleDataObject& Data() const { return data_; }

 private:
  COleDataObject data_;
};

namespace kv {
// A window class (a view) that answers drags itself: a target registered for such a
// window passes everything on to it unless the target's handlers are overridden.
class DropSite {
 public:
  virtual ~DropSite() = default;
  virtual DROPEFFECT OnDragEnter(COleDataObject* data, DWORD keyState, CPoint point) {
    return OnDragOver(data, keyState, point);
  }
  virtual DROPEFFECT OnDragOver(COleDataObject*, DWORD, CPoint) { return DROPEFFECT_NONE; }
  virtual void OnDragLeave() {}
  virtual BOOL OnDrop(COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }
};
}  // namespace kv

class COleDropTarget {
 public:
  COleDropTarget() = default;
  COleDropTarget(const COleDropTarget&) = delete;
  COleDropTarget& operator=(const COleDropTarget&) = delete;
  virtual ~COleDropTarget();

  // One window per target, one target per window; FALSE when the window already has one.
  BOOL Register(CWnd* wnd);
  void Revoke();
  CWnd* Window() const { return wnd_; }

  // keyState: MK_ flags of the buttons and Shift/Ctrl. Enter and over answer the effect
  // the drop would have (DROPEFFECT_NONE: no drop here).
  virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
  virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point);
  virtual void OnDragLeave(CWnd* wnd);
  virtual BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point);

 private:
  CWnd* wnd_ = nullptr;
  HWND hwnd_ = nullptr;
  bool acceptedBefore_ = false;
};

namespace kv::ui {
// The target registered for a window or its nearest ancestor (null when none); `site`
// gets the registered window.
COleDropTarget* DropTargetFor(HWND hwnd, CWnd** site = nullptr);
}  // namespace kv::ui
