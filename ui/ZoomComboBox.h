#pragma once
// The editors' zoom box: a skinned combo box whose list offers fixed zooms and whose
// edit field takes a typed percentage. Choices go to the notify window as the zoom
// request WM_USER+322: (list position + 1, 0) for a list entry, (0, percent) for a typed
// value from 1 to 1000. The edit field is part of the combo box window here, so the box
// itself sees Enter there.
#include <functional>
#include <string>

#include "ui/XMLComboBox.h"

constexpr UINT WM_ZOOM_REQUEST = WM_USER + 322;

class CZoomComboBox : public CXMLComboBox {
  DECLARE_DYNAMIC(CZoomComboBox)

 public:
  static constexpr int kMinZoom = 1;
  static constexpr int kMaxZoom = 1000;

  // Shows "75 %" for 75.
  void SetZoomText(int percent);
  // A typed zoom: the number at the start of `text`; outside 1..1000 the current zoom
  // comes back and nothing is sent.
  void OnZoomText(const std::string& text);

  // The zoom shown now in the main window; 100 until someone tells otherwise.
  using ZoomSource = std::function<int()>;
  static void SetCurrentZoomSource(ZoomSource source);

 protected:
  void OnSelEndOk() override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
};
