/*
 * Shows the contents of a project as a tree and searches that tree by text. When the dialog opens,
 * BuildTree takes the project from the owning CDocPropSheet and adds one branch per sheet of
 * paper, then its sides, then background, frame and objects, with AddObject choosing the lines for
 * an object by its class. Classes known here by name alone get their details from readers
 * registered through RegisterContentsDetails, which must happen before the tree is built. Find
 * walks the finished tree in display order through NextItem and PreviousItem, and the selected
 * item is its position between calls.
 */
#include "templates/selection/DocPropContentsPage.h"

#include <map>
#include <utility>

#include "albums/KVObj.h"
#include "albums/UserMgr.h"
#include "document/KVCategory.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "editor/StencilItem.h"
#include "pageobjects/AlbumItems.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawSheetCounter.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawUserData.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "templates/selection/DocPropSheet.h"

IMPLEMENT_DYNAMIC(CDocPropContentsPage, CPropertyPage)

namespace {

// Keys into the string table. An id added here also needs a row in kContentsTexts, because Text()
// looks the words up by id at run time and the compiler does not notice a missing row.
enum : unsigned {
  kContentsIds_FILE = 128,
  kContentsIds_SIDE = 201,
  kContentsIds_LEFT = 488,
  kContentsIds_YEAR = 584,
  kContentsIds_BACKGROUND = 585,
  kContentsIds_FIELD_NAME = 586,
  kContentsIds_PAGE_NUMBERS = 698,
  kContentsIds_SHEET = 927,
  kContentsIds_MONTH = 928,
  kContentsIds_COUNTER = 929,
  kContentsIds_VALUE = 930,
  kContentsIds_RELATIVE_PATH = 931,
  kContentsIds_COLOUR = 932,
  kContentsIds_OBJECT = 933,
  kContentsIds_OBJECTS = 934,
  kContentsIds_FRAME = 935,
  kContentsIds_POSITION = 936,
  kContentsIds_WIDTH = 937,
  kContentsIds_HEIGHT = 938,
  kContentsIds_TOP = 939,
  kContentsIds_PICTURE_OBJECT = 940,
  kContentsIds_PICTURE = 941,
  kContentsIds_MATS = 942,
  kContentsIds_SUDOKU = 943,
  kContentsIds_YES = 65516,
  kContentsIds_NO = 65517,
};

// "Bild" stands here twice on purpose: PICTURE_OBJECT names the object on the side, PICTURE the
// group below it that holds the picture's file.
const kv::StringEntry kContentsTexts[] = {
    {kContentsIds_FILE, "Datei"},
    {kContentsIds_SIDE, "Seite"},
    {kContentsIds_LEFT, "links"},
    {kContentsIds_YEAR, "Jahr"},
    {kContentsIds_BACKGROUND, "Hintergrund"},
    {kContentsIds_FIELD_NAME, "Feldname"},
    {kContentsIds_PAGE_NUMBERS, "Seitenzahlen"},
    {kContentsIds_SHEET, "Blatt"},
    {kContentsIds_MONTH, "Monat"},
    {kContentsIds_COUNTER, "Zähler"},
    {kContentsIds_VALUE, "Wert"},
    {kContentsIds_RELATIVE_PATH, "relativer Pfad"},
    {kContentsIds_COLOUR, "Farbe"},
    {kContentsIds_OBJECT, "Objekt"},
    {kContentsIds_OBJECTS, "Objekte"},
    {kContentsIds_FRAME, "Umrandung"},
    {kContentsIds_POSITION, "Position"},
    {kContentsIds_WIDTH, "Breite"},
    {kContentsIds_HEIGHT, "Höhe"},
    {kContentsIds_TOP, "Oben"},
    {kContentsIds_PICTURE_OBJECT, "Bild"},
    {kContentsIds_PICTURE, "Bild"},
    {kContentsIds_MATS, "Passepartouts"},
    {kContentsIds_SUDOKU, "Sudoku"},
    {kContentsIds_YES, "Ja"},
    {kContentsIds_NO, "Nein"},
};
const kv::StringRegistrar kContentsRegistrar(kContentsTexts);

using P = CDocPropContentsPage;
// Sizes are dialog units. The tree, the search field and the right button all end at 246 (7 + 239,
// 50 + 196, 170 + 76), which leaves a margin of 7 in the width of 253. TVS_SHOWSELALWAYS matters
// for the search: the focus stays in the edit field while the user types, and without that style
// the tree would not show the hit.
const DialogTemplate kContentsPageTemplate{
    WS_CHILD | WS_CAPTION,
    0,
    0,
    0,
    253,
    257,
    "Inhalt",
    "MS Shell Dlg",
    8,
    {{P::IDC_TREE, "SysTreeView32", "", 7, 7, 239, 208,
      TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | TVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {UINT(-1), "STATIC", "Suchen", 7, 223, 40, 8, SS_LEFT | WS_VISIBLE},
     {P::IDC_SEARCH_TEXT, "EDIT", "", 50, 221, 196, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
     {P::IDC_FIND_NEXT, "BUTTON", "Weitersuchen", 86, 238, 76, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
     {P::IDC_FIND_PREVIOUS, "BUTTON", "Rückwärts suchen", 170, 238, 76, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE}}};
const kv::DialogTemplateRegistration kContentsPageRegistration(IDD_DOCPROP_CONTENTS, kContentsPageTemplate);

// A function-local static is built at the first call, so other source files can register readers
// from their own static initialisers whatever order those run in. A plain global map might not
// exist yet at that point.
std::map<std::string, kv::templates::ContentsDetailsReader>& DetailsReaders() {
  static std::map<std::string, kv::templates::ContentsDetailsReader> readers;
  return readers;
}

std::string Text(unsigned id) { return kv::LoadString(id); }

// "name = value" with a name from the table.
std::string Pair(unsigned id, const std::string& value) {
  // The value goes in as an argument, never as part of the format, so a percent sign in a path
  // does no harm: FILE with "a%20b.jpg" gives "Datei = a%20b.jpg".
  return kv::Format("%s = %s", Text(id).c_str(), value.c_str());
}

// The "Datei" and "relativer Pfad" children of an item.
void AddFileLines(CTreeCtrl& tree, HTREEITEM parent, const std::string& url, bool relative) {
  tree.InsertItem(Pair(kContentsIds_FILE, url), parent);
  tree.InsertItem(Pair(kContentsIds_RELATIVE_PATH, Text(relative ? kContentsIds_YES : kContentsIds_NO)), parent);
}

// An album item's file reference as the object manager gives it, and its relative flag.
std::pair<std::string, bool> FileOf(const kv::AlbumItem& item) {
  // CKVObj is asked first, so an item that is also a CKVObj answers with that class's URL and
  // flag; the item's own accessors serve the rest.
  if (const auto* obj = dynamic_cast<const CKVObj*>(&item)) return {obj->GetUrl(), obj->IsRelativePath()};
  return {item.GetItemUrl(), item.IsItemRelative()};
}
void AddFileLines(CTreeCtrl& tree, HTREEITEM parent, const kv::AlbumItem& item) {
  const auto [url, relative] = FileOf(item);
  AddFileLines(tree, parent, url, relative);
}

// The run-time class of a library the page does not link, by its registered name.
bool IsOfClassNamed(const CDrawObj& object, const char* className) {
  // FromName gives null when no class of that name is registered in the running program. The test
  // is then false and AddObject goes on to its next branch. IsKindOf also accepts classes derived
  // from the named one.
  const CRuntimeClass* cls = CRuntimeClass::FromName(className);
  return cls && object.IsKindOf(cls);
}

// Without a reader for the name, or with a null one, the result is a default ContentsDetails, so
// callers need no check of their own. The name must match the registered one exactly, including
// case.
kv::templates::ContentsDetails DetailsOf(const CDrawObj& object, const char* className) {
  const auto found = DetailsReaders().find(className);
  return found != DetailsReaders().end() && found->second ? found->second(object) : kv::templates::ContentsDetails{};
}

std::string DisplayText(const CDrawTextInfo& object) {
  std::string text;
  object.GetDisplayText(text);
  return text;
}

// Forward: each item before its children. Backward: exactly the reverse.
HTREEITEM NextItem(const CTreeCtrl& tree, HTREEITEM item) {
  // Goes down to the first child, else climbs until the item or an ancestor has a next sibling.
  // With A holding B and D, B holding C, and E after A, the order is A, B, C, D, E: from C the
  // climb reaches B and finds D; from E it runs out and returns null.
  if (HTREEITEM child = tree.GetChildItem(item)) return child;
  for (HTREEITEM at = item; at; at = tree.GetParentItem(at))
    if (HTREEITEM sibling = tree.GetNextSiblingItem(at)) return sibling;
  return nullptr;
}
// The item before is the parent when there is no earlier sibling, else the last and deepest item
// below that sibling. In the tree A(B(C), D), E this gives D from E, C from D, and A from B; A
// itself gives null, which ends the search.
HTREEITEM PreviousItem(const CTreeCtrl& tree, HTREEITEM item) {
  HTREEITEM previous = tree.GetPrevSiblingItem(item);
  if (!previous) return tree.GetParentItem(item);
  while (HTREEITEM child = tree.GetChildItem(previous)) {
    // GetChildItem returns the first child, so this loop moves on to the last one before the outer
    // loop goes a level deeper. Stopping at the first child would skip items on the way back.
    for (HTREEITEM next = tree.GetNextSiblingItem(child); next; next = tree.GetNextSiblingItem(next)) child = next;
    previous = child;
  }
  return previous;
}

}  // namespace

namespace kv::templates {
// A second registration for the same name replaces the first. The readers are consulted while the
// tree is built, so one added later does not change a tree already shown.
void RegisterContentsDetails(const std::string& className, ContentsDetailsReader reader) {
  DetailsReaders()[className] = reader;
}
}  // namespace kv::templates

CDocPropContentsPage::CDocPropContentsPage() : CPropertyPage(IDD_DOCPROP_CONTENTS) {}

// Null before the window exists or when the control is of another class; BuildTree and Find both
// check for it.
CTreeCtrl* CDocPropContentsPage::GetTree() const { return dynamic_cast<CTreeCtrl*>(GetDlgItem(IDC_TREE)); }

void CDocPropContentsPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  // Find lowers the case of m_strSearch but does not write it back with UpdateData(FALSE), so the
  // edit field keeps what the user typed.
  DDX_Text(dx, IDC_SEARCH_TEXT, m_strSearch);
}

BOOL CDocPropContentsPage::OnInitDialog() {
  // The base call comes first: it runs the data exchange and prepares the controls that BuildTree
  // then fills.
  CPropertyPage::OnInitDialog();
  BuildTree();
  return TRUE;
}

BOOL CDocPropContentsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDC_SEARCH_TEXT && code == EN_CHANGE) {
    OnSearchChanged();
    return TRUE;
  }
  if ((id == IDC_FIND_NEXT || id == IDC_FIND_PREVIOUS) && code == BN_CLICKED) {
    // The search starts beside the selected item, not on it; otherwise a second click would find
    // the same item again. The text needs no UpdateData here because OnSearchChanged has taken it
    // over at each edit.
    Find(false, id == IDC_FIND_NEXT);
    return TRUE;
  }
  return CPropertyPage::OnCommand(wParam, lParam);
}

