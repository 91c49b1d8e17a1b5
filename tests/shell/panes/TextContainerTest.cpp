// The texts of a text album in the album pane over the shipped skin and albums: one line
// per text, paging by the pane's buttons, the information button, and the text button
// that inserts a text chosen in the text sheet as one undo step; the sheet's search and
// its "Übernehmen" button.
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>

#include "albums/KVAlbum.h"
#include "albums/ResType.h"
#include "albums/ResTypeTextPropSheet.h"
#include "albums/TextAlbum.h"
#include "albums/TextListCtrl.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawText.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/UiTest.h"
#include "shell/editing/TemplatesView.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/panes/KVObjWnd.h"
#include "shell/panes/KVTextContainerWnd.h"
#include "tests/shell/support/MainWndFixture.h"
#include "undo/PlacementCommands.h"
#include "undo/UndoManager.h"

namespace {

// Number passed to FindResType to reach the text albums; the helpers and the sheet test all look
// the type up through it.
constexpr int kTextType = 12;

// Drives the pane as a user would, through WM_COMMAND messages and clicks, then reads back the
// list, the sheet's objects and the undo count. Each test opens a card with EditCard() before it
// asks for the pane.
class TextContainerTest : public kv::test::MainWndFixture {
 protected:
  CKVObjFrameWnd* Pane() const { return CKVObjFrameWnd::GetEditingPane(); }
  CKVTextContainerWnd* Texts() const { return Pane() ? Pane()->GetTextContainer() : nullptr; }
  // False both for a hidden button and for a missing pane or button, so a false result alone does
  // not prove that the button exists.
  bool Shown(int id) const {
    CWnd* button = Pane() ? Pane()->FindChildById(id) : nullptr;
    return button && button->IsWindowVisible();
  }
  // Packs the enabled state of the four paging buttons into one number: first = 1, previous = 2,
  // next = 4, last = 8. At the top only next and last work, giving 4 + 8 = 12; at the end first
  // and previous give 1 + 2 = 3. Needs an open pane, as Pane() is used unchecked.
  unsigned Paging() const {
    unsigned mask = 0;
    int bit = 0;
    for (int id : {CKVObjFrameWnd::kBtnFirst, CKVObjFrameWnd::kBtnPrev, CKVObjFrameWnd::kBtnNext,
                   CKVObjFrameWnd::kBtnLast}) {
      CWnd* button = Pane()->FindChildById(id);
      if (button && button->IsWindowEnabled()) mask |= 1u << bit;
      // Advances for a missing button too, so the later buttons keep their bit positions.
      ++bit;
    }
    return mask;
  }
  // Returns the first album whose title matches exactly, or null when the type or the title is not
  // found; callers assert on the result before using it.
  CKVAlbum* ShippedAlbum(const std::string& title) {
    CResType* type = objects_->FindResType(kTextType);
    if (!type) return nullptr;
    std::list<CKVAlbum*> albums;
    objects_->GetTypeAlbums(type, albums, 1);
    for (CKVAlbum* album : albums)
      if (album->GetTitle() == title) return album;
    return nullptr;
  }
  // A user album of numbered texts.
  CKVAlbum* NumberedAlbum(int count) {
    CResType* type = objects_->FindResType(kTextType);
    if (!type || !objects_->CreateAlbum(type, "Nummern", true)) return nullptr;
    CKVAlbum* album = type->FindAlbum("Nummern");
    // Titles and texts count from 0, so an album of 30 ends with "Text 29". The loop condition
    // also covers an album that was not found after its creation: nothing is added and null is
    // returned.
    for (int i = 0; album && i < count; ++i) {
      auto* item = new CTextKVObj;
      item->SetTitle("Nr. " + std::to_string(i));
      item->SetText("Text " + std::to_string(i));
      if (!album->AddObj(item)) return nullptr;
    }
    return album;
  }
  static std::string Plain(const CDrawText* text) {
    std::string plain;
    text->GetPlainText(plain);
    return plain;
  }
  std::string LastStep() const {
    const UndoRedo::CCommand* last = undo_.GetUndoList().GetTail();
    return last ? last->GetLabel() : "<none>";
  }
  // The text sheet once it shows.
  static CResTypeTextPropSheet* ShownSheet() {
    CResTypeTextPropSheet* sheet = nullptr;
    kv::uitest::WaitFor([&sheet] {
      sheet = dynamic_cast<CResTypeTextPropSheet*>(CWnd::GetActiveWindow());
      return sheet != nullptr;
    });
    return sheet;
  }
  // Collects the text objects of the current sheet in the sheet's own order. The pointers are
  // borrowed from the sheet's object list and must not be deleted or kept once an object may have
  // gone.
  std::list<CDrawText*> TextsOnSide(CXmlProject* project) const {
    std::list<CDrawText*> texts;
    for (const auto& object : project->GetCurrentSheet()->GetObjectList())
      if (auto* text = dynamic_cast<CDrawText*>(object.get())) texts.push_back(text);
    return texts;
  }
};

TEST_F(TextContainerTest, ATextAlbumShowsOneLinePerTextInPlaceOfTheGrid) {
  ASSERT_NE(EditCard(), nullptr);
  ASSERT_NE(Texts(), nullptr) << "the shipped skin has the text list";
  CKVAlbum* sayings = ShippedAlbum("Sprüche");
  ASSERT_NE(sayings, nullptr) << "the second shipped text album";
  // Checked before any text album is shown, so that the visibility asserted after ShowAlbum is a
  // real change.
  EXPECT_FALSE(Texts()->IsWindowVisible());
  EXPECT_FALSE(Shown(CKVObjFrameWnd::kBtnTextCommand));

  Pane()->ShowAlbum(sayings);
  EXPECT_TRUE(Texts()->IsWindowVisible());
  EXPECT_FALSE(Pane()->GetObjContainer()->IsWindowVisible());
  EXPECT_TRUE(Shown(CKVObjFrameWnd::kBtnTextCommand));
  EXPECT_FALSE(Shown(CKVObjFrameWnd::kBtnAddItems));
  EXPECT_FALSE(Shown(CKVObjFrameWnd::kBtnDeleteItem));
  CTextListCtrl* list = Texts()->GetListCtrl();
  ASSERT_EQ(list->GetItemCount(), int(sayings->GetObjCount()));
  // Line breaks show as "¶", tabs as blanks; each row holds its album item.
  bool sawBreak = false, sawTab = false;
  for (int row = 0; row < list->GetItemCount(); ++row) {
    const CTextKVObj* item = list->GetTextItem(row);
    ASSERT_NE(item, nullptr);
    const std::string shown = list->GetItemText(row, 0);
    EXPECT_EQ(shown.find('\n'), std::string::npos);
    EXPECT_EQ(shown.find('\t'), std::string::npos);
    if (item->GetText().find("\r\n") != std::string::npos) {
      sawBreak = true;
      EXPECT_NE(shown.find("\u00b6"), std::string::npos) << shown;
    }
    if (item->GetText().find('\t') != std::string::npos) sawTab = true;
  }
  EXPECT_TRUE(sawBreak && sawTab) << "the album has texts of several lines and with tabs";
  // The tab after the comma becomes one blank, and the pair "\r\n" becomes a single "¶", not one
  // for each character.
  EXPECT_EQ(CTextKVObj::ListText("Zwei Herzen,\tein Weg,\r\nein Leben."), "Zwei Herzen, ein Weg,\u00b6ein Leben.");

  // Another album kind brings the grid back; no album empties the list.
  Texts()->SetAlbum(nullptr);
  EXPECT_EQ(list->GetItemCount(), 0);
  EXPECT_EQ(Texts()->GetAlbum(), nullptr);
  CResType* photos = objects_->FindResType(0);
  std::list<CKVAlbum*> photoAlbums;
  objects_->GetTypeAlbums(photos, photoAlbums, 1);
  ASSERT_FALSE(photoAlbums.empty());
  Pane()->ShowAlbum(photoAlbums.front());
  EXPECT_FALSE(Texts()->IsWindowVisible());
  EXPECT_TRUE(Pane()->GetObjContainer()->IsWindowVisible());
  EXPECT_FALSE(Shown(CKVObjFrameWnd::kBtnTextCommand));
}

TEST_F(TextContainerTest, ThePaneButtonsPageThroughTheTexts) {
  ASSERT_NE(EditCard(), nullptr);
  CKVAlbum* album = NumberedAlbum(30);
  ASSERT_NE(album, nullptr);
  Pane()->ShowAlbum(album);
  CTextListCtrl* list = Texts()->GetListCtrl();
  ASSERT_EQ(list->GetItemCount(), 30);
  // Ten rows to a page.
  CRect row;
  // The row height is measured rather than assumed, so the page size does not depend on the font
  // in use.
  ASSERT_TRUE(list->GetItemRect(0, &row, LVIR_BOUNDS));
  CRect client;
  Texts()->GetClientRect(&client);
  Texts()->MoveWindow(0, 4, client.Width(), row.Height() * 10, TRUE);
  // The expected indexes below all rest on this: with 30 rows and 10 to a page, the last page
  // starts at row 20.
  ASSERT_EQ(list->GetCountPerPage(), 10);

  // The returned mask uses the same bits as Paging(): 12 means that only next and last are
  // enabled.
  EXPECT_EQ(Texts()->ScrollToFirst(), 12u);
  Pane()->SendMessage(WM_COMMAND, CKVObjFrameWnd::kBtnNext, 0);
  EXPECT_EQ(Paging(), 15u) << "in the middle every button works";
  // Together the two checks allow a top row from 10 to 19, so the exact step of the next button is
  // left open.
  EXPECT_GE(19, list->GetTopIndex());
  EXPECT_LE(19, list->GetTopIndex() + 9) << "entry 19 is visible";
  Pane()->SendMessage(WM_COMMAND, CKVObjFrameWnd::kBtnLast, 0);
  EXPECT_EQ(Paging(), 3u);
  // 30 rows less one page of 10 puts row 20 on top; going back one page from there must give
  // exactly 10.
  EXPECT_EQ(list->GetTopIndex(), 20);
  Pane()->SendMessage(WM_COMMAND, CKVObjFrameWnd::kBtnPrev, 0);
  EXPECT_EQ(list->GetTopIndex(), 10);
  Pane()->SendMessage(WM_COMMAND, CKVObjFrameWnd::kBtnFirst, 0);
  EXPECT_EQ(list->GetTopIndex(), 0);
  EXPECT_EQ(Paging(), 12u);

  // Without a selected text the information button only beeps.
  const int beeps = kv::BeepCount();
  Texts()->ShowItemInfo();
  EXPECT_EQ(kv::BeepCount(), beeps + 1);
}

TEST_F(TextContainerTest, AClickedTextFillsTheSelectedTextObjectAsOneStep) {
  CXmlProject* project = EditCard();
  ASSERT_NE(project, nullptr);
  CKVAlbum* sayings = ShippedAlbum("Sprüche");
  ASSERT_NE(sayings, nullptr);
  CTemplatesView* view = kv::shell::EditingViewForItems();
  ASSERT_NE(view, nullptr);
  auto object = std::make_unique<CDrawText>(CRect(100, 100, 600, 300), "Vorher");
  // Kept because ownership moves into the command on the next line; the raw pointer is what the
  // later checks read.
  CDrawText* text = object.get();
  ASSERT_TRUE(undo_.Execute(std::make_unique<UndoRedo::CDrawObjCommand>(project->GetCurrentSheet(), std::move(object)),
                            false));
  view->SelectDrawObj(text, false);
  Pane()->ShowAlbum(sayings);
  CTextListCtrl* list = Texts()->GetListCtrl();
  // Taken after the text object was inserted, so that only the step made by the click is counted.
  const unsigned steps = undo_.GetUndoCount();
  CRect row;
  // Row 2 is the third text; the assertion also stops the test if the album has fewer rows.
  ASSERT_TRUE(list->GetItemRect(2, &row, LVIR_BOUNDS));
  kv::uitest::Click(list, row.CenterPoint());
  kv::uitest::Pump();
  EXPECT_EQ(Plain(text), list->GetTextItem(2)->GetText());
  EXPECT_EQ(undo_.GetUndoCount(), steps + 1);
  // A single undo must bring back the old text, which shows that the replacement is not split over
  // several steps. The text chosen in the pane is not part of the step and stays selected.
  view->OnEditUndo();
  EXPECT_EQ(Plain(text), "Vorher");
  EXPECT_EQ(Pane()->GetSelectedObj(), list->GetTextItem(2)) << "a drop on the view takes the chosen text";
}

TEST_F(TextContainerTest, TheTextButtonInsertsTheChosenTextCentredAsOneStep) {
  CXmlProject* project = EditCard();
  ASSERT_NE(project, nullptr);
  CKVAlbum* sayings = ShippedAlbum("Sprüche");
  ASSERT_NE(sayings, nullptr);
  Pane()->ShowAlbum(sayings);
  const size_t textsBefore = TextsOnSide(project).size();
  const unsigned steps = undo_.GetUndoCount();

  // Cancelled: nothing inserted, no step.
  kv::uitest::WhenModal([] {
    CResTypeTextPropSheet* sheet = ShownSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  });
  Pane()->SendMessage(WM_COMMAND, CKVObjFrameWnd::kBtnTextCommand, 0);
  kv::uitest::Pump();
  EXPECT_EQ(TextsOnSide(project).size(), textsBefore);
  EXPECT_EQ(undo_.GetUndoCount(), steps);

  // "Übernehmen" is off until a text is chosen; a search for "herz" finds "Herzen".
  std::string chosen;
  bool disabledAtStart = false;
  kv::uitest::WhenModal([&] {
    CResTypeTextPropSheet* sheet = ShownSheet();
    ASSERT_NE(sheet, nullptr);
    CWnd* ok = sheet->GetDlgItem(IDOK);
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetWindowText(), "Übernehmen");
    disabledAtStart = !ok->IsWindowEnabled();
    CResTypeTextSearchPage& search = sheet->GetSearchPage();
    // Typed in capitals with the case box left alone, so the hit has to be found regardless of
    // case; the lowered text is checked for "herz" afterwards.
    search.SetDlgItemText(int(IDC_TEXT_SEARCH_FOR), "HERZ");
    search.OnSearch();
    ASSERT_GT(search.GetTextList().GetItemCount(), 0);
    // No row is clicked: the search itself must make the choice, and that choice is what enables
    // the button.
    ASSERT_NE(sheet->GetSelectedText(), nullptr) << "the first hit is chosen";
    EXPECT_TRUE(ok->IsWindowEnabled());
    chosen = static_cast<CTextKVObj*>(sheet->GetSelectedText())->GetText();
    sheet->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
  });
  Pane()->SendMessage(WM_COMMAND, CKVObjFrameWnd::kBtnTextCommand, 0);
  kv::uitest::Pump();
  EXPECT_TRUE(disabledAtStart);
  EXPECT_NE(kv::ToLower(chosen).find("herz"), std::string::npos) << chosen;
  std::list<CDrawText*> texts = TextsOnSide(project);
  ASSERT_EQ(texts.size(), textsBefore + 1);
  // Relies on a new object being placed at the end of the sheet's object list.
  CDrawText* inserted = texts.back();
  EXPECT_EQ(Plain(inserted), chosen);
  EXPECT_EQ(undo_.GetUndoCount(), steps + 1);
  // Centred on the view's visible area.
  CTemplatesView* view = kv::shell::EditingViewForItems();
  CRect client;
  view->GetClientRect(&client);
  // The centre starts in client coordinates, is converted in place to document coordinates, and
  // then has the page origin subtracted, since the object's frame is measured from the page. Up to
  // 2 units of difference are accepted on either axis.
  CPoint centre = client.CenterPoint();
  view->ClientToDocPoint(centre);
  const CPoint origin = view->GetPageOrigin();
  const CRect frame = inserted->GetRect();
  EXPECT_NEAR(frame.CenterPoint().x, centre.x - origin.x, 2);
  EXPECT_NEAR(frame.CenterPoint().y, centre.y - origin.y, 2);

