#pragma once
// Menus: pop-up menus built from menu templates kept as data in code, or item by item.
// Before a (sub)menu shows, its owner gets WM_INITMENUPOPUP to enable and check items;
// the chosen command reaches the owner as WM_COMMAND (or is answered with
// TPM_RETURNCMD). Owner-drawn items (MF_OWNERDRAW) are measured and drawn by the owner
// through WM_MEASUREITEM and WM_DRAWITEM (ODT_MENU); what the owner leaves to the base
// class reaches the menu object's MeasureItem and DrawItem.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Wnd.h"

constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_MENUBARBREAK = 0x0020;
constexpr UINT MF_MENUBREAK = 0x0040;
constexpr UINT MF_OWNERDRAW = 0x0100;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_DEFAULT = 0x1000;

constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;

// Menu information: only the menu data (MIM_MENUDATA), a value of the menu's creator that
// the owner reads when it draws or routes the menu.
constexpr DWORD MIM_MENUDATA = 0x00000008;
struct MENUINFO {
  DWORD cbSize;
  DWORD fMask;
  DWORD dwStyle;
  UINT cyMax;
  void* hbrBack;
  DWORD dwContextHelpID;
  uintptr_t dwMenuData;
};

// One item of a menu template; a popup item has children.
struct MenuItemTemplate {
  UINT flags;  // MF_ flags (MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED)
  UINT id;
  const char* text;  // '&' marks the mnemonic, "\t" starts the shortcut text
  std::vector<MenuItemTemplate> children = {};
};

namespace kv {
// Menu templates by resource id (the items of the menu bar, usually popups).
void RegisterMenuTemplate(UINT id, const std::vector<MenuItemTemplate>* items);
struct MenuTemplateRegistration {
  MenuTemplateRegistration(UINT id, const std::vector<MenuItemTemplate>& items) { RegisterMenuTemplate(id, &items); }
};
}  // namespace kv

class CMenu {
 public:
  CMenu();
  virtual ~CMenu();
  CMenu(const CMenu&) = delete;
  CMenu& operator=(const CMenu&) = delete;

  BOOL LoadMenu(UINT id);
  BOOL CreateMenu();
  BOOL CreatePopupMenu();
  BOOL DestroyMenu();
  bool IsValid() const { return valid_; }

  // `idOrSubmenu`: the command id, or the CMenu* of a popup item (MF_POPUP); the
  // submenu stays the caller's. `text`: the item text, or for MF_OWNERDRAW the item data.
  BOOL AppendMenu(UINT flags, UINT_PTR idOrSubmenu = 0, const char* text = nullptr);
  BOOL InsertMenu(UINT position, UINT flags, UINT_PTR idOrSubmenu = 0, const char* text = nullptr);
  BOOL ModifyMenu(UINT position, UINT flags, UINT_PTR idOrSubmenu = 0, const char* text = nullptr);
  BOOL RemoveMenu(UINT position, UINT flags);
  BOOL DeleteMenu(UINT position, UINT flags);
  UINT CheckMenuItem(UINT item, UINT check);
  UINT EnableMenuItem(UINT item, UINT enable);
  BOOL CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags);
  int GetMenuItemCount() const;
  UINT GetMenuItemID(int position) const;  // -1 for a popup, 0 for a separator
  UINT GetMenuState(UINT item, UINT flags) const;
  int GetMenuString(UINT item, std::string& text, UINT flags) const;
  CMenu* GetSubMenu(int position) const;
  uintptr_t GetItemData(UINT item, UINT flags) const;
  // Reads or sets the fields that `info->fMask` names (MIM_MENUDATA); FALSE for a menu
  // that was never created.
  BOOL SetMenuInfo(const MENUINFO* info);
  BOOL GetMenuInfo(MENUINFO* info) const;

  // Shows the menu at a screen point and runs it; answers the command with
  // TPM_RETURNCMD, else TRUE when a command was chosen (and posted to the owner).
  BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect = nullptr);

  // Owner-drawn items left to the menu object.
  virtual void DrawItem(LPDRAWITEMSTRUCT draw) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT measure) {}

  struct Item {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    uintptr_t data = 0;
    CMenu* submenu = nullptr;              // a popup item's menu
    std::unique_ptr<CMenu> ownedSubmenu;   // when this menu made it (templates)
  };
  const std::vector<Item>& Items() const { return items_; }

 private:
  Item* Find(UINT item, UINT flags, CMenu** holder = nullptr);
  const Item* Find(UINT item, UINT flags) const;
  BOOL SetItem(Item& item, UINT flags, UINT_PTR idOrSubmenu, const char* text);

  std::vector<Item> items_;
  uintptr_t menuData_ = 0;
  bool valid_ = false;
};

// Sends the owner WM_INITMENUPOPUP for the popup `menu`; used by menu buttons of the
// skins that draw their menus themselves. The owner's answer (CmdUI.h) sets the items.
void InitMenuPopup(CWnd* owner, CMenu* menu, UINT index);