void CDocPropContentsPage::OnSearchChanged() {
  // Must come before Find, which reads m_strSearch and not the control. The selected item is
  // included in this search, so typing on from "bi" to "bil" stays on a selected "Bild" instead of
  // jumping to the next hit.
  UpdateData(TRUE);
  Find(true, true);
}

// Empties the tree first, so it can be called again without doubling the items. If the sheet,
// project, category or project type is missing, the tree stays empty.
void CDocPropContentsPage::BuildTree() {
  CTreeCtrl* tree = GetTree();
  if (!tree) return;
  tree->DeleteAllItems();
  auto* sheet = dynamic_cast<CDocPropSheet*>(GetSheet());
  const CBaseProject* project = sheet ? sheet->GetProject() : nullptr;
  const auto* category = project ? dynamic_cast<const CKVCategory*>(project->GetCategory()) : nullptr;
  if (!category || !category->GetPrjType()) return;
  for (int p = 0; p < project->GetPageCount(); ++p) {
    const CXmlPage* page = project->GetPage(p);
    if (!page) continue;
    // The number comes from the index, so a skipped null page leaves a gap: if page 0 is null, the
    // first branch shown is "Blatt 2".
    HTREEITEM paper = tree->InsertItem(kv::Format("%s %d", Text(kContentsIds_SHEET).c_str(), p + 1));
    for (int s = 0; s < page->GetSheetCount(); ++s) {
      const CXmlSheet* side = page->GetSheet(s);
      if (!side) continue;
      HTREEITEM sideItem = tree->InsertItem(Text(kContentsIds_SIDE), paper);
      HTREEITEM background = tree->InsertItem(Text(kContentsIds_BACKGROUND), sideItem);
      // A background object takes precedence, and the colour is listed only when there is none. An
      // object that is no CDrawBackground, or has no item, leaves "Hintergrund" without children.
      if (const CDrawObj* object = side->GetBackground()) {
        const auto* drawn = dynamic_cast<const CDrawBackground*>(object);
        if (const kv::AlbumItem* item = drawn ? drawn->GetItem() : nullptr) AddFileLines(*tree, background, *item);
      } else {
        // A COLORREF holds red in its lowest byte, then green, then blue: 0x0080FF10 is shown as
        // R:16, G:255, B:128.
        const COLORREF colour = side->GetBackgroundColor();
        tree->InsertItem(kv::Format("%s = ( R:%d, G:%d, B:%d )", Text(kContentsIds_COLOUR).c_str(), int(colour & 0xFF),
                                    int((colour >> 8) & 0xFF), int((colour >> 16) & 0xFF)),
                         background);
      }
      // The frame may reach its file reference through either of two classes, so both casts are
      // tried. Without a frame both give null and no "Umrandung" item appears.
      if (const auto* frame = dynamic_cast<const kv::AlbumItem*>(side->GetFrame()))
        AddFileLines(*tree, tree->InsertItem(Text(kContentsIds_FRAME), sideItem), *frame);
      else if (const auto* album = dynamic_cast<const CKVObj*>(side->GetFrame()))
        AddFileLines(*tree, tree->InsertItem(Text(kContentsIds_FRAME), sideItem), album->GetUrl(),
                     album->IsRelativePath());
      // Added even when the side has no objects; null entries in the list are skipped.
      HTREEITEM objects = tree->InsertItem(Text(kContentsIds_OBJECTS), sideItem);
      for (const auto& object : side->GetObjectList())
        if (object) AddObject(*tree, objects, *object);
    }
  }
}

