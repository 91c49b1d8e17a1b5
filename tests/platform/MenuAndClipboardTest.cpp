// Menus from templates (command-state updates, owner-drawn items, commands), the
// clipboard with registered formats and the common dialogs' filters.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <QApplication>
#include <QMenu>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/CommonDialogs.h"
#include "platform/ui/Menu.h"
#include "platform/ui/Shell.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/WindowCore.h"
#include "platform/ui/WindowReport.h"

namespace {

using namespace kv::uitest;

// Works menus, the clipboard and the file and colour dialogs as a user would. TrackPopupMenu and
// DoModal hold the test until the menu or dialog closes, so the answer is handed to WhenModal
// beforehand and runs while it is open. Those lambdas put what they saw into locals, which are
// mostly checked once the call has returned. MenuOwner is the other side of the menu tests: it
// receives the menu's messages, sets the state of the commands and logs what was chosen and drawn.
// The command ids run from 100 to 104, which keeps them apart from 0, the id of a separator.
enum : UINT { kCut = 100, kCopy, kPaste, kZoom50, kZoom100 };

// Popups carry no id but a list of rows of their own, so the menu is a tree: one top entry whose
// third level is the zoom submenu.
const std::vector<MenuItemTemplate> kEditMenu = {
    {MF_POPUP, 0, "&Bearbeiten",
     {{0, kCut, "&Ausschneiden\tStrg+X"},
      {0, kCopy, "&Kopieren\tStrg+C"},
      {0, kPaste, "&Einfügen\tStrg+V"},
      {MF_SEPARATOR, 0, nullptr},
      {MF_POPUP, 0, "&Zoom", {{0, kZoom50, "50%"}, {0, kZoom100, "100%"}}}}}};
// Registers the template under 900 during static initialisation, before a test runs LoadMenu(900).
// It must stay below kEditMenu, as objects of one file are initialised in the order they are
// defined.
const kv::MenuTemplateRegistration kEditMenuReg(900, kEditMenu);

// A window that updates its commands before a menu shows and draws its own items.
class MenuOwner : public CWnd {
 public:
  // The command ids in the order they arrived; a command that is still posted is not in here yet.
  std::vector<UINT> commands;
  int inits = 0;
  // Read each time a popup is about to show, so a test has to set it before TrackPopupMenu.
  bool canPaste = false;
  // Gets one entry per drawing, not per item: a row that is painted again appears again.
  std::vector<UINT> drawn;
  std::vector<uintptr_t> drawnSelected;  // the data of the items drawn selected

 protected:
  BOOL OnCommand(WPARAM w, LPARAM) override {
    // The low word of the parameter is the command id; the high word, which tells where the
    // command came from, is dropped.
    commands.push_back(LOWORD(w));
    return TRUE;
  }
  void OnInitMenuPopup(CMenu* popup, UINT, BOOL) override {
    ++inits;
    popup->EnableMenuItem(kPaste, MF_BYCOMMAND | (canPaste ? MF_ENABLED : MF_GRAYED));
    // kZoom100 sits in the submenu of the edit menu, not in the popup itself; MF_BYCOMMAND looks
    // for the id in submenus too.
    popup->CheckMenuItem(kZoom100, MF_BYCOMMAND | MF_CHECKED);
  }
  void OnMeasureItem(int, LPMEASUREITEMSTRUCT m) override {
    if (m->CtlType != ODT_MENU) return;
    m->itemWidth = 80;
    // Separators have id 0 and get a low row, 6 high instead of 20.
    m->itemHeight = m->itemID ? 20 : 6;
  }
  void OnDrawItem(int id, LPDRAWITEMSTRUCT d) override {
    // Controls send this message as well; theirs go on to the base class and stay out of the logs.
    if (d->CtlType != ODT_MENU) return CWnd::OnDrawItem(id, d);
    drawn.push_back(d->itemID);
    // Logs the item data instead of the id, so a test can recognise a row by the value it gave it.
    if (d->itemState & ODS_SELECTED) drawnSelected.push_back(d->itemData);
    d->hDC->FillSolidRect(&d->rcItem, (d->itemState & ODS_SELECTED) ? RGB(0, 0, 128) : RGB(255, 255, 255));
  }
};

class MenuTest : public testing::Test {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    ASSERT_TRUE(owner.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(50, 50, 350, 350), nullptr, 0));
  }
  // Closes a menu that a failed test left open and lets waiting messages run while owner still
  // exists, as it is destroyed only after this.
  void TearDown() override {
    CloseMenus();
    Pump();
  }
  MenuOwner owner;
};

