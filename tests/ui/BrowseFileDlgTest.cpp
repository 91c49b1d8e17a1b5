// The picture file dialog: folder tree, thumbnails made in the background, file types
// and filters, the chosen names and paths, the folder watch, and the thumbnail settings.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/ui/Edit.h"
#include "platform/ui/UiTest.h"
#include "tests/support/ChildMemory.h"
#include "tests/support/LargePictures.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/BrowseFileDlg.h"
#include "ui/BrowseFileFilter.h"
#include "ui/BrowseFileSettingsDlg.h"

namespace {

using namespace kv::uitest;
namespace fs = std::filesystem;

// Pairs of a description and its patterns, divided by bars and closed by two. The first pair is
// the type a dialog starts with, so .txt and .jpeg files stay out of the list.
constexpr char kPictureFilter[] = "Bilder|*.bmp;*.gif;*.jpg;*.png|Alle Dateien|*.*||";

// Makes the folders on the way and writes plain text by default. With a picture's extension the
// file therefore passes the file type but cannot be decoded.
void TouchBrowseFile(const fs::path& path, const std::string& content = "kein Bild") {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << content;
}

class BrowseFileDlgTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    // The plug-ins read and write the picture formats; without them Picture could not save its
    // files and no thumbnail could be made.
    host_.LoadPlugins(kv::test::BinDir());
    root_ = kv::test::SandboxRoot() / "browse";
    // Remains of a run that broke off would show up as extra files in the lists, so the folder
    // starts empty.
    fs::remove_all(root_);
    fs::create_directories(root_ / "Desktop");
    // The tree walks from the desktop through home to the shown folder.
    const char* home = std::getenv("HOME");
    // Copied into a string, because the pointer from getenv may no longer be valid once setenv has
    // changed the variable.
    savedHome_ = home ? home : "";
    setenv("HOME", root_.c_str(), 1);
  }
  void TearDown() override {
    setenv("HOME", savedHome_.c_str(), 1);
    fs::remove_all(root_);
    UiFixture::TearDown();
  }
  // Saves a plain green picture of 40 x 30 pixels in 24 bits and returns its path. The extension
  // of the name is all that tells the format. Tests rely on this size and colour when they check
  // the description, the drawn thumbnails and the grey ones.
  std::string Picture(const fs::path& folder, const std::string& name) {
    fs::create_directories(folder);
    auto pic = CPictureInfo::CreateFilled(CSize(40, 30), RGB(0, 128, 0), 24);
    const std::string path = (folder / name).string();
    EXPECT_EQ(host_.SaveFile(pic.get(), path, 24, 0), 1) << path;
    return path;
  }
  // Shows `dialog` on `folder` and runs `inside` once the folder is listed and its
  // thumbnails are made (within `runMs`: more for large pictures); `inside` ends the dialog.
  intptr_t Browse(CBrowseFileDlg& dialog, const fs::path& folder, const std::function<void()>& inside,
                  int runMs = 5000) {
    dialog.m_ofn.lpstrInitialDir = folder.string();
    // Set by the callback and checked after the dialog has closed; otherwise a callback that never
    // ran would let all the checks inside it pass unnoticed.
    bool ran = false;
    // Queued before DoModal, which returns only when the dialog ends; the steps run inside the
    // dialog's own message loop.
    WhenModal([&] {
      ran = true;
      dialog.SendMessage(WM_TIMER, 2);  // the initial folder opens without waiting for the timer
      // If the thumbnails are not ready in time the dialog is ended here, since otherwise DoModal
      // would keep the whole test program waiting.
      if (!WaitForRun(dialog, runMs)) {
        ADD_FAILURE() << "the thumbnails are not made";
        dialog.EndDialog(IDCANCEL);
        return;
      }
      inside();
    });
    const intptr_t result = dialog.DoModal();
    EXPECT_TRUE(ran);
    return result;
  }
  // Waits for the background run and then handles the messages still queued, so that the results
  // have reached the list before a test looks at it. Returns false when the time is up. Tests call
  // it again after each step that starts a new run, such as opening another folder or changing the
  // file type.
  static bool WaitForRun(CBrowseFileDlg& dialog, int timeoutMs = 5000) {
    const bool done = WaitFor([&] { return !dialog.IsThumbnailRunActive(); }, timeoutMs);
    Pump();
    return done;
  }
  static CListCtrl& List(CBrowseFileDlg& dialog) { return *static_cast<CListCtrl*>(dialog.GetDlgItem(IDC_BROWSE_LIST)); }
  static CTreeCtrl& Tree(CBrowseFileDlg& dialog) { return *static_cast<CTreeCtrl*>(dialog.GetDlgItem(IDC_BROWSE_TREE)); }
  static std::vector<std::string> ItemTexts(CBrowseFileDlg& dialog) {
    std::vector<std::string> texts;
    for (int i = 0; i < List(dialog).GetItemCount(); ++i) texts.push_back(List(dialog).GetItemText(i, 0));
    return texts;
  }
  // Lists the direct children only, in the tree's order.
  static std::vector<std::string> ChildTexts(CBrowseFileDlg& dialog, HTREEITEM item) {
    std::vector<std::string> texts;
    for (HTREEITEM child = Tree(dialog).GetChildItem(item); child; child = Tree(dialog).GetNextSiblingItem(child))
      texts.push_back(Tree(dialog).GetItemText(child));
    return texts;
  }
  // As a click on the item's button does.
  static void OpenTreeItem(CBrowseFileDlg& dialog, HTREEITEM item) {
    // The notification is sent by hand before the item is expanded, because the dialog answers it
    // by looking up the subfolders. Until then the item's children are not known.
    NMTREEVIEW expanding{};
    expanding.hdr = NMHDR{Tree(dialog).GetSafeHwnd(), IDC_BROWSE_TREE, TVN_ITEMEXPANDING};
    expanding.action = TVE_EXPAND;
    expanding.itemNew.hItem = item;
    dialog.SendMessage(WM_NOTIFY, IDC_BROWSE_TREE, LPARAM(&expanding));
    Tree(dialog).Expand(item, TVE_EXPAND);
  }
  // Selects without giving any item the focus, so this alone does not choose a file for the
  // preview.
  static void SelectAll(CBrowseFileDlg& dialog) {
    for (int i = 0; i < List(dialog).GetItemCount(); ++i) List(dialog).SetItemState(i, LVIS_SELECTED, LVIS_SELECTED);
  }
  // As a click on the button `id` of `dialog` does.
  static void Press(CWnd& dialog, UINT id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED)); }
  static void ClickOk(CBrowseFileDlg& dialog) { Press(dialog, IDOK); }
  // GetNextPathName returns the path at the position and moves the position on; after the last
  // path it is null and the loop ends.
  static std::vector<std::string> ChosenPaths(CBrowseFileDlg& dialog) {
    std::vector<std::string> paths;
    for (CBrowseFileDlg::POSITION at = dialog.GetStartPosition(); at;) paths.push_back(dialog.GetNextPathName(at));
    return paths;
  }

  CExtMgr host_;
  fs::path root_;
  // The HOME from before the test, put back in TearDown so that later tests do not look into the
  // deleted folder.
  std::string savedHome_;
};

