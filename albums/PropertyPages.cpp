/*
 * Implements the property pages for albums, picture items and text items, plus the progress
 * message helpers. A host gives a page its album or item with SetAlbum or SetObj; when keepChanges
 * is false, the page first saves changed entries of the old one, then shows the new one.
 * IsModified compares the controls with the stored values, and Save checks the entries, sets them
 * on the object, writes them and, if asked, tells the top-level frame by message. The object
 * manager supplies the authoring mode, file data and resource types, and may be absent.
 */
#include "albums/PropertyPages.h"

#include "albums/BackgroundItems.h"
#include "albums/KVAlbum.h"
#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "albums/TextAlbum.h"
#include "foundation/StringHelpers.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"

namespace {

enum : unsigned { kPropAlbumExists = 62058, kPropUserObjects = 62060, kPropCheckPassed = 346, kPropCheckFailed = 347 };

const kv::StringEntry kPropertyPageTexts[] = {
    {kPropAlbumExists, "Das Album/Archiv '%s' existiert bereits! Bitte wählen Sie einen anderen Namen."},
    {kPropUserObjects, "Das Album/Archiv '%s' contains user objects."},
    {kPropCheckPassed, "Die Prüfung der Vorschaubilder war erfolgreich."},
    {kPropCheckFailed,
     "Die Prüfung der Vorschaubilder zeigt falsche Verknüpfungen. Die fehlerhaften Vorschaubilder wurden neu "
     "erzeugt."},
};
const kv::StringRegistrar kPropertyPageRegistrar(kPropertyPageTexts);

constexpr DWORD kPropPage = WS_CHILD | DS_CONTROL;
constexpr DWORD kPropLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kPropEdit = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE;
constexpr DWORD kPropValue = SS_LEFT | WS_VISIBLE;
constexpr UINT kPropNoId = UINT(-1);

const DialogTemplate kAlbumPropertiesTemplate{
    kPropPage,
    0,
    0,
    0,
    250,
    128,
    "",
    "MS Sans Serif",
    8,
    {{kPropNoId, "STATIC", "Autor", 7, 9, 50, 9, kPropLabel},
     {IDC_ALBUMPROP_PRODUCER, "EDIT", "", 60, 7, 183, 13, kPropEdit},
     {kPropNoId, "STATIC", "Titel", 7, 27, 50, 9, kPropLabel},
     {IDC_ALBUMPROP_TITLE, "EDIT", "", 60, 25, 183, 13, kPropEdit},
     {kPropNoId, "STATIC", "Pfad", 7, 45, 50, 9, kPropLabel},
     {IDC_ALBUMPROP_FILE, "EDIT", "", 60, 43, 183, 13, kPropEdit | ES_READONLY},
     {kPropNoId, "STATIC", "Beschreibung", 7, 63, 50, 9, kPropLabel},
     {IDC_ALBUMPROP_DESCRIPTION, "EDIT", "", 60, 61, 183, 42,
      ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {IDC_ALBUMPROP_USER_ALBUM, "BUTTON", "persönliches Album", 60, 109, 183, 12,
      BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kAlbumPropertiesRegistration(IDD_ALBUM_PROPERTIES, kAlbumPropertiesTemplate);

// The item pages 719 and 6021 differ only by the tile box.
DialogTemplate PropPictureObjTemplate(bool withTileBox) {
  DialogTemplate t{kPropPage,
                   0,
                   0,
                   0,
                   250,
                   118,
                   "",
                   "MS Sans Serif",
                   8,
                   {{kPropNoId, "STATIC", "Titel", 7, 9, 50, 9, kPropLabel},
                    {IDC_OBJPROP_TITLE, "EDIT", "", 60, 7, 183, 13, kPropEdit},
                    {kPropNoId, "STATIC", "Pfad", 7, 27, 50, 9, kPropLabel},
                    {IDC_OBJPROP_URL, "EDIT", "", 60, 25, 183, 13, kPropEdit | ES_READONLY},
                    {kPropNoId, "STATIC", "Breite", 7, 45, 50, 9, kPropLabel},
                    {IDC_OBJPROP_WIDTH, "STATIC", "", 60, 45, 60, 9, kPropValue},
                    {kPropNoId, "STATIC", "Höhe", 7, 57, 50, 9, kPropLabel},
                    {IDC_OBJPROP_HEIGHT, "STATIC", "", 60, 57, 60, 9, kPropValue},
                    {kPropNoId, "STATIC", "BPP:", 7, 69, 50, 9, kPropLabel},
                    {IDC_OBJPROP_BPP, "STATIC", "", 60, 69, 60, 9, kPropValue},
                    {kPropNoId, "STATIC", "Größe", 7, 81, 50, 9, kPropLabel},
                    {IDC_OBJPROP_SIZE, "STATIC", "", 60, 81, 60, 9, kPropValue},
                    {IDC_OBJPROP_CHECK_THUMBNAILS, "BUTTON", "Minibilder prüfen", 163, 97, 80, 14,
                     BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
  // The box is made without WS_VISIBLE; ShowObj shows it when TiledBackground returns an item.
  if (withTileBox)
    t.items.push_back({IDC_OBJPROP_TILED, "BUTTON", "gekachelt", 130, 45, 80, 12, BS_AUTOCHECKBOX | WS_TABSTOP});
  return t;
}
const DialogTemplate kObjectPropertiesTemplate = PropPictureObjTemplate(true);
// Objects of one source file are initialised from top to bottom, so the template is complete when
// the registration takes it.
const kv::DialogTemplateRegistration kObjectPropertiesRegistration(IDD_OBJECT_PROPERTIES, kObjectPropertiesTemplate);
const DialogTemplate kDPBackgroundPropertiesTemplate = PropPictureObjTemplate(false);
const kv::DialogTemplateRegistration kDPBackgroundPropertiesRegistration(IDD_DPBACKGROUND_PROPERTIES,
                                                                        kDPBackgroundPropertiesTemplate);

// The title field lies on the same spot as the text field but is hidden. ShowObj fills it and
// IsModified reads it back; Save makes the title from the text instead.
const DialogTemplate kTextPropertiesTemplate{
    kPropPage,
    0,
    0,
    0,
    250,
    118,
    "",
    "MS Sans Serif",
    8,
    {{IDC_OBJPROP_TITLE, "EDIT", "", 60, 7, 183, 13, ES_AUTOHSCROLL | WS_BORDER},
     {kPropNoId, "STATIC", "Text", 7, 9, 50, 9, kPropLabel},
     {IDC_TEXTPROP_TEXT, "EDIT", "", 60, 7, 183, 104,
      ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kTextPropertiesRegistration(IDD_TEXT_PROPERTIES, kTextPropertiesTemplate);

// Ignores case: "Summer" against "summer" is no difference. IsModified therefore reports no change
// for it, and the album page skips its uniqueness test, while an explicit Save still stores the
// new spelling.
bool PropDiffers(const std::string& entered, const std::string& stored) { return !kv::EqualsNoCase(entered, stored); }

CKVObjMgr* PropManager() { return CKVObjMgr::Instance(); }

}  // namespace

void RmProgressStep(HWND window) {
  if (CWnd* target = window ? CWnd::FromHandle(window) : nullptr) target->SendMessage(WM_RM_PROGRESS_STEP, 0, 0);
}

void RmProgressStepOfItems(HWND window) { RmProgressStep(window); }

// ---- shared -------------------------------------------------------------------------------

CRmPropertiesPage::CRmPropertiesPage(UINT templateId) : CDialog(templateId) {}

BOOL CRmPropertiesPage::OnInitDialog() {
  CDialog::OnInitDialog();
  CRect client;
  GetClientRect(&client);
  m_initialSize = CSize(client.Width(), client.Height());
  return TRUE;
}

BOOL CRmPropertiesPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // Release runs before the base class sees the message, while the page's window and controls
  // still exist.
  if (message == WM_DESTROY) Release();
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

// Sends the object's address in lParam to the top-level window above the parent. The call returns
// only after the message was handled, so the object is alive throughout; without a parent nothing
// is sent.
void CRmPropertiesPage::NotifyFrame(UINT message, const void* object) {
  CWnd* parent = GetParent();
  CWnd* frame = parent ? parent->GetTopLevelParent() : nullptr;
  if (frame) frame->SendMessage(message, 0, LPARAM(object));
}

// ---- album page ---------------------------------------------------------------------------

CAlbumPropertiesDialog::CAlbumPropertiesDialog() : CRmPropertiesPage(IDD_ALBUM_PROPERTIES) {}

CAlbumPropertiesDialog::~CAlbumPropertiesDialog() {
  // The window is destroyed while this class is still whole. WM_DESTROY passes through OnWndMsg,
  // and from a base destructor it could no longer reach this class's overrides.
  if (GetSafeHwnd()) DestroyWindow();
}

BOOL CAlbumPropertiesDialog::OnInitDialog() {
  CRmPropertiesPage::OnInitDialog();
  const CKVObjMgr* manager = PropManager();
  if (CWnd* box = GetDlgItem(IDC_ALBUMPROP_USER_ALBUM))
    box->EnableWindow(manager && manager->IsAuthoringMode() ? TRUE : FALSE);
  return TRUE;
}

void CAlbumPropertiesDialog::SetAlbum(CKVAlbum* album, bool keepChanges) {
  // Runs before m_pAlbum changes, because Save writes to the album it points to. The result of
  // Save is not looked at, so entries it refuses are overwritten below.
  if (m_pAlbum && !keepChanges && IsModified()) Save(true);
  m_pAlbum = album;
  std::string producer, title, file, description;
  bool userAlbum = false;
  const CKVObjMgr* manager = PropManager();
  CResType* type = album && manager ? manager->GetAlbumResType(album) : nullptr;
  const bool authoring = manager && manager->IsAuthoringMode();
  auto enable = [this](UINT id, bool on) {
    if (CWnd* control = GetDlgItem(int(id))) control->EnableWindow(on ? TRUE : FALSE);
  };
  auto readOnly = [this](UINT id, bool on) { SendDlgItemMessage(int(id), EM_SETREADONLY, on ? TRUE : FALSE); };
  const UINT texts[] = {IDC_ALBUMPROP_PRODUCER, IDC_ALBUMPROP_TITLE, IDC_ALBUMPROP_DESCRIPTION, IDC_ALBUMPROP_FILE};
  if (album) {
    // A special album gets disabled fields, and its values are left out, so the page shows blanks
    // for it.
    const bool special = type && type->IsSpecialAlbum(album);
    for (UINT id : texts) enable(id, !special);
    if (!special) {
      producer = album->GetProducer();
      title = album->GetTitle();
      description = album->GetDescription();
      file = album->GetFileName();
      userAlbum = album->IsUserAlbum();
    }
    if (special) {
      enable(IDC_ALBUMPROP_USER_ALBUM, false);
    } else if (!type) {
      for (UINT id : {IDC_ALBUMPROP_PRODUCER, IDC_ALBUMPROP_TITLE, IDC_ALBUMPROP_DESCRIPTION}) readOnly(id, false);
    } else {
      // Outside authoring mode an album without the user flag is read-only, while a user album can
      // be edited. In authoring mode nothing is locked.
      const bool locked = !authoring && !album->IsUserAlbum();
      for (UINT id : {IDC_ALBUMPROP_PRODUCER, IDC_ALBUMPROP_TITLE, IDC_ALBUMPROP_DESCRIPTION}) readOnly(id, locked);
      enable(IDC_ALBUMPROP_USER_ALBUM, authoring);
    }
  }
  SetDlgItemText(IDC_ALBUMPROP_PRODUCER, producer);
  SetDlgItemText(IDC_ALBUMPROP_TITLE, title);
  SetDlgItemText(IDC_ALBUMPROP_FILE, file);
  SetDlgItemText(IDC_ALBUMPROP_DESCRIPTION, description);
  CheckDlgButton(IDC_ALBUMPROP_USER_ALBUM, userAlbum ? BST_CHECKED : BST_UNCHECKED);
}

bool CAlbumPropertiesDialog::IsModified() const {
  const CKVObjMgr* manager = PropManager();
  CResType* type = m_pAlbum && manager ? manager->GetAlbumResType(m_pAlbum) : nullptr;
  // Special albums are left out because their fields are blank and would differ from the stored
  // values. Without a window there is nothing to compare.
  if (!type || type->IsSpecialAlbum(m_pAlbum) || !GetSafeHwnd()) return false;
  return PropDiffers(GetDlgItemText(IDC_ALBUMPROP_PRODUCER), m_pAlbum->GetProducer()) ||
         PropDiffers(GetDlgItemText(IDC_ALBUMPROP_TITLE), m_pAlbum->GetTitle()) ||
         PropDiffers(GetDlgItemText(IDC_ALBUMPROP_DESCRIPTION), m_pAlbum->GetDescription()) ||
         (IsDlgButtonChecked(IDC_ALBUMPROP_USER_ALBUM) == BST_CHECKED) != m_pAlbum->IsUserAlbum();
}

// Checks everything before the first setter, so a refused entry leaves the album as it was. A
// missing album, a missing window or a blank title is refused silently, a title conflict or
// absolute objects with a message.
bool CAlbumPropertiesDialog::Save(bool notify) {
  if (!m_pAlbum || !GetSafeHwnd()) return false;
  const std::string producer = GetDlgItemText(IDC_ALBUMPROP_PRODUCER);
  const std::string title = GetDlgItemText(IDC_ALBUMPROP_TITLE);
  const std::string description = GetDlgItemText(IDC_ALBUMPROP_DESCRIPTION);
  const bool userAlbum = IsDlgButtonChecked(IDC_ALBUMPROP_USER_ALBUM) == BST_CHECKED;
  if (kv::Trim(title).empty()) return false;
  const CKVObjMgr* manager = PropManager();
  CResType* type = manager ? manager->GetAlbumResType(m_pAlbum) : nullptr;
  const std::string exists = kv::Format(kv::LoadString(kPropAlbumExists).c_str(), title.c_str());
  // An unchanged title skips the uniqueness test, so saving the other fields does not depend on
  // it.
  if (!type || (PropDiffers(title, m_pAlbum->GetTitle()) && !type->IsTitleUnique(title))) {
    kv::ShowMessage(exists, kv::MB_OK | kv::MB_ICONWARNING);
    return false;
  }
  // An album that holds absolute objects must stay a user album; clearing the box for it is
  // refused.
  if (!userAlbum && m_pAlbum->HasAbsoluteObj()) {
    kv::ShowMessage(kv::Format(kv::LoadString(kPropUserObjects).c_str(), title.c_str()), kv::MB_OK | kv::MB_ICONWARNING);
    return false;
  }
  m_pAlbum->SetProducer(producer);
  m_pAlbum->SetTitle(title);
  m_pAlbum->SetDescription(description);
  m_pAlbum->SetUserAlbum(userAlbum);
  m_pAlbum->SerializeProperties(false);
  const bool saved = m_pAlbum->SaveIndex();
  // The frame is told only after a successful save. When SaveIndex fails, the album in memory
  // already has the new values.
  if (saved && notify) {
    NotifyFrame(WM_RM_UPDATE_ALBUM_NODE, m_pAlbum);
    NotifyFrame(WM_RM_UPDATE_ALBUM_ROW, m_pAlbum);
  }
  return saved;
}

// ---- item pages ---------------------------------------------------------------------------

CRmObjPropertiesPage::~CRmObjPropertiesPage() = default;

void CRmObjPropertiesPage::SetObj(CAlbumObjPair* pair, bool keepChanges) {
  // The old pair is saved first, while m_pair still holds it. Passing the same pair again saves
  // nothing and only refreshes the controls, which drops unsaved typing.
  if (m_pair && m_pair.get() != pair && !keepChanges && IsModified()) Save(true);
  // The page takes over the pair. The test matters: resetting to the pointer already held would
  // delete the pair and keep a dangling pointer.
  if (m_pair.get() != pair) m_pair.reset(pair);
  if (GetSafeHwnd()) ShowObj();
}

// Needs a pair with album and object; the Save methods check that before they call. They also set
// the new values first, since this only writes them out.
bool CRmObjPropertiesPage::WriteObj(bool notify) {
  CKVObj* obj = Obj();
  obj->SerializeProperties(false);
  const bool written = m_pair->album->UpdateObjXml(obj);
  if (written && notify) NotifyFrame(WM_RM_UPDATE_OBJ_ROW, obj);
  return written;
}

void CRmPictureObjPage::ShowObj() {
  // Everything is cleared first, so a null item or one whose file data cannot be read shows
  // nothing of the item before it.
  for (UINT id : {IDC_OBJPROP_TITLE, IDC_OBJPROP_URL, IDC_OBJPROP_WIDTH, IDC_OBJPROP_HEIGHT, IDC_OBJPROP_BPP,
                  IDC_OBJPROP_SIZE})
    SetDlgItemText(int(id), "");
  CheckDlgButton(IDC_OBJPROP_TILED, BST_UNCHECKED);
  CBackgroundKVObj* tiled = TiledBackground();
  // The dialog made without the box gets null here; the other shows the box just for items that
  // can be tiled.
  if (CWnd* box = GetDlgItem(IDC_OBJPROP_TILED)) box->ShowWindow(tiled ? SW_SHOW : SW_HIDE);
  CKVObj* obj = Obj();
  if (!obj) return;
  SetDlgItemText(IDC_OBJPROP_TITLE, obj->GetTitle());
  const CKVObjMgr* manager = PropManager();
  // The path, size and picture figures are shown only when the file information could be read; the
  // title appears in either case.
  if (manager && manager->ReadObjFileInfo(obj, false)) {
    SetDlgItemText(IDC_OBJPROP_URL, manager->GetObjUrl(obj));
    SetDlgItemText(IDC_OBJPROP_SIZE, kv::Format("%d", obj->GetFileSize()));
    SetDlgItemText(IDC_OBJPROP_WIDTH, kv::Format("%d", obj->GetWidth()));
    SetDlgItemText(IDC_OBJPROP_HEIGHT, kv::Format("%d", obj->GetHeight()));
    SetDlgItemText(IDC_OBJPROP_BPP, kv::Format("%d", obj->GetBitsPerPixel()));
  }
  if (tiled) CheckDlgButton(IDC_OBJPROP_TILED, tiled->IsTiled() ? BST_CHECKED : BST_UNCHECKED);
}

bool CRmPictureObjPage::IsModified() const {
  CKVObj* obj = Obj();
  if (!obj || !GetSafeHwnd()) return false;
  if (PropDiffers(GetDlgItemText(IDC_OBJPROP_TITLE), obj->GetTitle())) return true;
  CBackgroundKVObj* tiled = TiledBackground();
  return tiled && (IsDlgButtonChecked(IDC_OBJPROP_TILED) == BST_CHECKED) != tiled->IsTiled();
}

bool CRmPictureObjPage::Save(bool notify) {
  if (!m_pair || !m_pair->album || !m_pair->obj || !GetSafeHwnd()) return false;
  const std::string title = GetDlgItemText(IDC_OBJPROP_TITLE);
  if (kv::Trim(title).empty()) return false;
  m_pair->obj->SetTitle(title);
  if (CBackgroundKVObj* tiled = TiledBackground()) tiled->SetTiled(IsDlgButtonChecked(IDC_OBJPROP_TILED) == BST_CHECKED);
  return WriteObj(notify);
}

BOOL CRmPictureObjPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == IDC_OBJPROP_CHECK_THUMBNAILS && HIWORD(wParam) == BN_CLICKED) {
    const CKVObjMgr* manager = PropManager();
    // CheckObjCrc decides which text appears; the texts come from the subclass. Without an item or
    // manager the click is still handled but shows nothing.
    if (Obj() && manager) kv::ShowMessage(manager->CheckObjCrc(Obj()) ? CheckPassedText() : CheckFailedText());
    return TRUE;
  }
  return CRmObjPropertiesPage::OnCommand(wParam, lParam);
}

CObjectPropertiesDialog::~CObjectPropertiesDialog() {
  if (GetSafeHwnd()) DestroyWindow();
}

CBackgroundKVObj* CObjectPropertiesDialog::TiledBackground() const {
  auto* background = dynamic_cast<CBackgroundKVObj*>(Obj());
  // A CDPBackgroundKVObj can pass the first cast too and is excluded by the second, so its tile
  // box stays hidden.
  return background && !dynamic_cast<CDPBackgroundKVObj*>(background) ? background : nullptr;
}

std::string CObjectPropertiesDialog::CheckPassedText() const { return kv::LoadString(kPropCheckPassed); }
std::string CObjectPropertiesDialog::CheckFailedText() const { return kv::LoadString(kPropCheckFailed); }

CDPBackgroundPropertiesDialog::~CDPBackgroundPropertiesDialog() {
  if (GetSafeHwnd()) DestroyWindow();
}

// ---- text page ----------------------------------------------------------------------------

CKVTextPropertiesDialog::~CKVTextPropertiesDialog() {
  if (GetSafeHwnd()) DestroyWindow();
}

std::string CKVTextPropertiesDialog::TitleOfText(const std::string& text) {
  std::string title = text;
  kv::ReplaceAll(title, "\t", " ");
  // Characters are counted, not bytes, so an umlaut is not cut in half. "Happy birthday to you"
  // has 21 characters and becomes "Happy birthday ...": 15 characters, the last a space, then the
  // dots.
  if (CountUtf8Chars(title) <= 15) return title;
  return FirstUtf8Chars(title, 15) + "...";
}

void CKVTextPropertiesDialog::ShowObj() {
  SetDlgItemText(IDC_OBJPROP_TITLE, "");
  SetDlgItemText(IDC_TEXTPROP_TEXT, "");
  auto* text = dynamic_cast<CTextKVObj*>(Obj());
  if (!text) return;
  SetDlgItemText(IDC_OBJPROP_TITLE, text->GetTitle());
  SetDlgItemText(IDC_TEXTPROP_TEXT, text->GetText());
  // Puts the keyboard focus into the text field each time a text item is shown.
  if (CWnd* edit = GetDlgItem(IDC_TEXTPROP_TEXT)) edit->SetFocus();
}

bool CKVTextPropertiesDialog::IsModified() const {
  auto* text = dynamic_cast<CTextKVObj*>(Obj());
  if (!text || !GetSafeHwnd()) return false;
  return PropDiffers(GetDlgItemText(IDC_OBJPROP_TITLE), text->GetTitle()) ||
         PropDiffers(GetDlgItemText(IDC_TEXTPROP_TEXT), text->GetText());
}

bool CKVTextPropertiesDialog::Save(bool notify) {
  // WriteObj uses the album unchecked, so a pair without one ends here.
  auto* text = m_pair && m_pair->album ? dynamic_cast<CTextKVObj*>(m_pair->obj) : nullptr;
  if (!text || !GetSafeHwnd()) return false;
  const std::string entered = GetDlgItemText(IDC_TEXTPROP_TEXT);
  if (kv::Trim(entered).empty()) return false;
  // The title is made from the text on each save, so an earlier title is replaced. Both values are
  // set before WriteObj serializes the object.
  text->SetTitle(TitleOfText(entered));
  text->SetText(entered);
  return WriteObj(notify);
}