TEST_F(MenuTest, PopupFromATemplateUpdatesItsCommandsAndPostsTheChoice) {
  CMenu menu;
  ASSERT_TRUE(menu.LoadMenu(900));
  CMenu* edit = menu.GetSubMenu(0);
  ASSERT_NE(edit, nullptr);
  // Three commands, the separator and the zoom popup; the rows inside the submenu do not count.
  EXPECT_EQ(edit->GetMenuItemCount(), 5);
  EXPECT_EQ(edit->GetMenuItemID(1), UINT(kCopy));
  EXPECT_EQ(edit->GetMenuItemID(3), 0u) << "a separator";
  EXPECT_EQ(edit->GetMenuItemID(4), UINT(-1)) << "a popup";
  // No template has the id 901. The failed load must leave the menu as it was, since edit is used
  // further down.
  EXPECT_FALSE(menu.LoadMenu(901));

  std::vector<std::string> shown;
  // Starts as true, so the false expected below can only come from the refused choice.
  bool pasteChosen = true;
  WhenModal([&] {
    shown = ShownMenuItems();
    // A greyed row is not chosen and the menu stays open, so the next line can still choose from
    // it.
    pasteChosen = ChooseMenuItem("Einfügen");  // greyed by the owner
    ChooseMenuItem("Kopieren");
  });
  EXPECT_TRUE(edit->TrackPopupMenu(TPM_LEFTALIGN, 100, 100, &owner));
  EXPECT_EQ(owner.inits, 1);
  EXPECT_FALSE(pasteChosen);
  EXPECT_EQ(shown, (std::vector<std::string>{"Ausschneiden", "Kopieren", "Einfügen", "-", "Zoom"}));
  EXPECT_TRUE(owner.commands.empty()) << "the command is posted";
  Pump();
  EXPECT_EQ(owner.commands, std::vector<UINT>{kCopy});

  // Takes effect with the next popup: OnInitMenuPopup runs again and enables the row this time.
  owner.canPaste = true;
  WhenModal([] { ChooseMenuItem("Einfügen"); });
  // With TPM_RETURNCMD the result is the chosen id, here 102, instead of a mere success. The one
  // command counted below is the copy from before.
  EXPECT_EQ(edit->TrackPopupMenu(TPM_RETURNCMD, 100, 100, &owner), BOOL(kPaste));
  Pump();
  EXPECT_EQ(owner.commands.size(), 1u) << "a returned command is not posted";
}