// The controls show; a whole path typed as the name picks that file from its own folder.
TEST_F(BrowseFileDlgTest, TheDialogShowsItsControlsAndTakesAWholePath) {
  const fs::path folder = root_ / "Bilder";
  Picture(folder, "a.jpg");
  const std::string elsewhere = Picture(root_ / "Anderswo", "b.jpg");
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, kPictureFilter);
  Browse(dialog, folder, [&] {
    for (UINT id : {IDC_BROWSE_TREE, IDC_BROWSE_LIST, IDC_BROWSE_PREVIEW, IDC_BROWSE_INFO, IDC_BROWSE_FILENAME,
                    IDC_BROWSE_FILETYPE, UINT(IDOK), UINT(IDCANCEL), IDC_BROWSE_THUMBNAILS, IDC_BROWSE_ICONS,
                    IDC_BROWSE_SETTINGS, IDC_BROWSE_STATUS}) {
      // Each control has to exist and be visible. A failed ASSERT leaves the callback at once, so
      // nothing is asked of a null control.
      CWnd* control = dialog.GetDlgItem(int(id));
      ASSERT_NE(control, nullptr) << id;
      EXPECT_TRUE(control->IsWindowVisible()) << "control " << id << " is hidden";
    }
    EXPECT_EQ(ItemTexts(dialog), std::vector<std::string>{"a.jpg"});
    // The file lies in a folder that is not shown, so its path can only come from the typed text
    // and not from the list.
    dialog.SetDlgItemText(IDC_BROWSE_FILENAME, elsewhere);
    ClickOk(dialog);
  });
  EXPECT_EQ(dialog.GetPathName(), elsewhere);
}

// A folder typed as the name, whole or inside the shown one, is opened; the dialog goes on
// and a picture there is chosen next.
// A first run opens the pictures folder that the desktop's folder file names, and the home
// folder while that folder does not exist.
TEST_F(BrowseFileDlgTest, AFirstRunOpensTheDesktopsPicturesFolder) {
  const fs::path config = root_ / "config";
  // $HOME in this line stands for the test's root folder, because SetUp has pointed HOME there.
  kv::test::WriteFile(config / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  const char* old = std::getenv("XDG_CONFIG_HOME");
  // A copy, for the same reason as with HOME. The pointer itself is later only compared with null,
  // to tell a variable that was not set from one that was.
  const std::string savedConfig = old ? old : "";
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // Other tests of this program have opened folders already; forgetting the last one makes this
  // count as a first run.
  CBrowseFileDlg::ForgetLastFolderForTesting();
  // Bilder does not exist yet, so home is the answer. That answer is not kept: as soon as the
  // folder is there, the next call returns it.
  EXPECT_EQ(CBrowseFileDlg::LastFolder(), root_.string());
  const fs::path pictures = root_ / "Bilder";
  Picture(pictures, "strand.jpg");
  EXPECT_EQ(CBrowseFileDlg::LastFolder(), pictures.string());
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, kPictureFilter);
  // Browse is not used here because it sets the initial folder, and this test needs the dialog to
  // find its folder by itself.
  WhenModal([&] {
    dialog.SendMessage(WM_TIMER, 2);  // the first folder opens without waiting for the timer
    EXPECT_TRUE(WaitForRun(dialog)) << "the thumbnails are not made";
    EXPECT_EQ(dialog.GetWindowText(), "Bild einfügen - " + pictures.string());
    EXPECT_EQ(ItemTexts(dialog), std::vector<std::string>{"strand.jpg"});
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
  if (old) setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  // The folder is removed after this test, so the next dialog should not begin from it.
  CBrowseFileDlg::ForgetLastFolderForTesting();
}

TEST_F(BrowseFileDlgTest, AFolderTypedAsTheNameIsOpened) {
  const fs::path folder = root_ / "Bilder";
  Picture(folder, "a.jpg");
  Picture(folder / "Urlaub", "b.jpg");
  const std::string elsewhere = Picture(root_ / "Anderswo", "c.jpg");
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, OFN_FILEMUSTEXIST, kPictureFilter);
  const intptr_t result = Browse(dialog, folder, [&] {
    // The first name is relative to the shown folder. The second is a whole path with a slash at
    // its end, typed while Urlaub is shown, so it must not be joined to that folder.
    const struct {
      std::string typed;
      fs::path opened;
      const char* listed;
    } cases[] = {{"Urlaub", folder / "Urlaub", "b.jpg"}, {(root_ / "Anderswo").string() + "/", root_ / "Anderswo", "c.jpg"}};
    for (const auto& c : cases) {
      dialog.SetDlgItemText(IDC_BROWSE_FILENAME, c.typed);
      // OK on a folder opens it instead of closing the dialog, which starts a new run of
      // thumbnails to wait for.
      ClickOk(dialog);
      ASSERT_TRUE(WaitForRun(dialog)) << c.typed;
      // The field is emptied, so that a second click on OK does not take the folder's name for a
      // file.
      EXPECT_EQ(dialog.GetDlgItemText(IDC_BROWSE_FILENAME), "") << c.typed;
      // The path is kept without the slash that was typed at its end.
      EXPECT_EQ(dialog.GetFolderPath(), c.opened.string());
      EXPECT_EQ(ItemTexts(dialog), std::vector<std::string>{c.listed});
    }
    // The bare name is now looked up in Anderswo, the folder opened last, and not in the one the
    // dialog began with.
    dialog.SetDlgItemText(IDC_BROWSE_FILENAME, "c.jpg");
    ClickOk(dialog);
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(dialog.GetPathName(), elsewhere);
}

// The plug-in host's "Alle Grafiken", whose patterns each follow "; ", lists the pictures.
TEST_F(BrowseFileDlgTest, AlleGrafikenOfThePluginHostListsThePictures) {
  const fs::path folder = root_ / "Alle";
  Picture(folder, "a.jpg");
  Picture(folder, "b.png");
  TouchBrowseFile(folder / "notiz.txt");
  const std::string filter = host_.GetOpenFilter(true);
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // filter begins with the separator. The first pattern is therefore empty and must neither stop
  // the reading nor let notiz.txt through.
  ASSERT_EQ(filter.rfind("Alle Grafiken |; *.", 0), 0u) << filter;
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, 0, filter.c_str());
  Browse(dialog, folder, [&] {
    EXPECT_EQ(ItemTexts(dialog), (std::vector<std::string>{"a.jpg", "b.png"}));
    dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(BrowseFileDlgTest, TwoSelectedPicturesGiveTheFolderAndBothNames) {
  const fs::path folder = root_ / "Bilder";
  // Made in the order b, a, so that the list has to sort them. The text file and the subfolder are
  // there to be left out of the list and of the count of two.
  Picture(folder, "b.jpg");
  Picture(folder, "a.jpg");
  TouchBrowseFile(folder / "notiz.txt");
  fs::create_directories(folder / "Urlaub");
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, kPictureFilter);
  const intptr_t result = Browse(dialog, folder, [&] {
    EXPECT_EQ(ItemTexts(dialog), (std::vector<std::string>{"a.jpg", "b.jpg"}));
    EXPECT_EQ(dialog.GetThumbnailImageList()->GetImageCount(), 2);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_BROWSE_STATUS), "2 Objekte");
    EXPECT_EQ(dialog.GetWindowText(), "Bild einfügen - " + folder.string());
    // The tree walked down to the folder and selected it.
    const kv::shell::FolderItem* shown = dialog.GetTreeFolder(Tree(dialog).GetSelectedItem());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->path, folder.string());
    EXPECT_TRUE(dialog.IsFolderWatchActive());
    SelectAll(dialog);
    // Selected names are put in quotes with a space after each, the last one included;
    // TypedNamesAreParsed covers reading such text back.
    EXPECT_EQ(dialog.GetDlgItemText(IDC_BROWSE_FILENAME), "\"a.jpg\" \"b.jpg\" ");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_BROWSE_STATUS), "2 Objekte aus 2 ausgewählt");
    ClickOk(dialog);
  });
  EXPECT_EQ(result, IDOK);
  // The buffer holds the folder, then each name, divided by null characters and closed by two. The
  // length is given because the text itself contains nulls: 1 + 5 + 1 + 5 + 2 = 14.
  EXPECT_EQ(dialog.GetFileBuffer(), folder.string() + std::string("\0a.jpg\0b.jpg\0\0", 14));
  EXPECT_EQ(ChosenPaths(dialog), (std::vector<std::string>{(folder / "a.jpg").string(), (folder / "b.jpg").string()}));
  EXPECT_EQ(dialog.GetFolderPath(), folder.string());
  // With several files chosen, the path, title and extension describe the first of them.
  EXPECT_EQ(dialog.GetPathName(), (folder / "a.jpg").string());
  EXPECT_EQ(dialog.GetFileTitle(), "a");
  EXPECT_EQ(dialog.GetFileExt(), "jpg");
  // The next dialog of the run starts in this folder.
  EXPECT_EQ(CBrowseFileDlg::LastFolder(), folder.string());
}

