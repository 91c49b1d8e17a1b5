// Builds skinned windows and skinned dialogs from arbitrary bytes read as a skin element:
// scroll-view frames with their views, bars and rulers, combo boxes and zoom boxes, and
// dialogs with nested dialogs. Then it scrolls, resizes, paints, types a zoom and closes
// them. Damaged descriptions must give fewer controls, never a crash or a hang.
#include <cstdint>
#include <string>

#include "foundation/Xml.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "tests/fuzz/FuzzSkinWindow.h"
#include "ui/XMLDialog.h"
#include "ui/XMLDibWnd.h"
#include "ui/XMLRulerWnd.h"
#include "ui/XMLScrollView.h"
#include "ui/XMLScrollViewFrame.h"
#include "ui/ZoomComboBox.h"

namespace {

class FuzzView : public CXMLScrollView {};

void ExerciseFrame(CXMLScrollViewFrame* frame, uint8_t seed) {
  const HWND hwnd = frame->GetSafeHwnd();
  frame->ShowRulers(seed & 1);
  if (CXMLScrollView* view = frame->GetView()) {
    view->SetViewSize(100 + seed * 7, 50 + seed * 11);
    view->ScrollToPosition(CPoint(seed * 3, -seed));
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(7, 0), 0);
    view->SendMessage(WM_HSCROLL, MAKEWPARAM(5, seed), 0);
    view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
  }
  if (!IsWindow(hwnd)) return;
  frame->SetRulerOffset(seed, -seed);
  frame->SetRulerZoom(seed % 3 == 0 ? 0 : seed, seed / 2);
  frame->SetRulerUnitScale(seed / 64.0, 3.0);
  frame->ShowMousePosition(CPoint(seed, seed));
  frame->RedrawWindow();
}

void Exercise(CXMLDibWnd* wnd, uint8_t seed) {
  for (CWnd* child : wnd->GetChildList()) {
    const HWND hwnd = child->GetSafeHwnd();
    if (auto* frame = dynamic_cast<CXMLScrollViewFrame*>(child)) {
      ExerciseFrame(frame, seed);
    } else if (auto* zoom = dynamic_cast<CZoomComboBox*>(child)) {
      zoom->AddString("100 %");
      zoom->SetNotifyWnd(wnd);
      zoom->OnZoomText(seed & 1 ? "250" : "99999999999999999999 %");
      zoom->SetCurSel(0);
    }
    if (!IsWindow(hwnd)) break;  // the child list changed under us
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static bool views = [] {
    CXMLScrollViewFrame::SetViewFactory([](const std::string&) -> CXMLScrollView* { return new FuzzView; });
    return true;
  }();
  (void)views;
  XmlDocument doc;
  XmlElement root = kv::fuzz::ReadSkinElement(bytes, size, doc);
  if (!root) return 0;
  const uint8_t seed = size ? bytes[size / 2] : 0;

  kv::fuzz::RunSkinnedWindow(root, [seed](CXMLDibWnd* wnd) { Exercise(wnd, seed); });

  {
    CXMLDialog dialog(nullptr);
    dialog.SetSkinNode(root);
    if (dialog.Create(CXMLDialog::IDD, nullptr)) {
      const HWND dlg = dialog.GetSafeHwnd();
      dialog.ShowWindow(SW_SHOW);
      kv::uitest::Pump();
      for (WPARAM id : {WPARAM(1000), WPARAM(4000), WPARAM(8000)})
        if (IsWindow(dlg)) dialog.SendMessage(WM_COMMAND, id, 0);
      if (IsWindow(dlg)) dialog.DestroyWindow();
    }
  }
  kv::uitest::Pump();
  return 0;
}