// A shown menu names its items in the window report, each with its place in the menu and
// its text as shown: without the mnemonic's & and the shortcut; an item its owner draws by
// the text it had before it was made owner-drawn.
TEST_F(MenuTest, TheWindowReportNamesTheItemsOfAShownMenu) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  menu.AppendMenu(MF_STRING, kCopy, "&Kopieren\tStrg+C");
  menu.AppendMenu(MF_STRING, kZoom50, "&Zoom 50%");
  // For an owner-drawn item the last argument is not text but the item's data, a number dressed as
  // a pointer. The text to be reported is therefore the one given in AppendMenu.
  menu.ModifyMenu(1, MF_BYPOSITION | MF_OWNERDRAW, kZoom50, reinterpret_cast<const char*>(uintptr_t(0x50)));
  std::vector<std::string> lines;
  kv::ui::SetWindowReport([&](const std::string& line) {
    // The prefix is 9 characters long, so the search starts right behind it and the cut drops the
    // next word too: "Control: X MenuItem 0 ..." is kept as "MenuItem 0 ...".
    if (line.starts_with("Control: ")) lines.push_back(line.substr(line.find(' ', 9) + 1));
  });
  std::vector<std::string> expected;
  WhenModal([&] {
    // Both rows must have been reported before the menu is read and closed.
    WaitFor([&] { return lines.size() >= 2; });
    // The places are taken from the shown menu, since they depend on font and style. If no menu is
    // up, expected stays empty and cannot match the reported lines.
    if (QMenu* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      const auto place = [&](int i) {
        const QRect r = shown->actionGeometry(shown->actions().at(i));
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) + "," +
               std::to_string(r.height());
      };
      expected = {"MenuItem 0 " + place(0) + " \"Kopieren\"", "MenuItem 1 " + place(1) + " \"Zoom 50%\""};
    }
    CloseMenus();
  });
  menu.TrackPopupMenu(TPM_LEFTALIGN, 100, 100, &owner);
  // The report function holds a reference to lines, so it has to be taken off before this test
  // returns.
  kv::ui::SetWindowReport({});
  EXPECT_EQ(lines, expected);
}

TEST_F(MenuTest, OwnerDrawnItemsAreMeasuredAndDrawnByTheOwner) {
  CMenu menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  // The id (7) and the item data (0x77) differ on purpose: drawn logs the one, drawnSelected the
  // other.
  menu.AppendMenu(MF_OWNERDRAW, 7, reinterpret_cast<const char*>(uintptr_t(0x77)));
  menu.AppendMenu(MF_OWNERDRAW | MF_SEPARATOR, 0, nullptr);
  menu.AppendMenu(MF_OWNERDRAW, 8, reinterpret_cast<const char*>(uintptr_t(0x88)));
  EXPECT_EQ(menu.GetItemData(7, MF_BYCOMMAND), 0x77u);
  bool hoveredDrawnSelected = false;
  WhenModal([&] {
    // Three rows need at least three drawings, the separator included; only then is the picture
    // taken.
    WaitFor([&] { return owner.drawn.size() >= 3; });
    SavePng(GrabShownMenu(), ArtefactFolder() / "menu-ownerdraw.png");
    // The row under the mouse is drawn selected.
    if (QMenu* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      // The separator counts as a row, so index 2 is the item with id 8 and data 0x88. Its
      // rectangle is in the menu's coordinates and has to be mapped to the screen for the mouse.
      const QPoint row = shown->mapToGlobal(shown->actionGeometry(shown->actions().at(2)).center());
      MouseMove(CPoint(row.x(), row.y()));
      // Moving the mouse only asks for a new painting, so the test waits until the owner has been
      // called for the row.
      hoveredDrawnSelected = WaitFor([&] {
        return std::find(owner.drawnSelected.begin(), owner.drawnSelected.end(), uintptr_t(0x88)) !=
               owner.drawnSelected.end();
      });
    }
    CloseMenus();
  });
  menu.TrackPopupMenu(TPM_LEFTALIGN, 120, 120, &owner);
  // Each item was drawn (separators too) with its id.
  EXPECT_NE(std::find(owner.drawn.begin(), owner.drawn.end(), 7u), owner.drawn.end());
  EXPECT_NE(std::find(owner.drawn.begin(), owner.drawn.end(), 8u), owner.drawn.end());
  EXPECT_TRUE(hoveredDrawnSelected) << "the row under the mouse is not drawn selected";
}