// The item starts as plain "Objekt" and the first matching branch renames it; an object of no
// listed class keeps that text and shows just its position. A class derived from another one
// tested here must stand before its base, or the base's branch would take it.
void CDocPropContentsPage::AddObject(CTreeCtrl& tree, HTREEITEM parent, const CDrawObj& object) {
  HTREEITEM item = tree.InsertItem(Text(kContentsIds_OBJECT), parent);
  const CRect& r = object.GetRect();
  // Width and height are derived from the edges: left 10, top 20, right 110, bottom 70 gives
  // "Position links = 10, Oben = 20, Breite = 100, Höhe = 50". The casts to int match the %d of
  // the format.
  tree.InsertItem(kv::Format("%s %s = %d, %s = %d, %s = %d, %s = %d", Text(kContentsIds_POSITION).c_str(),
                             Text(kContentsIds_LEFT).c_str(), int(r.left), Text(kContentsIds_TOP).c_str(), int(r.top),
                             Text(kContentsIds_WIDTH).c_str(), int(r.right - r.left), Text(kContentsIds_HEIGHT).c_str(),
                             int(r.bottom - r.top)),
                  item);
  // Frame items arrive as CObject. One that is no album item, or is null, becomes null here, and
  // AddItemFileInfo then adds nothing.
  auto mat = [](const CObject* frameItem) { return dynamic_cast<const kv::AlbumItem*>(frameItem); };
  if (const auto* picture = dynamic_cast<const CDrawPicture*>(&object)) {
    tree.SetItemText(item, Text(kContentsIds_PICTURE_OBJECT));
    if (const kv::PhotoItem* photo = picture->GetItem())
      AddFileLines(tree, tree.InsertItem(Text(kContentsIds_PICTURE), item), *photo);
    if (const kv::StencilItem* stencil = picture->GetStencilItem())
      AddFileLines(tree, tree.InsertItem(Text(kContentsIds_MATS), item), stencil->GetUrl(), stencil->IsRelativePath());
    AddItemFileInfo(tree, item, picture->GetMatItem());
  } else if (const auto* clipart = dynamic_cast<const CDrawClipart*>(&object)) {
    tree.SetItemText(item, "CLIPART");
    if (const kv::ClipartItem* drawing = clipart->GetItem())
      AddFileLines(tree, tree.InsertItem("clipart", item), *drawing);
    AddItemFileInfo(tree, item, clipart->GetMatItem());
  } else if (const auto* text = dynamic_cast<const CDrawText*>(&object)) {
    tree.SetItemText(item, "TEXT");
    std::string plain;
    text->GetPlainText(plain);
    tree.InsertItem(Pair(kContentsIds_VALUE, plain), item);
    AddItemFileInfo(tree, item, mat(text->GetFrameItem()));
  } else if (const auto* field = dynamic_cast<const CDrawUserData*>(&object)) {
    tree.SetItemText(item, Text(kContentsIds_FIELD_NAME));
    const CUserMgr* users = CUserMgr::GetInstance();
    // Without a user manager the line still appears, with nothing after "Typ = ".
    tree.InsertItem("Typ = " + (users ? users->GetUserDataName(field->GetFieldId()) : std::string()), item);
    AddItemFileInfo(tree, item, field->GetMatItem());
  } else if (IsOfClassNamed(object, "CDrawYear")) {
    tree.SetItemText(item, Text(kContentsIds_YEAR));
    // The year's value is read through CDrawTextInfo, while its mat comes from the registered
    // reader. For the month it is the other way round: the reader gives the value and the object
    // itself the frame item.
    const auto* info = dynamic_cast<const CDrawTextInfo*>(&object);
    tree.InsertItem(Pair(kContentsIds_VALUE, info ? DisplayText(*info) : std::string()), item);
    AddItemFileInfo(tree, item, DetailsOf(object, "CDrawYear").mat);
  } else if (IsOfClassNamed(object, "CDrawMonth")) {
    tree.SetItemText(item, Text(kContentsIds_MONTH));
    tree.InsertItem(Pair(kContentsIds_VALUE, DetailsOf(object, "CDrawMonth").value), item);
    AddItemFileInfo(tree, item, mat(object.GetFrameItem()));
  } else if (IsOfClassNamed(object, "CDrawSudoku")) {
    tree.SetItemText(item, Text(kContentsIds_SUDOKU));
  } else if (const auto* counter = dynamic_cast<const CDrawCounter*>(&object)) {
    tree.SetItemText(item, Text(kContentsIds_COUNTER));
    tree.InsertItem(Pair(kContentsIds_VALUE, DisplayText(*counter)), item);
    AddItemFileInfo(tree, item, counter->GetMatItem());
  } else if (const auto* numbers = dynamic_cast<const CDrawSheetCounter*>(&object)) {
    tree.SetItemText(item, Text(kContentsIds_PAGE_NUMBERS));
    tree.InsertItem(Pair(kContentsIds_VALUE, DisplayText(*numbers)), item);
    AddItemFileInfo(tree, item, numbers->GetMatItem());
  }
}

