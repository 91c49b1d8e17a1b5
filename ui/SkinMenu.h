#pragma once
// Menus drawn from the skin: the look of a menu ("menu" elements of the skin's
// resources), menus whose items the owner window draws, the skin's named fonts and the
// request for mouse-leave notifications that skinned buttons use for their hover look.
#include <list>
#include <memory>
#include <string>

#include "platform/Archive.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Menu.h"
#include "ui/XMLWndData.h"

class CWnd;

// Zones by index: 0 ordinary item, 1 highlighted, 2 separator, 3 checked, 4 checked and
// highlighted.
class CMenuData : public CObject, public CXMLWndData {
 public:
  enum Zone : unsigned { kNormal = 0, kHighlighted = 1, kSeparator = 2, kChecked = 3, kCheckedHighlighted = 4 };

  CMenuData() = default;
  CMenuData(std::string id, int width, int height) : width(width), height(height), id_(std::move(id)) {}
  ~CMenuData() override = default;

  // Reads "id", "width", "height", "separatorheight" and the zones of the skin node.
  void Load();
  std::string GetId() const { return id_; }
  void SetId(const std::string& id) { id_ = id; }

  // The zone that paints an item in this state.
  static unsigned ZoneForItem(bool separator, bool checked, bool highlighted);
  // An item's height: separators (item id 0) have their own.
  int ItemHeight(bool separator) const { return separator ? separatorHeight : height; }
  // Paints the background of an item with the state's zone laid out for the item's size;
  // nothing when the skin has no such zone.
  void DrawItemBackground(CDC* dc, const CRect& item, bool separator, bool checked, bool highlighted);

  int width = 0;
  int height = 0;
  int separatorHeight = 0;

 private:
  std::string id_;
};

// A menu whose items are all owner-drawn by the window that shows it.
class CMyMenu : public CMenu {
 public:
  // Makes every item, through all submenus, owner-drawn; the item data of each is the
  // address of its text in `texts`, which must live as long as the menu.
  void MakeOwnerDraw(std::list<std::string>& texts);

  void DrawItem(LPDRAWITEMSTRUCT) override {}
  void MeasureItem(LPMEASUREITEMSTRUCT) override {}

 private:
  static void Convert(CMenu* menu, std::list<std::string>& texts);
};

class CSkinFontResource : public CObject {
 public:
  CSkinFontResource() = default;
  CSkinFontResource(std::string id, const std::string& faceName, int height, bool bold);
  std::string GetId() const { return id_; }
  void SetId(const std::string& id) { id_ = id; }
  CFont* GetFont() const { return font_.get(); }

 private:
  std::string id_;
  std::unique_ptr<CFont> font_;
};

// Mouse-leave notifications for the hover look of skinned buttons.
class CMouseContext {
 public:
  CMouseContext();
  virtual ~CMouseContext() = default;
  bool IsTrackingAvailable() const { return available_; }
  // Asks for WM_MOUSELEAVE when the mouse leaves `wnd`.
  bool TrackLeave(CWnd* wnd) const;

 private:
  bool available_ = false;
};

extern CMouseContext g_MouseContext;