// The keyboard works a menu as any menu: Up selects the last row, Right opens its submenu
// with the submenu's first enabled row selected (and drawn so by an owner who draws it),
// Return chooses the selected row, in the first menu as in a submenu. Rows with text and
// rows their owner draws alike.
TEST_F(MenuTest, TheKeyboardSelectsAndChoosesRowsAlsoInSubmenus) {
  // Each case is a menu of two rows, copy and the zoom submenu, and the keys pressed in it. Up
  // with nothing selected goes to the last row, zoom; Right opens it and passes over the greyed
  // "50%" to "100%"; Return then answers kZoom100. Down starts at the first row, so Return answers
  // kCopy.
  struct Case {
    bool ownerDrawn;
    std::vector<UINT> keys;
    UINT chosen;
  } cases[] = {
      {false, {VK_UP, VK_RIGHT, VK_RETURN}, kZoom100},
      {true, {VK_UP, VK_RIGHT, VK_RETURN}, kZoom100},
      {false, {VK_DOWN, VK_RETURN}, kCopy},
      {true, {VK_DOWN, VK_RETURN}, kCopy},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ownerDrawn ? "owner-drawn" : "text") + ", " + std::to_string(c.keys.size()) + " keys");
    // "50%" is greyed: the submenu's first row that can be chosen is "100%".
    CMenu zoom, menu;
    ASSERT_TRUE(zoom.CreatePopupMenu() && menu.CreatePopupMenu());
    zoom.AppendMenu(MF_GRAYED, kZoom50, "50%");
    zoom.AppendMenu(MF_STRING, kZoom100, "100%");
    menu.AppendMenu(MF_STRING, kCopy, "&Kopieren");
    // With MF_POPUP the id argument carries the address of the submenu, so zoom has to live as
    // long as menu is in use.
    menu.AppendMenu(MF_POPUP, UINT_PTR(&zoom), "&Zoom");
    if (c.ownerDrawn) {
      // The item data tell the rows apart where they are drawn.
      const auto data = [](uintptr_t d) { return reinterpret_cast<const char*>(d); };
      // ModifyMenu sets the flags anew, so MF_GRAYED has to be given again, or "50%" could be
      // chosen; likewise MF_POPUP and the submenu two rows down.
      zoom.ModifyMenu(0, MF_BYPOSITION | MF_OWNERDRAW | MF_GRAYED, kZoom50, data(0x50));
      zoom.ModifyMenu(1, MF_BYPOSITION | MF_OWNERDRAW, kZoom100, data(0x100));
      menu.ModifyMenu(0, MF_BYPOSITION | MF_OWNERDRAW, kCopy, data(0xC0));
      menu.ModifyMenu(1, MF_BYPOSITION | MF_OWNERDRAW | MF_POPUP, UINT_PTR(&zoom), data(0x200));
    }
    // The owner serves all cases. Without this, a 0x100 drawn in an earlier case would pass for
    // one of this case.
    owner.drawnSelected.clear();
    std::vector<std::string> selected;  // the current row of the shown menu after each key
    bool zoom100DrawnSelected = false;
    WhenModal([&] {
      for (UINT key : c.keys) {
        const QMenu* before = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        Key(key);
        // Return closes the menu and leaves no current row to read, so selected has one entry
        // fewer than keys.
        if (key == VK_RETURN) break;
        // Right opens the submenu, which takes the keys.
        if (key == VK_RIGHT) WaitFor([&] { return QApplication::activePopupWidget() != before; });
        Pump();
        const QMenu* shown = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        const QAction* current = shown ? shown->activeAction() : nullptr;
        // An owner-drawn row has an empty action text and keeps its former text in a property.
        // Reading that lets both kinds of menu be held against the same expected rows.
        selected.push_back(!current ? "none"
                           : current->text().isEmpty() ? current->property(kv::ui::kOwnerDrawnItemText).toString().toStdString()
                                                       : current->text().toStdString());
      }
      if (c.ownerDrawn && c.chosen == kZoom100) {
        const auto drawn = [&] {
          return std::find(owner.drawnSelected.begin(), owner.drawnSelected.end(), uintptr_t(0x100)) !=
                 owner.drawnSelected.end();
        };
        zoom100DrawnSelected = WaitFor(drawn);
      }
      // Ends the menu if Return did not, so that a failure shows as a wrong result and not as a
      // test that hangs.
      CloseMenus();
    });
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 100, 100, &owner), BOOL(c.chosen));
    if (c.chosen == kZoom100) {
      EXPECT_EQ(selected, (std::vector<std::string>{"&Zoom", "100%"}));
      if (c.ownerDrawn) EXPECT_TRUE(zoom100DrawnSelected) << "the selected row is not drawn selected";
    } else {
      EXPECT_EQ(selected, std::vector<std::string>{"&Kopieren"});
    }
  }
}