TEST_F(BrowseFileDlgTest, NamesWithQuotesAndBarsSurviveTheSelection) {
  const fs::path folder = root_ / "Zeichen";
  // Quotes divide the names in the edit field and bars divide the parts of a filter, so both are
  // hard cases for a file name. Each must come back as one whole path.
  Picture(folder, "sag \"cheese\".jpg");
  Picture(folder, "a|b.png");
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT, kPictureFilter);
  EXPECT_EQ(Browse(dialog, folder,
                   [&] {
                     SelectAll(dialog);
                     ClickOk(dialog);
                   }),
            IDOK);
  EXPECT_EQ(ChosenPaths(dialog),
            (std::vector<std::string>{(folder / "a|b.png").string(), (folder / "sag \"cheese\".jpg").string()}));
}

TEST_F(BrowseFileDlgTest, TypedNamesAreParsed) {
  const fs::path folder = root_ / "Getippt";
  // Only a.jpg exists. The typed names need not, because the dialog is made without
  // OFN_FILEMUSTEXIST.
  Picture(folder, "a.jpg");
  // One bare name, one name with a space in quotes, and two names with or without a space between
  // them. The space after the last quote must not add an empty third name.
  struct Case {
    const char* typed;
    std::vector<std::string> names;
  } cases[] = {
      {"x.jpg", {"x.jpg"}},
      {"\"x y.jpg\"", {"x y.jpg"}},  // one name in quotes
      {"\"x.jpg\" \"y.jpg\" ", {"x.jpg", "y.jpg"}},
      {"\"x.jpg\"\"y.jpg\"", {"x.jpg", "y.jpg"}},
  };
  for (const Case& c : cases) {
    CBrowseFileDlg dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT, kPictureFilter);
    EXPECT_EQ(Browse(dialog, folder,
                     [&] {
                       dialog.SetDlgItemText(IDC_BROWSE_FILENAME, c.typed);
                       ClickOk(dialog);
                     }),
              IDOK)
        << c.typed;
    std::vector<std::string> expected;
    for (const std::string& name : c.names) expected.push_back((folder / name).string());
    EXPECT_EQ(ChosenPaths(dialog), expected) << c.typed;
  }
}

TEST_F(BrowseFileDlgTest, AtTheRootNoSlashIsDoubled) {
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, OFN_ALLOWMULTISELECT, "Bilder|*.jpg||");
  // The root folder already ends in a slash, so joining it with a.jpg has to give /a.jpg and not
  // //a.jpg. No such file is needed, as the dialog does not ask for an existing one.
  EXPECT_EQ(Browse(dialog, "/",
                   [&] {
                     dialog.SetDlgItemText(IDC_BROWSE_FILENAME, "\"a.jpg\" \"b.jpg\"");
                     ClickOk(dialog);
                   }),
            IDOK);
  EXPECT_EQ(ChosenPaths(dialog), (std::vector<std::string>{"/a.jpg", "/b.jpg"}));
  EXPECT_EQ(dialog.GetPathName(), "/a.jpg");
}

TEST_F(BrowseFileDlgTest, AnEmptyFolderListsNothingAndOkWithoutANameWaits) {
  const fs::path folder = root_ / "Leer";
  fs::create_directories(folder);
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, 0, kPictureFilter);
  EXPECT_EQ(Browse(dialog, folder,
                   [&] {
                     EXPECT_EQ(List(dialog).GetItemCount(), 0);
                     EXPECT_EQ(dialog.GetDlgItemText(IDC_BROWSE_STATUS), "0 Objekte");
                     // With nothing to list no run is started, so waiting for its end returns at
                     // once.
                     EXPECT_FALSE(dialog.IsThumbnailRunActive());
                     ClickOk(dialog);  // no name: the dialog stays
                     dialog.EndDialog(IDCANCEL);
                   }),
            IDCANCEL);
}

TEST_F(BrowseFileDlgTest, UnreadablePicturesLeaveTheListAndFileTypesNarrowIt) {
  const fs::path folder = root_ / "Gemischt";
  // Under "Fotos", c.jpg matches but leaves the list when it cannot be decoded, and d.bmp and
  // e.jpeg do not match. B.JPG matches in spite of its capitals and is sorted after a.png without
  // regard to case.
  Picture(folder, "a.png");
  Picture(folder, "B.JPG");
  TouchBrowseFile(folder / "c.jpg");  // no picture at all
  Picture(folder, "d.bmp");
  TouchBrowseFile(folder / "e.jpeg");
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, 0, "Fotos|*.jpg;*.png|Alle Dateien|*.*||");
  Browse(dialog, folder, [&] {
    EXPECT_EQ(ItemTexts(dialog), (std::vector<std::string>{"a.png", "B.JPG"}));
    EXPECT_EQ(dialog.GetListedPaths(),
              (std::vector<std::string>{(folder / "a.png").string(), (folder / "B.JPG").string()}));
    auto& types = *static_cast<CComboBox*>(dialog.GetDlgItem(IDC_BROWSE_FILETYPE));
    // Setting the choice from code sends no notification, so the message that a user's choice
    // would cause is sent by hand.
    types.SetCurSel(1);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BROWSE_FILETYPE, CBN_SELCHANGE), LPARAM(types.GetSafeHwnd()));
    // The index counts from 0, like the combo box: the second type is 1.
    EXPECT_EQ(dialog.m_ofn.nFilterIndex, 1);
    ASSERT_TRUE(WaitForRun(dialog));
    // "Alle Dateien" lets all five through, but the two text files cannot be decoded and drop out
    // again, so only d.bmp is new.
    EXPECT_EQ(ItemTexts(dialog), (std::vector<std::string>{"a.png", "B.JPG", "d.bmp"}));
    dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(BrowseFileDlgTest, TheFocusedFileIsDescribed) {
  const fs::path folder = root_ / "Vorschau";
  Picture(folder, "a.bmp");
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, 0, kPictureFilter);
  Browse(dialog, folder, [&] {
    // The preview follows the focused item, so the focus is set together with the selection.
    List(dialog).SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    // Timer 1 is the short delay before the preview; sending it by hand avoids waiting. The
    // description is there when the call returns, while the picture comes later.
    dialog.SendMessage(WM_TIMER, 1);
    const auto size = fs::file_size(folder / "a.bmp");
    EXPECT_EQ(dialog.GetDlgItemText(IDC_BROWSE_INFO),
              "Name: \t\ta.bmp\nBreite: \t\t40\nHöhe: \t\t30\nBPP: \t\t24\nDateigröße: \t" + std::to_string(size) +
                  "\nKompression: \tkeine");
    auto* preview = dynamic_cast<CDIBStatic1*>(dialog.GetDlgItem(IDC_BROWSE_PREVIEW));
    ASSERT_NE(preview, nullptr);
    // The picture is read beside the dialog and comes through the event loop.
    EXPECT_TRUE(WaitFor([&] { return !dialog.IsPreviewReading(); }));
    Pump();
    EXPECT_NE(preview->GetPicture(), nullptr);
    dialog.EndDialog(IDCANCEL);
  });
}

