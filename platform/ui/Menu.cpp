/*
 * Keeps menus as plain item lists and shows them through Qt pop-up menus built afresh for each
 * run. LoadMenu copies a registered template into a CMenu, and the editing methods then change
 * that list. TrackPopupMenu notifies the owner, has Build turn the list into Qt actions, and
 * blocks until the menu closes. A triggered action writes its id into a variable of
 * TrackPopupMenu, which returns it or posts it as WM_COMMAND. Meanwhile g_tracked points to the
 * running menu, so DrawMenuItem and MeasureMenuItem can find the CMenu that answers for an
 * owner-drawn item.
 */
#include "platform/ui/Menu.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

#include <map>
#include <mutex>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/ControlSupport.h"

namespace kv {

namespace {
std::mutex& MenuLock() {
  static std::mutex lock;
  return lock;
}
std::map<UINT, const std::vector<MenuItemTemplate>*>& MenuTemplates() {
  static std::map<UINT, const std::vector<MenuItemTemplate>*> templates;
  return templates;
}
}  // namespace

// Stores the pointer, not a copy, so the vector must outlive later LoadMenu calls for this id.
// Registering an id again replaces its entry.
void RegisterMenuTemplate(UINT id, const std::vector<MenuItemTemplate>* items) {
  std::lock_guard g(MenuLock());
  MenuTemplates()[id] = items;
}

}  // namespace kv

namespace {

// `menu` must have been created: otherwise AppendMenu refuses the item and back() has nothing to
// return.
void Fill(CMenu& menu, const std::vector<MenuItemTemplate>& items) {
  for (const MenuItemTemplate& t : items) {
    if (t.flags & MF_POPUP) {
      auto sub = std::make_unique<CMenu>();
      sub->CreatePopupMenu();
      Fill(*sub, t.children);
      menu.AppendMenu(t.flags, UINT_PTR(sub.get()), t.text);
      // Moving the unique_ptr hands over ownership but leaves the CMenu where it is, so the raw
      // pointer AppendMenu has just stored stays valid.
      const_cast<CMenu::Item&>(menu.Items().back()).ownedSubmenu = std::move(sub);
    } else {
      menu.AppendMenu(t.flags, t.id, t.text);
    }
  }
}

// The menu being shown and its owner, for owner-drawn items left to the menu object.
CMenu* g_tracked = nullptr;

// Compares addresses and never dereferences `wanted`, so a pointer to a menu that no longer exists
// can be tested too.
bool Contains(CMenu* menu, CMenu* wanted) {
  if (!menu) return false;
  if (menu == wanted) return true;
  for (const CMenu::Item& i : menu->Items())
    if (i.submenu && Contains(i.submenu, wanted)) return true;
  return false;
}

}  // namespace

CMenu::CMenu() = default;
CMenu::~CMenu() = default;

// An unknown id returns before CreateMenu, so the menu keeps the items it had. The lock covers the
// lookup but not the copying.
BOOL CMenu::LoadMenu(UINT id) {
  const std::vector<MenuItemTemplate>* items = nullptr;
  {
    std::lock_guard g(kv::MenuLock());
    auto it = kv::MenuTemplates().find(id);
    if (it != kv::MenuTemplates().end()) items = it->second;
  }
  if (!items) return FALSE;
  CreateMenu();
  Fill(*this, *items);
  return TRUE;
}

// Also empties a menu already in use: clearing the list destroys the submenus its items own, so
// pointers to them from GetSubMenu dangle.
BOOL CMenu::CreateMenu() {
  items_.clear();
  menuData_ = 0;
  valid_ = true;
  return TRUE;
}

BOOL CMenu::CreatePopupMenu() { return CreateMenu(); }

BOOL CMenu::DestroyMenu() {
  items_.clear();
  menuData_ = 0;
  valid_ = false;
  return TRUE;
}

