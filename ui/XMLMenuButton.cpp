/*
 * Builds a skinned button and, when the left mouse button is released over it, fills a popup from
 * the program menu registered under the element's "menuid" and opens it below the button. The
 * button is the menu's owner window, so the measure, draw, init and command messages of the open
 * menu come back to the handlers here, which draw with the skin look or pass the message to the
 * parent. Menu names and the look finder are shared by all buttons. The look is fetched once, when
 * the window is created, so the finder must be installed before that; the menu name is looked up
 * again at each click.
 */
#include "ui/XMLMenuButton.h"

#include <map>

#include "platform/Text.h"
#include "platform/ui/CmdUI.h"

IMPLEMENT_DYNAMIC(CXMLMenuTextButton, CXMLTextBitmapButton)

using kv::skin::TextAttr;

namespace {

// A function-local static is built on first use, so names can be registered during static
// initialisation of other files.
std::map<std::string, UINT>& MenuNames() {
  static std::map<std::string, UINT> names;
  return names;
}

CXMLMenuTextButton::MenuDataFinder& Finder() {
  static CXMLMenuTextButton::MenuDataFinder finder;
  return finder;
}

constexpr UINT kFirstCommand = 100;
constexpr UINT kLastCommand = 40000;

}  // namespace

CXMLMenuTextButton::CXMLMenuTextButton() : popup_(std::make_unique<CMyMenu>()) {}

CXMLMenuTextButton::~CXMLMenuTextButton() = default;

// Names are lowercased here and again in LoadPopup, which makes the lookup ignore case.
// Registering a name twice keeps the later resource id.
void CXMLMenuTextButton::RegisterMenuName(const std::string& name, UINT resourceId) {
  MenuNames()[kv::ToLower(name)] = resourceId;
}

void CXMLMenuTextButton::SetMenuDataFinder(MenuDataFinder finder) { Finder() = std::move(finder); }

CXMLMenuTextButton* CXMLMenuTextButton::CreateFromNode(CWnd* parent, const XmlElement& element, BOOL asChild) {
  if (!element) return nullptr;
  auto* button = new CXMLMenuTextButton;
  const DWORD style = BS_OWNERDRAW | (asChild ? 0 : WS_POPUP) |
                      (TextAttr(element, "visible", "true") == "false" ? 0 : WS_VISIBLE);
  if (!CreateButton(button, parent, element, asChild, style)) {
    delete button;
    return nullptr;
  }
  return button;
}

int CXMLMenuTextButton::OnCreate(LPCREATESTRUCT cs) {
  if (CXMLTextBitmapButton::OnCreate(cs) == -1) return -1;
  menuId_ = TextAttr(GetSkinNode(), "menuid");
  const std::string look = TextAttr(GetSkinNode(), "menures");
  // Without a finder or a "menures" attribute this stays null, and the null pointer later switches
  // off both owner drawing and the measuring of menu items.
  menuData_ = Finder() && !look.empty() ? Finder()(look) : nullptr;
  return 0;
}

// Builds the new popup in locals and replaces the members only once nothing more can fail, so a
// false result leaves the previous popup, its texts and its submenus usable.
bool CXMLMenuTextButton::LoadPopup() {
  auto it = MenuNames().find(kv::ToLower(menuId_));
  if (it == MenuNames().end()) return false;
  auto loaded = std::make_unique<CMenu>();
  if (!loaded->LoadMenu(it->second)) return false;
  CMenu* sub = loaded->GetSubMenu(0);
  if (!sub) return false;
  // The popup gets the submenu's items; deeper submenus stay with the loaded menu.
  auto popup = std::make_unique<CMyMenu>();
  popup->CreatePopupMenu();
  for (const CMenu::Item& item : sub->Items()) {
    const UINT flags = item.flags & ~UINT(MF_OWNERDRAW);
    if (item.submenu) {
      // With MF_POPUP the id argument carries the submenu instead of a command. The submenu still
      // belongs to the loaded menu, which therefore has to live as long as the popup.
      popup->AppendMenu(flags | MF_POPUP, reinterpret_cast<UINT_PTR>(item.submenu), item.text.c_str());
    } else if (flags & MF_SEPARATOR) {
      popup->AppendMenu(MF_SEPARATOR);
    } else {
      popup->AppendMenu(flags, item.id, item.text.c_str());
    }
  }
  texts_.clear();
  // The old popup goes before the old loaded menu, so it never outlives the submenus it refers to.
  popup_ = std::move(popup);
  loaded_ = std::move(loaded);
  // Without a skin look the items stay plain: there is nothing to measure them by.
  if (menuData_) popup_->MakeOwnerDraw(texts_);
  // The parent knows by it which of its buttons opened the menu.
  MENUINFO info{sizeof(MENUINFO), MIM_MENUDATA, 0, 0, nullptr, 0, uintptr_t(GetDlgCtrlID())};
  popup_->SetMenuInfo(&info);
  return true;
}

