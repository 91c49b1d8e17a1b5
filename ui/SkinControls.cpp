/*
 * Ties element names of the skin description to the code that creates and lays out their controls.
 * Each name is registered with CXMLDibWnd as a CXMLControlKind: a create function, an optional
 * layout function and a tooltip flag. The registration has to run before a window looks up these
 * names.
 */
#include "ui/SkinControls.h"

#include "ui/XMLAniButton.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLComboBox.h"
#include "ui/XMLListCtrl.h"
#include "ui/XMLMenuButton.h"
#include "ui/XMLProgressCtrl.h"
#include "ui/XMLRulerWnd.h"
#include "ui/XMLScrollBar.h"
#include "ui/XMLSliderWnd.h"
#include "ui/XMLStatic.h"

namespace kv {

void RegisterSkinnedControls() {
  RegisterSkinnedButtons();
  RegisterSkinnedMenuButton();
  RegisterAnimatedButtons();
  RegisterSkinnedBarsAndLists();
}

void RegisterSkinnedBarsAndLists() {
  // The parameter types are taken from CXMLControlKind itself, so they follow any change to its
  // members. Both functions come by value and are moved into the kind.
  auto add = [](const char* name, decltype(CXMLControlKind::create) create,
                decltype(CXMLControlKind::layout) layout, bool tooltip) {
    CXMLControlKind kind;
    kind.create = std::move(create);
    kind.layout = std::move(layout);
    kind.tooltip = tooltip;
    CXMLDibWnd::RegisterControl(name, std::move(kind));
  };
  // Scroll bars and slider windows are skinned windows: the parent's layout pass moves
  // them through their own layout operation. Lists follow their window's size as their
  // element's layout function says.
  add("scrollbar", [](CXMLDibWnd* p, const XmlElement& e, BOOL) -> CWnd* { return CXMLScrollBar::CreateFromNode(e, p); },
      nullptr, false);
  // The order of arguments differs between classes: the scroll bar and the progress control take
  // the element first, the others the parent window.
  add("rulerwnd", [](CXMLDibWnd* p, const XmlElement& e, BOOL) -> CWnd* { return CXMLRulerWnd::CreateFromNode(p, e); },
      nullptr, false);
  // Combo boxes keep where the skin put them.
  add("combobox", [](CXMLDibWnd* p, const XmlElement& e, BOOL) -> CWnd* { return CXMLComboBox::CreateFromNode(p, e); },
      nullptr, true);
  add("sliderwnd", [](CXMLDibWnd* p, const XmlElement& e, BOOL) -> CWnd* { return CXMLSliderWnd::CreateFromNode(p, e); },
      nullptr, true);
  // Shared by "list" and "multilist". The layout function receives a plain CWnd, so the cast
  // checks the class first and a control of another class is left where it is.
  const auto listLayout = [](CWnd* control, const CSize& base, const CSize& now) {
    if (auto* list = dynamic_cast<CXMLListCtrl*>(control)) ApplyControlLayout(list, list->GetSkinNode(), base, now);
  };
  add("list", [](CXMLDibWnd* p, const XmlElement& e, BOOL) -> CWnd* { return CXMLListCtrl::CreateFromNode(p, e); },
      listLayout, true);
  add("multilist",
      [](CXMLDibWnd* p, const XmlElement& e, BOOL) -> CWnd* { return CXMLMultiListCtrl::CreateFromNode(p, e); },
      listLayout, true);
  // Labels and progress bars apply their layout function themselves, given the base and the
  // present size, whereas lists pass their skin node to ApplyControlLayout.
  add("text", [](CXMLDibWnd* p, const XmlElement& e, BOOL) -> CWnd* { return CXMLStatic::CreateFromNode(p, e); },
      [](CWnd* control, const CSize& base, const CSize& now) {
        if (auto* label = dynamic_cast<CXMLStatic*>(control)) label->ApplyLayoutFunction(base, now);
      },
      true);
  add("progressctrl",
      [](CXMLDibWnd* p, const XmlElement& e, BOOL) -> CWnd* { return CXMLProgressCtrl::CreateFromNode(e, p); },
      [](CWnd* control, const CSize& base, const CSize& now) {
        if (auto* bar = dynamic_cast<CXMLProgressCtrl*>(control)) bar->ApplyLayoutFunction(base, now);
      },
      true);
}

}  // namespace kv