// What the list draws in its first view: the thumbnail made in the background shows at
// once, without a switch of views; in the icon view the file's icon replaces it.
TEST_F(BrowseFileDlgTest, TheListDrawsTheThumbnailsMadeInTheBackground) {
  const fs::path folder = root_ / "Gezeichnet";
  Picture(folder, "a.jpg");
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, 0, kPictureFilter);
  // Counts pixels near RGB(0, 128, 0). The range leaves room for the small changes of colour that
  // JPEG brings, yet excludes the white, grey and black around the picture.
  const auto greenPixels = [&] {
    const kv::uitest::Picture shown = Grab(&List(dialog));
    return std::count_if(shown.pixels.begin(), shown.pixels.end(), [](COLORREF c) {
      return GetRValue(c) < 40 && GetGValue(c) > 100 && GetGValue(c) < 160 && GetBValue(c) < 40;
    });
  };
  Browse(dialog, folder, [&] {
    ASSERT_EQ(dialog.GetThumbnailImageList()->GetImageCount(), 1);
    // The whole 40 x 30 picture (a thumbnail does not enlarge it).
    EXPECT_GE(greenPixels(), 40 * 30 * 9 / 10);
    Press(dialog, IDC_BROWSE_ICONS);
    Pump();
    // The icon contains no such green, so a single pixel left over would mean that the thumbnail
    // is still drawn.
    EXPECT_EQ(greenPixels(), 0);
    dialog.EndDialog(IDCANCEL);
  });
}

// "Abbrechen" while the thumbnail of a large picture is being made (a scanned page of 108
// megapixels) closes the dialog and stops the decoding with it: what the program does
// after the click is a small part of what the rest of that thumbnail would have cost.
TEST_F(BrowseFileDlgTest, AbbrechenStopsTheThumbnailBeingMade) {
  const fs::path folder = root_ / "Gross";
  fs::create_directories(folder);
  const std::string page = (folder / "seite.png").string();
  ASSERT_TRUE(kv::test::WriteScannedPagePng(page, 12000, 9000));
  // One whole thumbnail is measured first as a yardstick. The limits below are parts of it and not
  // fixed seconds, so they hold on slow and fast machines alike.
  const double whole =
      kv::test::Measure([&] { EXPECT_NE(host_.CreateThumbnail(page, CSize(100, 100), 0, 1, 1), nullptr); }).cpuSeconds;
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, 0, kPictureFilter);
  dialog.m_ofn.lpstrInitialDir = folder.string();
  bool decoding = false;
  double cancelledAt = 0;
  // Browse would wait until the thumbnails are made, but here the dialog has to be cancelled in
  // the middle of making one.
  WhenModal([&] {
    dialog.SendMessage(WM_TIMER, 2);
    // Under way: a quarter of the thumbnail's processor time spent since the run began.
    const double start = kv::test::ProcessCpuSeconds();
    // Both parts are needed: enough time has been spent to show that decoding began, and the run
    // is still active. Otherwise there would be nothing left to stop and the test would prove
    // nothing.
    decoding = WaitFor([&] { return kv::test::ProcessCpuSeconds() - start > whole / 4; }, 60000) &&
               dialog.IsThumbnailRunActive();
    cancelledAt = kv::test::ProcessCpuSeconds();
    Press(dialog, IDCANCEL);
  });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  // Taken after DoModal has returned, so it includes whatever the background work still used while
  // the dialog closed.
  const double afterCancel = kv::test::ProcessCpuSeconds() - cancelledAt;
  ASSERT_TRUE(decoding) << "the thumbnail was made before it could be cancelled";
  // If a whole thumbnail takes 4 s, the click comes after about 1 s and some 3 s would remain.
  // Less than 1.33 s may be used after it, so decoding to the end would fail.
  EXPECT_LT(afterCancel, whole / 3) << "a whole thumbnail takes " << whole << " s";
}