TEST(ClipboardTest, RegisteredFormatsCarryTheirBytesBesideText) {
  kv::EnsureUiApplication();
  const UINT objects = RegisterClipboardFormat("Kolvane");
  // Registered formats are numbered from 0xC000 up, clear of the fixed ones such as CF_TEXT; the
  // same name gets the same number again.
  EXPECT_GE(objects, 0xC000u);
  EXPECT_EQ(RegisterClipboardFormat("Kolvane"), objects);
  EXPECT_NE(RegisterClipboardFormat("UniformResourceLocator"), objects);
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr)) << "open once at a time";
  // Emptied while open and before the first SetClipboardData; the two formats set after it then
  // lie side by side.
  EmptyClipboard();
  // The length is given because the first byte is 0, which would end a plain C string at once: 3
  // control bytes and 5 letters make 8.
  const std::string bytes("\0\1\2seite", 8);
  EXPECT_TRUE(SetClipboardData(objects, kv::GlobalMemory::CopyOf(bytes)));
  EXPECT_TRUE(SetClipboardData(CF_TEXT, kv::GlobalMemory::CopyOf("Seite 1")));
  EXPECT_TRUE(CloseClipboard());
  EXPECT_TRUE(IsClipboardFormatAvailable(objects));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(GetClipboardData(objects).View(), bytes);
  EXPECT_EQ(kv::GetClipboardText(), "Seite 1");
  // Registering a name only yields a number; it puts no data on the clipboard.
  EXPECT_FALSE(IsClipboardFormatAvailable(RegisterClipboardFormat("Transition")));
  kv::SetClipboardText("nur Text");
  EXPECT_FALSE(IsClipboardFormatAvailable(objects)) << "emptied by the next copy";
}

TEST(CommonDialogTest, FileDialogTakesTheOldFilterStringsAndAnswers) {
  kv::EnsureUiApplication();
  // The old form is a row of description and pattern pairs split by | and closed by ||, so four
  // pieces give two filters.
  const auto filters = CFileDialog::ParseFilter("Bilder (*.bmp;*.jpg)|*.bmp;*.jpg|Alle Dateien (*.*)|*.*||");
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].first, "Bilder (*.bmp;*.jpg)");
  EXPECT_EQ(filters[0].second, "*.bmp;*.jpg");
  EXPECT_EQ(filters[1].second, "*.*");

  CFileDialog save(FALSE, "kvp", "Projekt.kvp", OFN_HIDEREADONLY, "Projekte (*.kvp)|*.kvp||");
  const std::string target = (std::filesystem::temp_directory_path() / "Projekt.kvp").string();
  WhenModal([&] { AnswerFileDialog(true, target); });
  ASSERT_EQ(save.DoModal(), IDOK);
  EXPECT_EQ(save.GetPathName(), target);
  // The extension comes without its dot, the title without folder and extension.
  EXPECT_EQ(save.GetFileExt(), "kvp");
  EXPECT_EQ(save.GetFileTitle(), "Projekt");

  CColorDialog colour(RGB(10, 20, 30));
  WhenModal([] { AnswerColorDialog(true, RGB(200, 100, 50)); });
  ASSERT_EQ(colour.DoModal(), IDOK);
  EXPECT_EQ(colour.GetColor(), RGB(200, 100, 50));
  CColorDialog cancelled(RGB(10, 20, 30));
  WhenModal([] { AnswerColorDialog(false); });
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  // A cancelled dialog keeps the colour it was opened with.
  EXPECT_EQ(cancelled.GetColor(), RGB(10, 20, 30));
}

