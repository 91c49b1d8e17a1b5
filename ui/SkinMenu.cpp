/*
 * Draws menu items from skin zones and supplies what skinned menus and buttons need around that:
 * owner-drawn items, fonts and mouse-leave requests. The look of a menu is loaded from its skin
 * node first; painting then maps an item's state to a zone and lays that zone out for the item's
 * size. Converted menus carry only pointers to their texts, so the caller's list and the menu
 * depend on each other's lifetime.
 */
#include "ui/SkinMenu.h"

#include <cstring>

#include "foundation/DrawSurface.h"
#include "platform/ui/Wnd.h"

CMouseContext g_MouseContext;

// ---- menu look ---------------------------------------------------------------------------

void CMenuData::Load() {
  const XmlElement& node = GetSkinNode();
  if (!node) return;
  std::string id;
  if (GetAttribute(node, "id", id)) id_ = id;
  height = kv::skin::CoordAttr(node, "height", height);
  width = kv::skin::CoordAttr(node, "width", width);
  separatorHeight = kv::skin::CoordAttr(node, "separatorheight", separatorHeight);
  LoadZones();
}

// A separator wins over the other states, and a check mark selects the pair in which highlighting
// then decides: checked and highlighted gives 4, checked alone 3.
unsigned CMenuData::ZoneForItem(bool separator, bool checked, bool highlighted) {
  if (separator) return kSeparator;
  if (checked) return highlighted ? kCheckedHighlighted : kChecked;
  return highlighted ? kHighlighted : kNormal;
}

void CMenuData::DrawItemBackground(CDC* dc, const CRect& item, bool separator, bool checked, bool highlighted) {
  const unsigned zone = ZoneForItem(separator, checked, highlighted);
  // Zone numbers start at 0, so a skin with three zones paints nothing for checked items, whose
  // zones are 3 and 4.
  if (!dc || zone >= GetZoneCount() || item.IsRectEmpty()) return;
  SelectZone(zone, false);
  ResizeZones(item.Width(), item.Height());
  // Zones are laid out from (0, 0): draw them at the item's corner.
  const CPoint old = dc->OffsetViewportOrg(item.left, item.top);
  DrawZone(dc, CRect(0, 0, item.Width(), item.Height()));
  dc->SetViewportOrg(old);
}

// ---- owner-drawn menus -------------------------------------------------------------------

void CMyMenu::MakeOwnerDraw(std::list<std::string>& texts) { Convert(this, texts); }

// Depth-first walk. The texts sit in a list because push_back leaves earlier elements where they
// are; the item data points straight at them.
void CMyMenu::Convert(CMenu* menu, std::list<std::string>& texts) {
  const int count = menu->GetMenuItemCount();
  for (int i = 0; i < count; ++i) {
    std::string text;
    menu->GetMenuString(UINT(i), text, MF_BYPOSITION);
    const UINT id = menu->GetMenuItemID(i);
    if (CMenu* sub = menu->GetSubMenu(i)) {
      texts.push_back(text);
      const UINT state = menu->GetMenuState(UINT(i), MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED);
      // With MF_POPUP the id argument is the submenu's handle; passing it again keeps the submenu
      // attached.
      menu->ModifyMenu(UINT(i), MF_BYPOSITION | MF_POPUP | MF_OWNERDRAW | state, reinterpret_cast<UINT_PTR>(sub),
                       reinterpret_cast<const char*>(&texts.back()));
      Convert(sub, texts);
    } else {
      const UINT state = menu->GetMenuState(UINT(i), MF_BYPOSITION);
      texts.push_back(text);
      // The item keeps its check mark and enabled state.
      UINT flags = MF_BYPOSITION | MF_OWNERDRAW | (state & (MF_CHECKED | MF_GRAYED | MF_DISABLED));
      if (state & MF_SEPARATOR) flags |= MF_SEPARATOR;
      menu->ModifyMenu(UINT(i), flags, id, reinterpret_cast<const char*>(&texts.back()));
    }
  }
}

// ---- fonts ---------------------------------------------------------------------------------

CSkinFontResource::CSkinFontResource(std::string id, const std::string& faceName, int height, bool bold)
    : id_(std::move(id)) {
  LOGFONT lf{};
  // Copies at most one byte less than the array holds; the zeroed structure supplies the
  // terminator for a longer name.
  std::strncpy(lf.lfFaceName, faceName.c_str(), sizeof(lf.lfFaceName) - 1);
  lf.lfHeight = height;
  if (bold) lf.lfWeight = 700;
  auto font = std::make_unique<CFont>();
  // When creation fails font_ stays null, and GetFont returns null.
  if (font->CreateFontIndirect(&lf)) font_ = std::move(font);
}

// ---- mouse tracking ------------------------------------------------------------------------

// The window layer always offers mouse-leave tracking.
CMouseContext::CMouseContext() : available_(true) {}

bool CMouseContext::TrackLeave(CWnd* wnd) const {
  if (!available_ || !wnd || !wnd->GetSafeHwnd()) return false;
  TRACKMOUSEEVENT request{};
  request.cbSize = sizeof(request);
  request.dwFlags = TME_LEAVE;
  request.hwndTrack = wnd->GetSafeHwnd();
  request.dwHoverTime = HOVER_DEFAULT;
  return TrackMouseEvent(&request) != FALSE;
}