// The preview of the focused file is read beside the dialog: the dialog goes on at once, the
// preview keeps the picture no larger than its area, and "Abbrechen" during the read closes
// the dialog and stops the read with it.
TEST_F(BrowseFileDlgTest, ThePreviewIsReadBesideTheDialogNoLargerThanItsArea) {
  const fs::path folder = root_ / "Seiten";
  fs::create_directories(folder);
  const std::string page = (folder / "seite.png").string();
  ASSERT_TRUE(kv::test::WriteScannedPagePng(page, 6000, 4000));
  // The processor time of one whole read is the yardstick for the limits below. It also gives the
  // time allowed for a run, twenty times as long but at least 5 s: a read of 0.5 s allows 10 s,
  // one of 0.1 s would give 2 s and so gets 5 s.
  const double whole = kv::test::Measure([&] {
                         std::unique_ptr<CPictureInfo> mask;
                         EXPECT_NE(host_.LoadFile(page, mask), nullptr);
                       }).cpuSeconds;
  // The thumbnail reads the page as the preview does: the run may take that long, however
  // slow the build and the machine are, beyond the 5 s a folder of small pictures is given.
  const int runMs = std::max(5000, int(whole * 20000));
  // Focuses the only file, fires the preview's timer and returns the processor time spent until
  // the call came back.
  const auto focusAndShow = [](CBrowseFileDlg& dialog) {
    List(dialog).SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    const double start = kv::test::ProcessCpuSeconds();
    dialog.SendMessage(WM_TIMER, 1);
    return kv::test::ProcessCpuSeconds() - start;
  };
  {
    CBrowseFileDlg dialog(TRUE, nullptr, nullptr, 0, kPictureFilter);
    Browse(dialog, folder, [&] {
      auto* preview = dynamic_cast<CDIBStatic1*>(dialog.GetDlgItem(IDC_BROWSE_PREVIEW));
      ASSERT_NE(preview, nullptr);
      // Had the dialog read the picture itself, this step alone would have cost about as much as
      // the whole read.
      EXPECT_LT(focusAndShow(dialog), whole / 4) << "the dialog waited for the picture";
      // No message has been handled since the timer, so a picture here could only have been read
      // by the dialog itself.
      EXPECT_EQ(preview->GetPicture(), nullptr);
      // Messages are handled before each look, because the finished picture is handed over through
      // the event loop.
      EXPECT_TRUE(WaitFor([&] { return Pump(), preview->GetPicture() != nullptr; }, 60000));
      CRect area;
      preview->GetClientRect(&area);
      if (const CPictureInfo* shown = preview->GetPicture()) {
        EXPECT_LE(shown->GetWidth(), area.Width());
        EXPECT_LE(shown->GetHeight(), area.Height());
      }
      dialog.EndDialog(IDCANCEL);
    }, runMs);
  }
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, 0, kPictureFilter);
  double cancelledAt = 0;
  bool reading = false;
  Browse(dialog, folder, [&] {
    // Taken before the read is started, so that its first moments count towards the quarter.
    const double start = kv::test::ProcessCpuSeconds();
    focusAndShow(dialog);
    // Under way: a quarter of a whole read's processor time spent since it began.
    reading = WaitFor([&] { return kv::test::ProcessCpuSeconds() - start > whole / 4; }, 60000) &&
              dialog.IsPreviewReading();
    cancelledAt = kv::test::ProcessCpuSeconds();
    Press(dialog, IDCANCEL);
  }, runMs);
  // The reader is asked through a static function, since the dialog is closed by now. Waiting
  // until it is idle makes the figure below include all that the read still used after the click.
  EXPECT_TRUE(WaitFor([] { return CBrowseFileDlg::PreviewReadsIdle(); }, 60000));
  const double afterCancel = kv::test::ProcessCpuSeconds() - cancelledAt;
  // A read that had finished before the click would leave nothing to stop, so the test fails
  // rather than passing for the wrong reason.
  ASSERT_TRUE(reading) << "the picture was read before it could be cancelled";
  EXPECT_LT(afterCancel, whole / 3) << "a whole read takes " << whole << " s";
}

// A file takes a click on its whole place, picture and name, from the moment it is
// listed: a click where its thumbnail is about to appear, before it is made, selects it,
// and neither the thumbnail coming nor a new file in the folder takes the selection away.
TEST_F(BrowseFileDlgTest, AClickWhereTheThumbnailIsStillToComeSelectsTheFile) {
  const fs::path folder = root_ / "Erster";
  Picture(folder, "strand.jpg");
  // Where the picture stands once it is made.
  CRect picture;
  {
    // A first dialog serves only to learn where the finished thumbnail stands; the second one is
    // then clicked at that place before its own thumbnail exists.
    CBrowseFileDlg shown(TRUE, nullptr, nullptr, 0, kPictureFilter);
    Browse(shown, folder, [&] {
      ASSERT_TRUE(List(shown).GetItemRect(0, &picture, LVIR_ICON));
      shown.EndDialog(IDCANCEL);
    });
  }
  // The place belonging to the item is much larger than the 40 x 30 picture in it, and the whole
  // of it has to take the click.
  ASSERT_GE(picture.Width(), 90);
  ASSERT_GE(picture.Height(), 60);
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, 0, kPictureFilter);
  dialog.m_ofn.lpstrInitialDir = folder.string();
  WhenModal([&] {
    // Ends the dialog when the callback is left in any way, also through a failed ASSERT, which
    // returns at once. Without it DoModal would not come back.
    struct Ends {
      CBrowseFileDlg& dialog;
      ~Ends() { dialog.EndDialog(IDCANCEL); }
    } ends{dialog};
    dialog.SendMessage(WM_TIMER, 2);
    // Nothing has run since the list was filled: the thumbnail has not reached the list.
    ASSERT_EQ(List(dialog).GetItemCount(), 1);
    // Makes sure that the click below really comes before the thumbnail; otherwise the test would
    // check only the ordinary case.
    ASSERT_EQ(dialog.GetThumbnailImageList()->GetImageCount(), 0);
    Click(&List(dialog), picture.CenterPoint());
    EXPECT_EQ(List(dialog).GetItemState(0, LVIS_SELECTED), UINT(LVIS_SELECTED)) << "the click hit nothing";
    EXPECT_EQ(dialog.GetDlgItemText(IDC_BROWSE_FILENAME), "strand.jpg");
    EXPECT_TRUE(WaitForRun(dialog));
    // A second file arrives while the first is selected, so the list is changed through the folder
    // watch under an existing selection.
    Picture(folder, "anfang.jpg");
    EXPECT_TRUE(WaitFor([&] { return List(dialog).GetItemCount() == 2 && !dialog.IsThumbnailRunActive(); }));
    Pump();
    // The selected item is looked up by its state and then by its name, since the new file may
    // have shifted the positions.
    const int chosen = List(dialog).GetNextItem(-1, LVNI_SELECTED);
    ASSERT_GE(chosen, 0) << "the selection went";
    EXPECT_EQ(List(dialog).GetItemText(chosen, 0), "strand.jpg");
    EXPECT_EQ(List(dialog).GetSelectedCount(), 1u);
    EXPECT_EQ(dialog.GetDlgItemText(IDC_BROWSE_FILENAME), "strand.jpg");
  });
  dialog.DoModal();
}