  view->OnEditUndo();
  EXPECT_EQ(TextsOnSide(project).size(), textsBefore);
  view->OnEditRedo();
  EXPECT_EQ(TextsOnSide(project).size(), textsBefore + 1);
}

TEST_F(TextContainerTest, TheSheetSearchesWithAndWithoutCaseAndBrowsesAlbums) {
  ASSERT_NE(EditCard(), nullptr);
  CResType* type = objects_->FindResType(kTextType);
  ASSERT_NE(type, nullptr);
  // Has to exist before the searches run, so that the message of a search without hits is recorded
  // and can be read after the sheet has closed.
  kv::MessageRecorder messages;
  // Created here rather than through the pane's button, so that the sheet object outlives
  // DoModal() and can still be asked for its selection.
  CResTypeTextPropSheet sheet("Textbausteine", type, main_);
  int everything = 0, small = 0, exact = 0, none = 0;
  bool offAfterSwitch = false, viewListed = false;
  kv::uitest::WhenModal([&] {
    CResTypeTextSearchPage& search = sheet.GetSearchPage();
    // Runs one search and returns the number of hits listed. The case box is set each time, so no
    // search inherits the setting of the one before.
    auto run = [&](const std::string& needle, int matchCase) {
      search.SetDlgItemText(int(IDC_TEXT_SEARCH_FOR), needle);
      search.CheckDlgButton(int(IDC_TEXT_SEARCH_CASE), matchCase ? BST_CHECKED : BST_UNCHECKED);
      search.OnSearch();
      return search.GetTextList().GetItemCount();
    };
    everything = run("", 0);
    small = run("GLÜCK", 0);
    exact = run("GLÜCK", 1);
    // Runs last on purpose: the search page is left without a hit, which the button check after
    // the page switch depends on.
    none = run("Zebrastreifen", 0);
    // The view page lists the first album and chooses its first text.
    sheet.SetActivePage(1);
    CResTypeTextViewPage& browse = sheet.GetViewPage();
    // The last search found nothing, so a selected text at this point can only come from the view
    // page.
    viewListed = browse.GetTextList().GetItemCount() > 0 && sheet.GetSelectedText() != nullptr;
    sheet.SetActivePage(0);
    // Going back to the search page must drop the view page's choice; otherwise the button would
    // stay enabled with no hit listed. Read here because the button belongs to the open sheet.
    offAfterSwitch = !sheet.GetDlgItem(IDOK)->IsWindowEnabled();
    sheet.SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED));
  });
  EXPECT_EQ(sheet.DoModal(), IDCANCEL);
  size_t all = 0;
  // Summed over all albums of the type, so an empty search that covered only one of several filled
  // albums would fail the comparison.
  for (CKVAlbum* album : type->GetAlbumList()) all += album->GetObjCount();
  EXPECT_EQ(everything, int(all)) << "an empty search matches every text";
  // The needle contains "Ü", so ignoring case has to work for umlauts as well as for plain
  // letters.
  EXPECT_GE(small, 2) << "capitals find small letters";
  EXPECT_EQ(exact, 0) << "with case only exact capitals";
  EXPECT_EQ(none, 0);
  ASSERT_FALSE(messages.Texts().empty());
  EXPECT_EQ(messages.Texts().back(), "Keine Texte gefunden");
  EXPECT_TRUE(viewListed);
  EXPECT_TRUE(offAfterSwitch);
  EXPECT_EQ(sheet.GetSelectedText(), nullptr);
}

}  // namespace