// Overwrites fields in place. With MF_OWNERDRAW, `text` is stored as a number and the old
// item.text stays, for Build to pass on. MF_BYPOSITION belongs to the call, not the item: 0x0500
// is stored as 0x0100.
BOOL CMenu::SetItem(Item& item, UINT flags, UINT_PTR idOrSubmenu, const char* text) {
  item.flags = flags & ~MF_BYPOSITION;
  item.submenu = nullptr;
  item.id = 0;
  if (flags & MF_POPUP)
    item.submenu = reinterpret_cast<CMenu*>(idOrSubmenu);
  else if (!(flags & MF_SEPARATOR))
    item.id = UINT(idOrSubmenu);
  if (flags & MF_OWNERDRAW) {
    item.data = uintptr_t(text);
  } else {
    item.text = text ? text : "";
  }
  return TRUE;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR idOrSubmenu, const char* text) {
  if (!valid_) return FALSE;
  items_.emplace_back();
  return SetItem(items_.back(), flags, idOrSubmenu, text);
}

// A position past the end, or a command id not found in this menu's own list, appends the item.
BOOL CMenu::InsertMenu(UINT position, UINT flags, UINT_PTR idOrSubmenu, const char* text) {
  if (!valid_) return FALSE;
  size_t at = items_.size();
  if (flags & MF_BYPOSITION) {
    if (position < items_.size()) at = position;
  } else {
    for (size_t i = 0; i < items_.size(); ++i)
      if (!items_[i].submenu && items_[i].id == position) at = i;
  }
  items_.insert(items_.begin() + long(at), Item{});
  return SetItem(items_[at], flags, idOrSubmenu, text);
}

BOOL CMenu::ModifyMenu(UINT position, UINT flags, UINT_PTR idOrSubmenu, const char* text) {
  CMenu* holder = nullptr;
  Item* item = Find(position, flags, &holder);
  if (!item) return FALSE;
  // SetItem leaves ownedSubmenu alone, so it is taken out first. If the item still points to that
  // submenu, ownership goes back; otherwise `keep` destroys it on return.
  std::unique_ptr<CMenu> keep = std::move(item->ownedSubmenu);
  SetItem(*item, flags, idOrSubmenu, text);
  if (keep && item->submenu == keep.get()) item->ownedSubmenu = std::move(keep);
  return TRUE;
}

BOOL CMenu::RemoveMenu(UINT position, UINT flags) {
  CMenu* holder = nullptr;
  Item* item = Find(position, flags, &holder);
  if (!item || !holder) return FALSE;
  // Found by command, the item may sit in a nested submenu, so the erase works on the holder's
  // list, with the index taken from the item's address there.
  holder->items_.erase(holder->items_.begin() + (item - holder->items_.data()));
  return TRUE;
}

BOOL CMenu::DeleteMenu(UINT position, UINT flags) { return RemoveMenu(position, flags); }

// By position, looks in this menu alone; by command, searches depth first and takes the first
// match. Separators and items with a submenu are not matched by id. The pointer is good until the
// list holding it changes.
CMenu::Item* CMenu::Find(UINT item, UINT flags, CMenu** holder) {
  if (flags & MF_BYPOSITION) {
    if (item >= items_.size()) return nullptr;
    if (holder) *holder = this;
    return &items_[item];
  }
  for (Item& i : items_) {
    if (!i.submenu && !(i.flags & MF_SEPARATOR) && i.id == item) {
      if (holder) *holder = this;
      return &i;
    }
    if (i.submenu)
      if (Item* found = i.submenu->Find(item, flags, holder)) return found;
  }
  return nullptr;
}

const CMenu::Item* CMenu::Find(UINT item, UINT flags) const { return const_cast<CMenu*>(this)->Find(item, flags); }