TEST_F(BrowseFileDlgTest, IconViewAndBackReuseTheImages) {
  const fs::path folder = root_ / "Ansicht";
  Picture(folder, "a.jpg");
  Picture(folder, "b.png");
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, 0, kPictureFilter);
  Browse(dialog, folder, [&] {
    ASSERT_EQ(dialog.GetIconImageList()->GetImageCount(), 2);  // kept in step with the thumbnails
    Press(dialog, IDC_BROWSE_ICONS);
    // Neither switch of views starts a run: both image lists are complete already, and the list
    // control only exchanges one for the other.
    EXPECT_FALSE(dialog.IsThumbnailRunActive());
    EXPECT_EQ(List(dialog).GetImageList(LVSIL_NORMAL), dialog.GetIconImageList());
    Press(dialog, IDC_BROWSE_THUMBNAILS);
    EXPECT_FALSE(dialog.IsThumbnailRunActive());
    EXPECT_EQ(List(dialog).GetImageList(LVSIL_NORMAL), dialog.GetThumbnailImageList());
    EXPECT_EQ(dialog.GetThumbnailImageList()->GetImageCount(), 2);
    EXPECT_EQ(ItemTexts(dialog), (std::vector<std::string>{"a.jpg", "b.png"}));
    dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(BrowseFileDlgTest, ANewThumbnailSizeInIconViewMakesAllThumbnailsAgainLater) {
  const fs::path folder = root_ / "Groesse";
  Picture(folder, "a.jpg");
  Picture(folder, "b.png");
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, 0, kPictureFilter);
  Browse(dialog, folder, [&] {
    Press(dialog, IDC_BROWSE_ICONS);
    // Queued before the button is pressed, because the settings dialog is modal and the press
    // returns only after it has closed.
    WhenModal([] {
      CBrowseFileSettingsDlg* settings = nullptr;
      // The settings dialog may not be up yet when this runs, so the active window is asked until
      // it is of that type.
      WaitFor([&] { return (settings = dynamic_cast<CBrowseFileSettingsDlg*>(CWnd::GetActiveWindow())) != nullptr; });
      ASSERT_NE(settings, nullptr);
      auto& width = *static_cast<CSliderCtrl*>(settings->GetDlgItem(IDC_THUMB_WIDTH));
      // Moving a slider from code sends no message, so the scroll message a user's drag would
      // cause follows by hand.
      width.SetPos(64);
      settings->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 64), LPARAM(width.GetSafeHwnd()));
      Press(*settings, IDOK);
    });
    Press(dialog, IDC_BROWSE_SETTINGS);
    // Only the width was moved; the height follows it to keep the thumbnails square.
    EXPECT_EQ(dialog.GetThumbnailSize(), CSize(64, 64));
    EXPECT_EQ(dialog.GetThumbnailImageList()->GetImageSize(), CSize(64, 64));
    // The old thumbnails have the wrong size and are dropped at once, but new ones are not made
    // while icons are shown. Going back to the thumbnail view starts that run.
    EXPECT_EQ(dialog.GetThumbnailImageList()->GetImageCount(), 0);
    EXPECT_EQ(List(dialog).GetImageList(LVSIL_NORMAL), dialog.GetIconImageList());
    Press(dialog, IDC_BROWSE_THUMBNAILS);
    ASSERT_TRUE(WaitForRun(dialog));
    EXPECT_EQ(dialog.GetThumbnailImageList()->GetImageCount(), 2);
    // The new run must not add the icons a second time, which would leave four and put them out of
    // step with the files.
    EXPECT_EQ(dialog.GetIconImageList()->GetImageCount(), 2);
    EXPECT_EQ(ItemTexts(dialog), (std::vector<std::string>{"a.jpg", "b.png"}));
    dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(BrowseFileDlgTest, ThumbnailsTurnGreyOnlyWhenBothFlagsAreSet) {
  const fs::path folder = root_ / "Grau";
  Picture(folder, "a.bmp");
  // The two flags are set separately. The cases with one of them alone have to leave the picture
  // in colour.
  struct Case {
    BOOL gray;
    BOOL enabled;
  } cases[] = {{TRUE, TRUE}, {TRUE, FALSE}, {FALSE, TRUE}};
  for (const Case& c : cases) {
    CBrowseFileDlg dialog(TRUE, nullptr, nullptr, 0, kPictureFilter);
    dialog.SetThumbnailsGray(c.gray);
    dialog.SetThumbnailsGrayEnabled(c.enabled);
    Browse(dialog, folder, [&] {
      std::vector<uint32_t> rgb;
      std::vector<uint8_t> transparent;
      ASSERT_TRUE(dialog.GetThumbnailImageList()->GetPixels(0, &rgb, &transparent));
      // The green picture in the middle of the thumbnail.
      const uint32_t middle = rgb[rgb.size() / 2 + 50];
      // Grey means that the red, green and blue bytes are equal, which the picture's own RGB(0,
      // 128, 0) cannot meet.
      const bool grey = (middle >> 16 & 0xFF) == (middle >> 8 & 0xFF) && (middle & 0xFF) == (middle >> 8 & 0xFF);
      EXPECT_EQ(grey, c.gray && c.enabled) << std::hex << middle;
      dialog.EndDialog(IDCANCEL);
    });
  }
}

TEST_F(BrowseFileDlgTest, SavingOverAFileAsksFirst) {
  const fs::path folder = root_ / "Speichern";
  Picture(folder, "a.jpg");
  for (const int answer : {kv::IDNO, kv::IDYES}) {
    kv::MessageRecorder messages;
    // The answer is queued before the dialog runs, so the question is answered without a message
    // box waiting for a user.
    messages.QueueAnswer(answer);
    CBrowseFileDlg dialog(FALSE, "jpg", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kPictureFilter);
    const intptr_t result = Browse(dialog, folder, [&] {
      List(dialog).SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
      ClickOk(dialog);
    });
    // "No" does not return to the dialog but ends it as cancelled. The callback never ends the
    // dialog itself, so both results come from the click on OK.
    EXPECT_EQ(result, answer == kv::IDYES ? IDOK : IDCANCEL);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{(folder / "a.jpg").string() + "\nDie Datei ist vorhanden.\nReplace the existing file?"});
  }
}

TEST_F(BrowseFileDlgTest, AFolderThatCannotBeReadIsNotShown) {
  const fs::path folder = root_ / "Offen";
  Picture(folder, "a.jpg");
  fs::create_directories(folder / "Weg");
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, 0, kPictureFilter);
  Browse(dialog, folder, [&] {
    HTREEITEM shown = Tree(dialog).GetSelectedItem();
    // The subfolder appears as a child only after the shown folder was opened in the tree.
    OpenTreeItem(dialog, shown);
    HTREEITEM locked = Tree(dialog).GetChildItem(shown);
    ASSERT_NE(locked, nullptr);
    fs::remove(folder / "Weg");  // gone before the watch's report is handled
    Tree(dialog).SelectItem(locked);
    // The selection jumps back to the folder shown before, and list, title and path stay with it,
    // so tree and list never disagree.
    EXPECT_EQ(Tree(dialog).GetSelectedItem(), shown);
    EXPECT_EQ(ItemTexts(dialog), std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(dialog.GetFolderPath(), folder.string());
    // A virtual folder shows its name and lists nothing.
    HTREEITEM root = Tree(dialog).GetRootItem();
    // "Computer" is looked for by name among the children of the tree's root, as its position is
    // not fixed here.
    HTREEITEM computer = nullptr;
    for (HTREEITEM child = Tree(dialog).GetChildItem(root); child; child = Tree(dialog).GetNextSiblingItem(child))
      if (Tree(dialog).GetItemText(child) == kv::shell::kComputerName) computer = child;
    ASSERT_NE(computer, nullptr);
    Tree(dialog).SelectItem(computer);
    // Such a folder has no path in the file system, so its name is given in place of one.
    EXPECT_EQ(dialog.GetFolderPath(), "Computer");
    EXPECT_EQ(dialog.GetWindowText(), "Bild einfügen - Computer");
    EXPECT_EQ(List(dialog).GetItemCount(), 0);
    dialog.EndDialog(IDCANCEL);
  });
}

TEST_F(BrowseFileDlgTest, ChangesInTheShownFolderReachListAndTreeAfterTheRun) {
  const fs::path folder = root_ / "Beobachtet";
  Picture(folder, "b.jpg");
  Picture(folder, "d.jpg");
  fs::create_directories(folder / "Mitte");
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, 0, kPictureFilter);
  Browse(dialog, folder, [&] {
    HTREEITEM shown = Tree(dialog).GetSelectedItem();
    OpenTreeItem(dialog, shown);  // the watched folder's children are known once it was opened
    ASSERT_EQ(ChildTexts(dialog, shown), std::vector<std::string>{"Mitte"});

    // A file is added, another removed and a folder made before the dialog handles any of it, so
    // the watch has to work out several changes together.
    Picture(folder, "a.jpg");
    fs::remove(folder / "b.jpg");
    fs::create_directories(folder / "Anfang");
    EXPECT_TRUE(WaitFor([&] {
      // Newcomers go to the end and are not sorted in: a.jpg stands after d.jpg, and Anfang after
      // Mitte.
      return ItemTexts(dialog) == std::vector<std::string>{"d.jpg", "a.jpg"} &&
             ChildTexts(dialog, shown) == std::vector<std::string>{"Mitte", "Anfang"};
    })) << ItemTexts(dialog).size();
    // The remaining and the new file have their own thumbnails.
    EXPECT_EQ(dialog.GetThumbnailImageList()->GetImageCount(), 2);
    EXPECT_EQ(dialog.GetListedPaths(),
              (std::vector<std::string>{(folder / "d.jpg").string(), (folder / "a.jpg").string()}));
    for (int i = 0; i < 2; ++i) {
      // The image starts at -1, so an item whose image was never filled in cannot pass for image
      // 0.
      LVITEM item{LVIF_IMAGE, i, 0, 0, 0, nullptr, 0, -1, 0, 0};
      List(dialog).GetItem(&item);
      // Each item has to use the image at its own position. When b.jpg went, d.jpg moved from
      // place 1 to 0, and its image had to move with it.
      EXPECT_EQ(item.iImage, i);
    }
    fs::remove_all(folder / "Mitte");
    EXPECT_TRUE(WaitFor([&] { return ChildTexts(dialog, shown) == std::vector<std::string>{"Anfang"}; }));
    dialog.EndDialog(IDCANCEL);
  });
}