TEST(CommonDialogTest, FileDialogSpeaksGermanAndStartsInTheFolderLastUsedForItsKind) {
  kv::EnsureUiApplication();
  namespace fs = std::filesystem;
  const fs::path documents = kv::UserFolder(kv::UserFolderKind::kDocuments);
  ASSERT_FALSE(documents.empty());
  // The folder has to exist, as fs::canonical below throws for a path that does not.
  fs::create_directories(documents);
  // Before any choice: the documents folder, with the offered name and Qt's German texts.
  ShownFileDialog shown;
  CFileDialog first(FALSE, "pdf", "Unbenannt.pdf", OFN_OVERWRITEPROMPT, "PDF-Datei (*.pdf)|*.pdf||");
  const fs::path elsewhere = fs::temp_directory_path() / "kv_dialog_folder";
  fs::create_directories(elsewhere);
  WhenModal([&] {
    // Read before the answer, since answering closes the dialog and its texts are gone.
    ReadFileDialog(shown);
    // The file itself is never written here; the accepted path is enough to make its folder the
    // one last used.
    AnswerFileDialog(true, (elsewhere / "Karte.pdf").string());
  });
  ASSERT_EQ(first.DoModal(), IDOK);
  EXPECT_TRUE(shown.Shows("Abbrechen")) << testing::PrintToString(shown.texts);
  EXPECT_TRUE(shown.Shows("Dateiname:")) << testing::PrintToString(shown.texts);
  EXPECT_FALSE(shown.Shows("Cancel"));
  // Canonical paths are compared so that a link in the path, as temporary folders often have,
  // makes no difference.
  EXPECT_EQ(fs::path(shown.folder), fs::canonical(documents));
  EXPECT_EQ(shown.name, "Unbenannt.pdf");
  // The next PDF dialog starts where the last one chose; another kind of file does not.
  CFileDialog second(FALSE, "pdf", "Unbenannt.pdf", OFN_OVERWRITEPROMPT, "PDF-Datei (*.pdf)|*.pdf||");
  WhenModal([&] {
    ReadFileDialog(shown);
    AnswerFileDialog(false);
  });
  EXPECT_EQ(second.DoModal(), IDCANCEL);
  EXPECT_EQ(fs::path(shown.folder), fs::canonical(elsewhere));
  // Has another filter than the PDF dialogs, so their folder must not carry over and it starts in
  // the documents again.
  CFileDialog other(TRUE, nullptr, nullptr, 0, "Projekte (*.kdp)|*.kdp||");
  WhenModal([&] {
    ReadFileDialog(shown);
    AnswerFileDialog(false);
  });
  EXPECT_EQ(other.DoModal(), IDCANCEL);
  EXPECT_EQ(fs::path(shown.folder), fs::canonical(documents));
}