// `check` carries both the lookup mode and the new state: 0x0408 is MF_BYPOSITION plus MF_CHECKED.
// Returns the previous check bit, or UINT(-1) when there is no such item.
UINT CMenu::CheckMenuItem(UINT item, UINT check) {
  Item* i = Find(item, check);
  if (!i) return UINT(-1);
  const UINT old = i->flags & MF_CHECKED;
  i->flags = (i->flags & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

UINT CMenu::EnableMenuItem(UINT item, UINT enable) {
  Item* i = Find(item, enable);
  if (!i) return UINT(-1);
  const UINT old = i->flags & (MF_GRAYED | MF_DISABLED);
  i->flags = (i->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

// Both bounds are inclusive: with first 10, last 12 and item 11, items 10 and 12 lose their check,
// 11 gets it, and the rest keep theirs. Submenus are not entered.
BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT item, UINT flags) {
  bool any = false;
  for (size_t p = 0; p < items_.size(); ++p) {
    Item& i = items_[p];
    const UINT key = (flags & MF_BYPOSITION) ? UINT(p) : i.id;
    if (key < first || key > last) continue;
    any = true;
    i.flags = (i.flags & ~MF_CHECKED) | (key == item ? MF_CHECKED : 0);
  }
  return any;
}

int CMenu::GetMenuItemCount() const { return valid_ ? int(items_.size()) : -1; }

UINT CMenu::GetMenuItemID(int position) const {
  if (position < 0 || size_t(position) >= items_.size()) return UINT(-1);
  const Item& i = items_[size_t(position)];
  if (i.submenu) return UINT(-1);
  return (i.flags & MF_SEPARATOR) ? 0 : i.id;
}

UINT CMenu::GetMenuState(UINT item, UINT flags) const {
  const Item* i = Find(item, flags);
  if (!i) return UINT(-1);
  UINT state = i->flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MF_OWNERDRAW | MF_POPUP);
  // The submenu's item count goes into the bits from 8 up: a plain popup with three items gives
  // 0x0010 | 0x0300 = 0x0310.
  if (i->submenu) state |= UINT(i->submenu->GetMenuItemCount()) << 8;
  return state;
}

int CMenu::GetMenuString(UINT item, std::string& text, UINT flags) const {
  const Item* i = Find(item, flags);
  text = i ? i->text : std::string();
  return int(text.size());
}

CMenu* CMenu::GetSubMenu(int position) const {
  if (position < 0 || size_t(position) >= items_.size()) return nullptr;
  return items_[size_t(position)].submenu;
}

uintptr_t CMenu::GetItemData(UINT item, UINT flags) const {
  const Item* i = Find(item, flags);
  return i ? i->data : 0;
}

BOOL CMenu::SetMenuInfo(const MENUINFO* info) {
  if (!valid_ || !info) return FALSE;
  if (info->fMask & MIM_MENUDATA) menuData_ = info->dwMenuData;
  return TRUE;
}

BOOL CMenu::GetMenuInfo(MENUINFO* info) const {
  if (!valid_ || !info) return FALSE;
  if (info->fMask & MIM_MENUDATA) info->dwMenuData = menuData_;
  return TRUE;
}

void InitMenuPopup(CWnd* owner, CMenu* menu, UINT index) {
  if (owner && menu) owner->SendMessage(WM_INITMENUPOPUP, WPARAM(menu), MAKELPARAM(index, 0));
}

namespace kv::ui {

namespace {

// An owner-drawn menu item: measured and drawn by the menu's owner. It shows selected
// while it is the menu's current row, whether the mouse or the keyboard made it so.
class OwnerDrawnItem : public QWidget {
 public:
  OwnerDrawnItem(HWND owner, CMenu* menu, UINT id, uintptr_t data, QSize size, bool enabled, bool checked,
                 QMenu* shownIn, QAction* action)
      : owner_(owner), menu_(menu), id_(id), data_(data), enabled_(enabled), checked_(checked), shownIn_(shownIn),
        action_(action) {
    setFixedSize(size);
    setMouseTracking(true);
    // The row that loses the selection must repaint as well, and keyboard moves send no enter or
    // leave event.
    QObject::connect(shownIn, &QMenu::hovered, this, [this] { update(); });
  }

 protected:
  void enterEvent(QEnterEvent*) override { update(); }
  void leaveEvent(QEvent*) override { update(); }
  void mouseReleaseEvent(QMouseEvent*) override {
    if (enabled_ && !action_->menu()) action_->trigger();
  }
  void paintEvent(QPaintEvent*) override {
    WindowCore* owner = WindowCore::FromHandle(owner_);
    QPainter p(this);
    if (!owner) return;
    const int w = width(), h = height();
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    bmp.CreateBitmap(w, h);
    CBitmap* old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, w, h, GetSysColor(COLOR_MENU));
    UINT state = 0;
    if (shownIn_->activeAction() == action_) state |= ODS_SELECTED;
    if (!enabled_) state |= ODS_GRAYED | ODS_DISABLED;
    if (checked_) state |= ODS_CHECKED;
    // hwndItem carries the CMenu pointer rather than a window; DrawMenuItem casts it back.
    DRAWITEMSTRUCT dis{ODT_MENU, 0, id_, ODA_DRAWENTIRE, state, reinterpret_cast<HWND>(menu_), &dc,
                       RECT{0, 0, w, h}, data_};
    CMenu* saved = g_tracked;
    owner->Send(WM_DRAWITEM, 0, LPARAM(&dis));
    g_tracked = saved;
    dc.Flush();
    // bmp is destroyed before dc, being declared later, so dc must not still have it selected.
    dc.SelectObject(old);
    QImage img(w, h, QImage::Format_RGB32);
    // The negative height asks for rows from top to bottom, the order QImage uses. At 32 bits a
    // pixel both sides have rows of w * 4 bytes.
    BITMAPINFOHEADER bih{sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    bmp.GetDIBits(0, h, img.bits(), bih);
    p.drawImage(0, 0, img);
  }

 private:
  HWND owner_;
  CMenu* menu_;
  UINT id_;
  uintptr_t data_;
  bool enabled_, checked_;
  QMenu* shownIn_;   // the menu that shows the item (its parent)
  QAction* action_;  // the item's action in that menu
};

QString ItemText(const std::string& text) {
  QString t = Q(text);
  return t;  // '&' marks mnemonics in Qt as well; "\t" separates the shortcut
}

void Build(QMenu* q, CMenu* menu, HWND owner, UINT* chosen, QMenu* root);

// A submenu is filled when it opens, after its owner had WM_INITMENUPOPUP for it.
void FillWhenShown(QMenu* sub, CMenu* submenu, HWND owner, UINT* chosen, QMenu* root, int index) {
  QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, submenu, owner, chosen, root, index] {
    // The owner may change the submenu's items here, so this has to come before Build reads them.
    InitMenuPopup(CWnd::FromHandle(owner), submenu, UINT(index));
    Build(sub, submenu, owner, chosen, root);
  });
}

// The mouse on the item and Return on the selected row both trigger the item's action.
void ChooseOnTrigger(QAction* action, UINT id, UINT* chosen, QMenu* root) {
  // `chosen` and `root` point into TrackPopupMenu's frame, which lasts as long as the menu runs.
  // Closing the root ends its exec, and the id is read after that.
  QObject::connect(action, &QAction::triggered, action, [chosen, id, root] {
    *chosen = id;
    root->close();
  });
}

// Fills a Qt menu from a CMenu after the owner had its WM_INITMENUPOPUP.
void Build(QMenu* q, CMenu* menu, HWND owner, UINT* chosen, QMenu* root) {
  // A submenu is built again at each opening; this removes the placeholder action or the items of
  // the last opening.
  q->clear();
  for (const CMenu::Item& item : menu->Items()) {
    const bool enabled = !(item.flags & (MF_GRAYED | MF_DISABLED));
    const bool checked = item.flags & MF_CHECKED;
    const int index = int(&item - menu->Items().data());
    if (item.flags & MF_SEPARATOR && !(item.flags & MF_OWNERDRAW)) {
      q->addSeparator();
      continue;
    }
    if (item.flags & MF_OWNERDRAW) {
      WindowCore* oc = WindowCore::FromHandle(owner);
      // 100 by 18 is the size used when the owner leaves the fields alone. The widget's width and
      // height are kept to at least 1.
      MEASUREITEMSTRUCT mis{ODT_MENU, 0, item.id, 100, 18, item.data};
      if (oc) oc->Send(WM_MEASUREITEM, 0, LPARAM(&mis));
      auto* action = new QWidgetAction(q);
      auto* w = new OwnerDrawnItem(owner, menu, item.id, item.data,
                                   QSize(std::max<int>(1, int(mis.itemWidth)), std::max<int>(1, int(mis.itemHeight))),
                                   enabled, checked, q, action);
      action->setDefaultWidget(w);
      action->setEnabled(enabled && !(item.flags & MF_SEPARATOR));
      // The text the item had before its owner took over drawing it, for the window report.
      if (!item.text.empty()) action->setProperty(kOwnerDrawnItemText, ItemText(item.text));
      if (item.submenu) {
        auto* sub = new QMenu(q);
        FillWhenShown(sub, item.submenu, owner, chosen, root, index);
        action->setMenu(sub);
      } else if (!(item.flags & MF_SEPARATOR)) {
        ChooseOnTrigger(action, item.id, chosen, root);
      }
      q->addAction(action);
      continue;
    }
    if (item.submenu) {
      QMenu* sub = q->addMenu(ItemText(item.text));
      sub->setEnabled(enabled);
      FillWhenShown(sub, item.submenu, owner, chosen, root, index);
      // Qt shows a submenu only when it has actions before it opens.
      sub->addAction(QString());
      continue;
    }
    QAction* a = q->addAction(ItemText(item.text));
    a->setEnabled(enabled);
    // setChecked has no effect on an action that is not checkable, hence the order. Unchecked
    // items stay uncheckable, so choosing one does not toggle a mark.
    a->setCheckable(checked);
    a->setChecked(checked);
    ChooseOnTrigger(a, item.id, chosen, root);
  }
}

}  // namespace

void DrawMenuItem(CWnd*, LPDRAWITEMSTRUCT draw) {
  auto* menu = reinterpret_cast<CMenu*>(draw->hwndItem);
  if (menu && Contains(g_tracked, menu)) menu->DrawItem(draw);
}

void MeasureMenuItem(CWnd*, LPMEASUREITEMSTRUCT measure) {
  // The measuring request names no menu; the tracked menu holding the item answers.
  std::function<CMenu*(CMenu*)> holder = [&](CMenu* m) -> CMenu* {
    if (!m) return nullptr;
    for (const CMenu::Item& i : m->Items()) {
      // SetItem gives popup items id 0, so the id alone cannot tell two of them apart; the item
      // data has to match too.
      if ((i.flags & MF_OWNERDRAW) && i.id == measure->itemID && i.data == measure->itemData) return m;
      if (CMenu* found = holder(i.submenu)) return found;
    }
    return nullptr;
  };
  if (CMenu* m = holder(g_tracked)) m->MeasureItem(measure);
}

}  // namespace kv::ui

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT*) {
  kv::EnsureUiApplication();
  if (!valid_) return FALSE;
  const HWND ownerHwnd = owner ? owner->m_hWnd : nullptr;
  // The menu takes the mouse while it is open: a window that held it loses it (and is
  // told), or the window system would keep sending it the clicks meant for the menu.
  if (CWnd::GetCapture()) ReleaseCapture();
  // Saved and put back so that a menu opened while another is running leaves the outer one tracked
  // afterwards.
  CMenu* saved = g_tracked;
  g_tracked = this;
  UINT chosen = 0;
  {
    QMenu q;
    if (owner && !(flags & TPM_NONOTIFY)) owner->SendMessage(WM_INITMENUPOPUP, WPARAM(this), MAKELPARAM(0, 0));
    kv::ui::Build(&q, this, ownerHwnd, &chosen, &q);
    QPoint at(x, y);
    // The size is known only once Build has added the items. At x 500 with a width of 120, right
    // alignment starts the menu at 380 and centring at 440.
    const QSize size = q.sizeHint();
    if (flags & TPM_RIGHTALIGN) at.rx() -= size.width();
    else if (flags & TPM_CENTERALIGN) at.rx() -= size.width() / 2;
    if (flags & TPM_BOTTOMALIGN) at.ry() -= size.height();
    else if (flags & TPM_VCENTERALIGN) at.ry() -= size.height() / 2;
    // Puts a waiting action on a zero timer, which fires once exec runs the event loop; after the
    // blocking exec it would come too late.
    kv::ui::EnterModalLoop();
    q.exec(at);
  }
  g_tracked = saved;
  if (flags & TPM_RETURNCMD) return BOOL(chosen);
  // The owner may have been destroyed while the menu was open, so the saved handle is tested
  // instead of using `owner`. Zero means no choice, so an item with id 0 posts nothing.
  if (chosen && !(flags & TPM_NONOTIFY) && IsWindow(ownerHwnd))
    CWnd::FromHandle(ownerHwnd)->PostMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
  return chosen != 0;
}