// ---- filters ------------------------------------------------------------------------------------

TEST(BrowseFileFilter, ExtensionPatterns) {
  // Only the extension of the file name counts, without regard to case, and it must match whole:
  // .jpeg is not .jpg. A dot in a folder's name gives the file no extension, and *.* also accepts
  // a name that has none. Spaces after the separator are ignored, and a list of nothing but
  // separators accepts no file.
  struct Case {
    const char* patterns;
    const char* path;
    bool accepted;
  } cases[] = {
      {"*.jpg;*.png", "/bilder/A.JPG", true},   {"*.jpg;*.png", "/bilder/a.jpeg", false},
      {"*.jpg;*.png", "/bilder/a.png", true},   {"*.jpg; *.png", "/bilder/a.png", true},
      {"*.*", "/bilder/ohne", true},            {"*.jpg", "/bilder.jpg/ohne", false},
      {"*.JPG", "/x/y.jpg", true},
      // The all-pictures entry of the plug-in host starts with its separator.
      {"; *.bmp; *.jpg", "/bilder/a.jpg", true}, {"; *.bmp; *.jpg", "/bilder/a.png", false},
      {"; ", "/bilder/a.jpg", false},
  };
  for (const Case& c : cases) EXPECT_EQ(CExtensionFilter(c.patterns).Accept(c.path), c.accepted) << c.patterns << " " << c.path;
}

TEST(BrowseFileFilter, TheListAsksItsFiltersByMode) {
  CExtensionFilter jpg("*.jpg");
  CExtensionFilter png("*.png");
  // The path asked about is a .jpg. In mode 0 all filters have to accept, so an empty list does;
  // in mode 1 one is enough, so an empty list refuses. Any other mode tested, 2 and 7, accepts
  // without regard to the filters, even with only the png one.
  struct Case {
    int mode;
    std::vector<CBrowseFileFilter*> filters;
    bool acceptsJpg;
  } cases[] = {
      {0, {}, true},           {1, {}, false},          {2, {}, true},          {0, {&jpg}, true},
      {0, {&jpg, &png}, false}, {1, {&jpg, &png}, true}, {1, {&png}, false},     {7, {&png}, true},
  };
  for (const Case& c : cases) {
    CBrowseFileFilterList list;
    list.SetMatchMode(c.mode);
    for (CBrowseFileFilter* f : c.filters) list.AddTail(f);
    EXPECT_EQ(list.Accept("/a/b.jpg"), c.acceptsJpg) << "mode " << c.mode << ", " << c.filters.size() << " filters";
  }
  CBrowseFileFilterList list;
  list.AddTail(&png);
  list.AddTail(&jpg);
  // With png removed only jpg is left and the path is accepted. Removing at place 5, which does
  // not exist, changes nothing.
  list.Remove(&png);
  list.RemoveAt(5);
  EXPECT_TRUE(list.Accept("/a/b.jpg"));
}

// Pictures of 1, 8 and 24 bits per pixel made by ImageMagick, their depths read back by it.
class BppPictures : public testing::Test {
 protected:
  // Runs once for both tests, since starting ImageMagick for each would be slow. It can end early
  // in two ways: without the programs dir_ stays null and the tests are skipped, while a picture
  // that failed or came out with another depth leaves paths_ short and SetUp fails.
  static void SetUpTestSuite() {
    if (!kv::test::HaveCommand("convert") || !kv::test::HaveCommand("identify")) return;
    dir_ = new kv::test::TempDir;
    const struct {
      const char* name;
      const char* recipe;
      int bpp;
    } made[] = {
        {"eins.png", "-size 8x8 xc:white -fill black -draw 'point 1,1' -monochrome", 1},
        {"acht.png", "-size 8x8 xc:red -fill blue -draw 'point 1,1' -fill lime -draw 'point 2,2' PNG8:", 8},
        {"voll.png", "-size 8x8 xc:red -fill blue -draw 'point 1,1' PNG24:", 24},
    };
    for (const auto& m : made) {
      const fs::path path = *dir_ / m.name;
      std::string recipe = m.recipe;
      // A recipe ending in a colon names the output format, which ImageMagick expects directly in
      // front of the file name. It is cut off the recipe and joined to the path, so "... PNG8:"
      // becomes the target PNG8:<path>/acht.png.
      const bool prefixed = recipe.back() == ':';
      std::string target = prefixed ? recipe.substr(recipe.rfind(' ') + 1) + path.string() : path.string();
      if (prefixed) recipe = recipe.substr(0, recipe.rfind(' '));
      int status = 0;
      kv::test::RunCommand("convert " + recipe + " '" + target + "'", &status);
      if (status != 0) return;
      // ImageMagick may choose another depth than the recipe suggests, so the real values are read
      // back from the file's header.
      const std::string ihdr =
          kv::test::RunCommand("identify -format '%[png:IHDR.bit-depth-orig] %[png:IHDR.color-type-orig]' '" +
                               path.string() + "'");
      int depth = 0, type = -1;
      // The depth is given per channel. Colour type 2 in PNG has three of them, so 8 * 3 = 24,
      // while a palette or grey picture has one value per pixel: 8 * 1 = 8 and 1 * 1 = 1.
      if (std::sscanf(ihdr.c_str(), "%d %d", &depth, &type) != 2 || depth * (type == 2 ? 3 : 1) != m.bpp) return;
      paths_.push_back(path.string());
    }
    // Added last, so that index 3 is the file no filter can read.
    TouchBrowseFile(*dir_ / "kaputt.png");
    paths_.push_back((*dir_ / "kaputt.png").string());
  }
  // Both are static and would otherwise last to the end of the program; deleting the folder object
  // comes before the pointer is cleared.
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
    paths_.clear();
  }
  void SetUp() override {
    if (!dir_) GTEST_SKIP() << "ImageMagick is not installed";
    ASSERT_EQ(paths_.size(), 4u) << "ImageMagick made no pictures of 1, 8 and 24 bits";
  }
  static inline kv::test::TempDir* dir_ = nullptr;
  static inline std::vector<std::string> paths_;  // 1, 8, 24 bits, unreadable
};

