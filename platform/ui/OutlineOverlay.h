#pragma once
// A frame outline drawn over whatever the screen shows: a transparent, click-through,
// frameless window over an area that shows one black rectangle outline 2 pixels wide at
// a time. Where no such window can show (the offscreen platform), it draws nothing.
#include <memory>

#include "platform/GdiTypes.h"

class QWidget;

namespace kv {

class OutlineOverlay {
 public:
  // `area` in screen coordinates: every frame shown must lie inside it.
  explicit OutlineOverlay(const CRect& area);
  ~OutlineOverlay();
  OutlineOverlay(const OutlineOverlay&) = delete;
  OutlineOverlay& operator=(const OutlineOverlay&) = delete;

  // Replaces the outline shown by `frame` (screen coordinates) and paints it now.
  void ShowFrame(const CRect& frame);
  bool IsShown() const { return widget_ != nullptr; }

 private:
  std::unique_ptr<QWidget> widget_;
};

}  // namespace kv