void CXMLMenuTextButton::OnLButtonUp(UINT flags, CPoint point) {
  ReleaseCapture();
  CButton::OnLButtonUp(flags, point);
  if (!popup_) return;
  // The result is not needed: after a failed load the checks below decide whether an earlier popup
  // can still be opened.
  LoadPopup();
  // A menu that never loaded has nothing to open.
  if (!popup_->IsValid() || popup_->GetMenuItemCount() == 0) return;
  CRect rect;
  GetWindowRect(&rect);
  popup_->TrackPopupMenu(0, rect.left, rect.bottom, this);
}

namespace {

// Separators and submenu entries both come without a command id; a submenu entry has
// its text.
bool IsSeparatorItem(UINT itemId, uintptr_t itemData) {
  const auto* text = reinterpret_cast<const std::string*>(itemData);
  return itemId == 0 && (!text || text->empty());
}

}  // namespace

void CXMLMenuTextButton::OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure) {
  if (menuData_ && measure && measure->CtlType == ODT_MENU) {
    measure->itemHeight = UINT(menuData_->ItemHeight(IsSeparatorItem(measure->itemID, measure->itemData)));
    measure->itemWidth = UINT(menuData_->width);
    return;
  }
  CXMLTextBitmapButton::OnMeasureItem(id, measure);
}

void CXMLMenuTextButton::OnDrawItem(int id, LPDRAWITEMSTRUCT draw) {
  if (!draw || draw->CtlType != ODT_MENU) {
    CXMLTextBitmapButton::OnDrawItem(id, draw);
    return;
  }
  if (!menuData_ || !draw->hDC) return;
  CDC* dc = draw->hDC;
  const bool separator = IsSeparatorItem(draw->itemID, draw->itemData);
  // The background is drawn for separators too; only the text below is left out for them.
  menuData_->DrawItemBackground(dc, CRect(draw->rcItem), separator, draw->itemState & ODS_CHECKED,
                                draw->itemState & ODS_SELECTED);
  if (separator || !draw->itemData) return;
  const auto* text = reinterpret_cast<const std::string*>(draw->itemData);
  // GetMenuState answers UINT(-1) for an unknown id, which has the disabled bits set as well. The
  // second test keeps such an item from being drawn grey.
  const bool disabled = popup_ && (popup_->GetMenuState(draw->itemID, MF_BYCOMMAND) & (MF_DISABLED | MF_GRAYED)) &&
                        popup_->GetMenuState(draw->itemID, MF_BYCOMMAND) != UINT(-1);
  const int oldMode = dc->SetBkMode(TRANSPARENT);
  const COLORREF oldColor = dc->SetTextColor(disabled ? 0xAAAAAA : 0);
  CRect r(draw->rcItem);
  r.OffsetRect(15, 0);
  dc->DrawText(*text, &r, DT_VCENTER | DT_SINGLELINE);
  dc->SetTextColor(oldColor);
  dc->SetBkMode(oldMode);
}

void CXMLMenuTextButton::OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
  if (!sysMenu) {
    // The parent's handler may destroy this button or the parent itself. The handles are copied to
    // locals first, so they can be checked afterwards without touching a deleted object.
    const HWND self = GetSafeHwnd();
    if (CWnd* parent = GetParent()) {
      const HWND parentHwnd = parent->GetSafeHwnd();
      parent->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), index);
      // Each item as the parent's command table has it: commands it does not handle
      // cannot be chosen.
      if (IsWindow(parentHwnd)) UpdateMenuCommandUI(popup, parent, TRUE);
    }
    if (!IsWindow(self)) return;
  }
  CXMLTextBitmapButton::OnInitMenuPopup(popup, index, sysMenu);
}

BOOL CXMLMenuTextButton::OnCommand(WPARAM wParam, LPARAM lParam) {
  // A high word of 0 marks a menu command. Ids 100 and 40000 are both forwarded, while 99 goes to
  // the base class. A forwarded id counts as handled even when there is no parent.
  const UINT id = LOWORD(wParam);
  if (HIWORD(wParam) == 0 && id >= kFirstCommand && id <= kLastCommand) {
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, WPARAM(id), 0);
    return TRUE;
  }
  return CXMLTextBitmapButton::OnCommand(wParam, lParam);
}

namespace kv {

// Makes "menubutton" elements known to CXMLDibWnd, so it has to run before a skin that uses them
// is built. The layout step skips controls that are not bitmap buttons.
void RegisterSkinnedMenuButton() {
  CXMLControlKind kind;
  kind.create = [](CXMLDibWnd* parent, const XmlElement& element, BOOL asChild) -> CWnd* {
    return CXMLMenuTextButton::CreateFromNode(parent, element, asChild);
  };
  kind.layout = [](CWnd* control, const CSize& base, const CSize& now) {
    if (auto* button = dynamic_cast<CXMLBitmapButton*>(control)) button->ApplyLayoutFunction(base, now);
  };
  CXMLDibWnd::RegisterControl("menubutton", std::move(kind));
}

}  // namespace kv
