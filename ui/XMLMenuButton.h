#pragma once
// A skinned text button that opens a drop-down menu when clicked: the first submenu of a
// program menu, its items drawn in the look of a skin menu resource. Commands 100 to
// 40000 chosen in it go on to the button's parent; the parent may enable and check the
// items when it gets WM_INITMENUPOPUP. Without a skin menu look the menu shows plain.
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "ui/SkinMenu.h"
#include "ui/XMLBitmapButton.h"

class CXMLMenuTextButton : public CXMLTextBitmapButton {
  DECLARE_DYNAMIC(CXMLMenuTextButton)

 public:
  CXMLMenuTextButton();
  ~CXMLMenuTextButton() override;

  static CXMLMenuTextButton* CreateFromNode(CWnd* parent, const XmlElement& element, BOOL asChild);

  // Program menus by their "menuid" name (compared ignoring case).
  static void RegisterMenuName(const std::string& name, UINT resourceId);
  // Skin menu looks by their "menures" id; the interface manager that holds the skin's
  // resources installs it. Null: no looks.
  using MenuDataFinder = std::function<CMenuData*(const std::string& id)>;
  static void SetMenuDataFinder(MenuDataFinder finder);

  CMenuData* GetMenuData() const { return menuData_; }
  const std::string& GetMenuId() const { return menuId_; }
  CMyMenu* GetPopupMenu() const { return popup_.get(); }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure) override;
  void OnDrawItem(int id, LPDRAWITEMSTRUCT draw) override;
  void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  bool LoadPopup();

  std::string menuId_;
  CMenuData* menuData_ = nullptr;  // not owned
  std::unique_ptr<CMyMenu> popup_;
  std::unique_ptr<CMenu> loaded_;  // holds the submenus of the popup's items
  std::list<std::string> texts_;
};

namespace kv {
void RegisterSkinnedMenuButton();
}  // namespace kv