void CDocPropContentsPage::AddItemFileInfo(CTreeCtrl& tree, HTREEITEM parent, const kv::AlbumItem* item) {
  // Lets AddObject pass on whatever an object returns without testing it first.
  if (!item) return;
  const auto [url, relative] = FileOf(*item);
  HTREEITEM group = tree.InsertItem("frame", parent);
  // These labels are fixed English text, not taken from the string table, so a search for
  // "relativer Pfad" does not match them.
  tree.InsertItem("file = " + url, group);
  tree.InsertItem(std::string("relative path = ") + (relative ? "true" : "false"), group);
}

// Selects the nearest item in the given direction whose text contains the search text. There is no
// wrap-around: when nothing matches, the selection stays where it was. An empty search text
// matches any item, so the buttons then move one item at a time.
void CDocPropContentsPage::Find(bool includeStart, bool forward) {
  CTreeCtrl* tree = GetTree();
  if (!tree) return;
  m_strSearch = kv::ToLower(m_strSearch);
  HTREEITEM item = tree->GetSelectedItem();
  if (!item) {
    // With nothing selected the search begins on the first top-level item and tests it too. Going
    // backward, that is the sole item tested, since nothing comes before it.
    item = tree->GetRootItem();
    includeStart = true;
  }
  auto matches = [&](HTREEITEM at) {
    // Both sides are lowered, so "bild" finds "Bild" as well as a file line with "Bilder" in its
    // path.
    return kv::ToLower(tree->GetItemText(at)).find(m_strSearch) != std::string::npos;
  };
  if (!includeStart && item) item = forward ? NextItem(*tree, item) : PreviousItem(*tree, item);
  for (; item; item = forward ? NextItem(*tree, item) : PreviousItem(*tree, item)) {
    if (!matches(item)) continue;
    // Opens the hit's own children; EnsureVisible below opens its parents and scrolls to it.
    // Selecting the hit also sets where the next search starts.
    tree->Expand(item, TVE_EXPAND);
    tree->SelectItem(item);
    tree->EnsureVisible(item);
    return;
  }
}
