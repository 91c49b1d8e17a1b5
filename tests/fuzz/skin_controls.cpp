// Builds a skinned window from arbitrary bytes read as its skin element, with every skinned
// control the factory knows (scroll bars, sliders, statics, progress bars, lists), then
// fills, scrolls, resizes and destroys it. Damaged descriptions must give fewer controls,
// never a crash or a hang.
#include <cstdint>
#include <string>

#include "foundation/Xml.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "tests/fuzz/FuzzSkinWindow.h"
#include "ui/XMLDibWnd.h"
#include "ui/XMLListCtrl.h"
#include "ui/XMLScrollBar.h"
#include "ui/XMLSliderWnd.h"
#include "ui/XMLStatic.h"

namespace {

void Exercise(CXMLDibWnd* wnd) {
  for (CWnd* child : wnd->GetChildList()) {
    const HWND hwnd = child->GetSafeHwnd();
    if (auto* list = dynamic_cast<CXMLListCtrl*>(child)) {
      for (int i = 0; i < 12; ++i) list->InsertItem(i, "Zeile");
      list->UpdateScrollBar();
      list->SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 40), 0);
      list->SendMessage(WM_VSCROLL, MAKEWPARAM(CXMLScrollBar::kArrowIncrementCode, 0), 0);
    } else if (auto* bar = dynamic_cast<CXMLScrollBar*>(child)) {
      bar->SetRange(0, 300);
      bar->SetPos(150);
      bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 30));
      bar->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(5, 30));
    } else if (auto* slider = dynamic_cast<CXMLSliderWnd*>(child)) {
      slider->SetRange(-5, 5);
      slider->SetPos(3);
    } else if (auto* label = dynamic_cast<CXMLStatic*>(child)) {
      label->SetText("Neuer Text");
    }
    if (!IsWindow(hwnd)) break;  // the child list changed under us
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  XmlDocument doc;
  XmlElement root = kv::fuzz::ReadSkinElement(bytes, size, doc);
  if (!root) return 0;
  kv::fuzz::RunSkinnedWindow(root, Exercise);
  return 0;
}