TEST_F(BppPictures, TheFilterComparesBitsPerPixel) {
  // The accepted values follow the order of paths_. Less and greater together mean any depth but
  // 8, no flag at all accepts nothing, and the unreadable file is refused in each case.
  struct Case {
    int bpp;
    int flags;
    std::vector<bool> accepted;
  } cases[] = {
      {1, CBPPFilter::kEqual, {true, false, false, false}},
      {8, CBPPFilter::kLess | CBPPFilter::kGreater, {true, false, true, false}},
      {8, CBPPFilter::kGreater, {false, false, true, false}},
      {24, 0, {false, false, false, false}},
  };
  for (const Case& c : cases) {
    CBPPFilter filter;
    filter.SetBitsPerPixel(c.bpp);
    // The first argument removes flags and the second adds them, so each case begins from none of
    // the three. The extra 8 must not show in GetFlags.
    filter.SetFlags(7, c.flags | 8);  // bits beyond the three are dropped
    EXPECT_EQ(filter.GetFlags(), c.flags);
    std::vector<bool> accepted;
    for (const std::string& path : paths_) accepted.push_back(filter.Accept(path));
    EXPECT_EQ(accepted, c.accepted) << c.bpp << " / " << c.flags;
  }
}

TEST_F(BppPictures, TheBrowserShowsOnlyWhatItsFiltersPass) {
  // This fixture only makes pictures, so the application, the program folder and the plug-in host
  // are set up here instead of by UiFixture.
  kv::EnsureUiApplication();
  kv::SetProgramFolder(kv::test::BinDir());
  CExtMgr host;
  host.LoadPlugins(kv::test::BinDir());
  // The dialog is given the filter's address, so the filter is declared before it and outlives it.
  CBPPFilter oneBit;
  oneBit.SetBitsPerPixel(1);
  oneBit.SetFlags(0, CBPPFilter::kEqual);
  CBrowseFileDlg dialog(TRUE, nullptr, nullptr, 0, kPictureFilter);
  dialog.AddFilter(&oneBit);
  dialog.m_ofn.lpstrInitialDir = dir_->Path().string();
  // The tree walks there from home.
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", dir_->Path().c_str(), 1);
  std::vector<std::string> shown;
  WhenModal([&] {
    dialog.SendMessage(WM_TIMER, 2);
    EXPECT_TRUE(WaitFor([&] { return !dialog.IsThumbnailRunActive(); }));
    shown = dialog.GetListedPaths();
    dialog.EndDialog(IDCANCEL);
  });
  dialog.DoModal();
  setenv("HOME", home.c_str(), 1);
  // The file type lets all four .png files through; of these the depth filter passes only the one
  // with 1 bit.
  EXPECT_EQ(shown, std::vector<std::string>{paths_[0]});
}

// ---- settings ----------------------------------------------------------------------------------

class BrowseFileSettingsTest : public kv::test::UiFixture {
 protected:
  // A section of its own, so the test neither reads nor overwrites the settings that the picture
  // dialog uses.
  static constexpr char kSection[] = "Settings\\Thumbnails\\Probe";
  void SetUp() override {
    UiFixture::SetUp();
    // Values from an earlier run would look as if this test had saved them, so the section is
    // deleted first.
    kv::SettingsStore::Instance().DeleteKeyTree(kv::SettingsStore::Instance().ProfileKey(kSection));
  }
  // Returns -1 for a value that was never written, which none of the expected values equals for
  // the sizes.
  static int Stored(const char* name) { return kv::SettingsStore::Instance().GetProfileInt(kSection, name, -1); }
};

TEST_F(BrowseFileSettingsTest, SizesAreClampedKeptSquareAndOnlySavedOnRequest) {
  CBrowseFileSettingsDlg settings;
  // Each value starts outside its slider's range and is brought to the nearest end: width 120 to
  // 100, height 20 to 32, horizontal spacing 10 to 20, vertical spacing 60 to 50. The unequal pair
  // 100 and 32 stays until a slider is moved.
  settings.m_nThumbWidth = 120;
  settings.m_nThumbHeight = 20;
  settings.m_nHorzSpacing = 10;
  settings.m_nVertSpacing = 60;
  settings.SetRegistrySection(kSection);
  WhenModal([&] {
    auto& width = *static_cast<CSliderCtrl*>(settings.GetDlgItem(IDC_THUMB_WIDTH));
    auto& height = *static_cast<CSliderCtrl*>(settings.GetDlgItem(IDC_THUMB_HEIGHT));
    EXPECT_EQ(width.GetPos(), 100);
    EXPECT_EQ(height.GetPos(), 32);
    EXPECT_EQ(static_cast<CSliderCtrl*>(settings.GetDlgItem(IDC_SPACING_HORZ))->GetPos(), 20);
    EXPECT_EQ(static_cast<CSliderCtrl*>(settings.GetDlgItem(IDC_SPACING_VERT))->GetPos(), 50);
    CWnd* save = settings.GetDlgItem(IDC_SAVE_THUMB_SETTINGS);
    // There is nothing to save until the user changes something; bringing the values into range
    // does not count as a change.
    EXPECT_FALSE(save->IsWindowEnabled());
    width.SetPos(64);
    settings.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 64), LPARAM(width.GetSafeHwnd()));
    // Width and height follow each other in both directions, checked here from the width and below
    // from the height.
    EXPECT_EQ(height.GetPos(), 64);
    EXPECT_TRUE(save->IsWindowEnabled());
    height.SetPos(40);
    settings.SendMessage(WM_VSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 40), LPARAM(height.GetSafeHwnd()));
    EXPECT_EQ(width.GetPos(), 40);
    // Writes 40 x 40 and disables the button again, so a later change has to enable it anew.
    settings.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_SAVE_THUMB_SETTINGS, BN_CLICKED));
    EXPECT_FALSE(save->IsWindowEnabled());
    // Changed after saving and then only confirmed with OK. This separates the two results: the
    // caller gets 50, while the stored value stays at 40.
    width.SetPos(50);
    settings.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 50), LPARAM(width.GetSafeHwnd()));
    settings.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
  });
  EXPECT_EQ(settings.DoModal(), IDOK);
  // OK hands the values to the caller; only the save button wrote.
  EXPECT_EQ(settings.m_nThumbWidth, 50);
  EXPECT_EQ(settings.m_nThumbHeight, 50);
  // The spacings are stored as brought into range, 20 and 50, and not as given. The colours were
  // never set, so the system's window colours are written.
  const struct {
    const char* name;
    int value;
  } stored[] = {{"thumbcx", 40}, {"thumbcy", 40}, {"spacingcx", 20}, {"spacingcy", 50},
                {"bkcolor", int(GetSysColor(COLOR_WINDOW))}, {"textcolor", int(GetSysColor(COLOR_WINDOWTEXT))}};
  for (const auto& s : stored) EXPECT_EQ(Stored(s.name), s.value) << s.name;
}

}  // namespace