// An open dialog does not take the typed name of a file of another type (a project of
// another product): a line under the list says why, in German. A file of the type, and a
// name of no file, leave the line away.
TEST(CommonDialogTest, AnOpenDialogSaysWhyItDoesNotTakeAFileOfAnotherType) {
  kv::EnsureUiApplication();
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "kv_dialog_refused";
  fs::create_directories(folder);
  // Both files hold the same "x", so only the suffix can tell the project of the wrong type from
  // the right one.
  for (const char* file : {"brief.kvp", "karte.kdp"}) std::ofstream(folder / file) << "x";
  struct Case {
    const char* typed;
    const char* why;  // empty: no line
  } cases[] = {
      {"brief.kvp",
       "\u201Ebrief.kvp\u201C l\u00E4sst sich hier nicht \u00F6ffnen: Es ist keine Datei der Art \u201EKarten "
       "projekte (*.kdp)\u201C."},
      {"karte.kdp", ""},
      {"fehlt.kdp", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CFileDialog dialog(TRUE, "kdp", nullptr, OFN_HIDEREADONLY, "Karten projekte (*.kdp)|*.kdp||");
    // Typed names have no folder, so the dialog must open where the two files lie for them to be
    // found.
    dialog.m_strInitialDir = folder.string();
    ShownFileDialog shown;
    WhenModal([&] {
      // EXPECT and not ASSERT: an ASSERT would leave the lambda before the dialog is answered, and
      // DoModal would go on waiting.
      EXPECT_TRUE(kv::uitest::TypeFileDialogName(c.typed));
      ReadFileDialog(shown);
      AnswerFileDialog(false);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    std::vector<std::string> lines;
    for (const std::string& text : shown.texts)
      if (text.find("nicht \u00F6ffnen") != std::string::npos) lines.push_back(text);
    // The whole list is compared, so a line shown twice fails as well.
    EXPECT_EQ(lines, *c.why ? std::vector<std::string>{c.why} : std::vector<std::string>{});
  }
  fs::remove_all(folder);
}

TEST(CommonDialogTest, TheFileTypeChosenInASaveDialogDecidesTheSuffixOfANameWithoutOne) {
  kv::EnsureUiApplication();
  namespace fs = std::filesystem;
  const fs::path folder = fs::temp_directory_path() / "kv_dialog_types";
  fs::create_directories(folder);
  // Types count from 1 in the order of the filter string: 1 is *.wmf, 2 the two JPEG suffixes, 3
  // all files.
  const char* pictures = "Windows Metafile (*.wmf)|*.wmf|JPEG Dateien (*.jpg;*.jpeg)|*.jpg;*.jpeg|Alle Dateien (*.*)|*.*||";
  const char* projects = "Karten projekte (*.kdp)|*.kdp|Karten vorlage (*.kdt)|*.kdt||";
  // The cases follow one order. A typed suffix stays. Otherwise the default suffix is taken if the
  // chosen type lists it, or if the type is all files; failing that, the first suffix of the type.
  // So with type 2, "retusche" becomes .jpg when the default is wmf, but .jpeg when the default is
  // jpeg.
  struct Case {
    const char* filter;
    const char* defaultExt;
    int type;  // 0: the type the dialog opens with
    const char* typed;
    const char* saved;
  } cases[] = {
      {pictures, "wmf", 2, "retusche", "retusche.jpg"},
      {pictures, "wmf", 0, "retusche", "retusche.wmf"},
      {pictures, "wmf", 3, "retusche", "retusche.wmf"},
      {pictures, "wmf", 2, "retusche.png", "retusche.png"},  // a suffix of the user's stays
      {pictures, "jpeg", 2, "retusche", "retusche.jpeg"},     // the default where the type lists it
      {projects, "kdp", 2, "vorlage", "vorlage.kdt"},
      {projects, "kdp", 1, "projekt", "projekt.kdp"},
  };
  for (const Case& c : cases) {
    CFileDialog dialog(FALSE, c.defaultExt, nullptr, OFN_HIDEREADONLY, c.filter);
    WhenModal([&] {
      // The type is switched before the name is accepted, as the suffix is decided by the type in
      // force at that moment.
      if (c.type > 0) ChooseFileDialogType(c.type);
      AnswerFileDialog(true, (folder / c.typed).string());
    });
    ASSERT_EQ(dialog.DoModal(), IDOK) << c.typed;
    EXPECT_EQ(dialog.GetPathName(), (folder / c.saved).string()) << c.filter << " type " << c.type;
    // The index counts from 1 like c.type; where the case leaves the opening type alone, it is not
    // checked.
    if (c.type > 0) EXPECT_EQ(dialog.GetFilterIndex(), c.type);
  }
}

}  // namespace
