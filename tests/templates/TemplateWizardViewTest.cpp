// The print wizard's template thumbnails: grid, page stepping and the messages to the
// wizard page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CatalogueTestSupport.h"
#include "document/XmlProject.h"
#include "foundation/PictureInfo.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "templates/selection/TemplateWizardView.h"

namespace {

// The wizard page: answers the page queries and keeps every other message it gets.
class WizardPageStandIn : public CWnd {
 public:
  // The status text is copied while the message is being handled, so a test can read it later
  // without depending on the sender's buffer.
  struct Told {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    std::string text;
  };
  std::vector<Told> told;
  // The answers to the two page queries. With three pages the valid pages are 0 to 2.
  int page = 0;
  int pageCount = 3;

  // Keeps the order of arrival, so a test can check a first and a second message of the same kind
  // by index.
  std::vector<Told> Only(UINT message) const {
    std::vector<Told> out;
    for (const Told& t : told)
      if (t.message == message) out.push_back(t);
    return out;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    // The queries return before the recording below, so the view may ask as often as it likes
    // without changing what the tests count.
    if (message == WM_TPLWIZ_GET_PAGE) return page;
    if (message == WM_TPLWIZ_GET_PAGE_COUNT) return pageCount;
    // Stored at once, so that the next page query answers with the page the view has just set.
    if (message == WM_TPLWIZ_SET_PAGE) page = int(w);
    // Messages below WM_USER, such as painting and sizing, are left out. For the status text alone
    // lParam is read as a string, and only when it is not null; in other messages it is a number
    // or an object's address.
    if (message >= WM_USER)
      told.push_back({message, w, l, message == WM_TPLWIZ_STATUS_TEXT && l ? reinterpret_cast<const char*>(l) : ""});
    return CWnd::WindowProc(message, w, l);
  }
};

class TemplateWizardViewTest : public kv::test::CatalogueFixture {
 protected:
  // The setting names the second of the two albums, which is why MakeFamilies fills Album(1). A
  // view that simply took the first album would find it empty.
  void SetUp() override {
    kv::EnsureUiApplication();
    MakeType("<album name=\"Grüße\"/><album name=\"Kalender Druck\"/>");
    kv::SettingsStore::Instance().WriteProfileString("Settings", "wizard_pct_album_name", "Kalender Druck");
    ASSERT_TRUE(page_.CreateEx(0, nullptr, "Assistent", WS_POPUP | WS_VISIBLE, CRect(0, 0, 700, 500), nullptr, 0));
  }
  // The page goes first, and its child views with it, and the messages still waiting are handled
  // before the base class clears up. The handle is checked because SetUp may have failed before
  // the window existed.
  void TearDown() override {
    if (page_.GetSafeHwnd()) page_.DestroyWindow();
    kv::uitest::Pump();
    CatalogueFixture::TearDown();
  }
  // A failed ASSERT leaves only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to end
  // the test as well.
  void MakeFamilies(int count) {
    for (int i = 0; i < count; ++i) {
      const std::string path = "\\k\\w" + std::to_string(i);
      MakeTemplate(path, "Kalender");
      ASSERT_NE(Album(1)->AddFamily(path, true), nullptr);
    }
  }
  // The width decides the number of columns. EXPECT is used because ASSERT cannot stand in a
  // function that returns a value.
  CTemplateWizardView* MakeView(int width) {
    auto* view = new CTemplateWizardView;
    EXPECT_TRUE(view->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, 400), &page_, 7));
    return view;
  }

  WizardPageStandIn page_;
};

TEST_F(TemplateWizardViewTest, LaysOutA4ThumbnailsAndTellsThePage) {
  ASSERT_NO_FATAL_FAILURE(MakeFamilies(7));
  CTemplateWizardView* view = MakeView(560);
  // The second argument asks for the first template to be selected: true gives the selection
  // checked below, false in the next test gives none.
  ASSERT_EQ(view->LoadTemplates(category_, true), CTemplateWizardView::kLoaded);
  ASSERT_EQ(view->GetRecords().size(), 7u);
  // Cells repeat every 110 pixels. The fifth picture ends at 24 + 4 * 110 + 71 = 535, inside 560,
  // while a sixth would end at 645.
  EXPECT_EQ(view->GetColumns(), 5);
  // 71 x 100 for an A4 sheet, 14 pixels into its cell after the spacing; margin 0.
  EXPECT_EQ(view->GetRecords()[0]->rect, CRect(24, 10, 95, 110));
  EXPECT_EQ(view->GetRecords()[1]->rect, CRect(134, 10, 205, 110));
  // Index 5 is the first picture of the second row, so it has the left edge of index 0 and stands
  // 110 pixels lower.
  EXPECT_EQ(view->GetRecords()[5]->rect, CRect(24, 120, 95, 220));
  EXPECT_EQ(view->GetTotalSize().cy, 220);
  EXPECT_EQ(view->GetRecords()[0]->picture->GetWidth(), 71);

  EXPECT_EQ(view->GetSelectedProject(), view->GetRecords()[0]->project.get());
  const auto selections = page_.Only(WM_TPLWIZ_SELCHANGED);
  ASSERT_EQ(selections.size(), 1u);
  EXPECT_EQ(selections[0].lParam, LPARAM(view->GetSelectedProject()));
  const auto categories = page_.Only(WM_TPLWIZ_CATEGORY);
  ASSERT_EQ(categories.size(), 1u);
  EXPECT_EQ(categories[0].wParam, 0u);  // one unit
  EXPECT_EQ(categories[0].lParam, LPARAM(category_));
  const auto progress = page_.Only(WM_TPLWIZ_PROGRESS_SETUP);
  ASSERT_EQ(progress.size(), 2u);
  // The number of templates is in the high word, so 7 arrives as 7 << 16; the second setup message
  // carries 0 there.
  EXPECT_EQ(progress[0].wParam, WPARAM(7) << 16);
  EXPECT_EQ(progress[0].lParam, LPARAM(5 << 16 | 1));
  EXPECT_EQ(progress[1].wParam, 0u);
  EXPECT_EQ(progress[1].lParam, 1);
  // One step per thumbnail while loading and again while page 0 is shown.
  EXPECT_EQ(page_.Only(WM_TPLWIZ_PROGRESS_STEP).size(), 14u);
  const auto texts = page_.Only(WM_TPLWIZ_STATUS_TEXT);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].text, "");
  EXPECT_EQ(texts[1].text, "7 Objekte");
  const auto shown = page_.Only(WM_TPLWIZ_PAGE_SHOWN);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].wParam, 2u);
  EXPECT_EQ(shown[0].lParam, 0);

  // A click on the second thumbnail selects it and tells the page.
  page_.told.clear();
  // The record was emptied just before, so the single selection message counted below belongs to
  // this click and not to the loading.
  kv::uitest::Click(view, view->GetRecords()[1]->rect.CenterPoint());
  kv::uitest::Pump();
  EXPECT_EQ(view->GetSelectedProject(), view->GetRecords()[1]->project.get());
  ASSERT_EQ(page_.Only(WM_TPLWIZ_SELCHANGED).size(), 1u);
  const kv::uitest::Picture picture = kv::uitest::Grab(view);
  const CRect framed = view->GetRecords()[1]->rect;
  // The selected thumbnail has a red frame, probed one pixel inside its left edge; the one that
  // lost the selection has a black edge. Height 50 lies within the first row, which runs from 10
  // to 110.
  EXPECT_EQ(picture.At(framed.left + 1, framed.CenterPoint().y), RGB(255, 0, 0));
  EXPECT_EQ(picture.At(view->GetRecords()[0]->rect.left, 50), RGB(0, 0, 0));
  kv::uitest::SavePng(picture, kv::uitest::ArtefactFolder() / "print_wizard_view.png");
}

TEST_F(TemplateWizardViewTest, PageSteppingStaysWithinTheDocument) {
  ASSERT_NO_FATAL_FAILURE(MakeFamilies(1));
  CTemplateWizardView* view = MakeView(560);
  ASSERT_EQ(view->LoadTemplates(category_, false), CTemplateWizardView::kLoaded);
  EXPECT_EQ(view->GetSelectedProject(), nullptr);
  struct Case {
    int from;
    void (CTemplateWizardView::*step)();
    int to;
  };
  // With pages 0 to 2, stepping back from 0 and forward from 2 stays where it is; the other steps
  // move.
  const Case cases[] = {
      {1, &CTemplateWizardView::ShowPreviousPage, 0}, {0, &CTemplateWizardView::ShowPreviousPage, 0},
      {2, &CTemplateWizardView::ShowPreviousPage, 1}, {0, &CTemplateWizardView::ShowNextPage, 1},
      {1, &CTemplateWizardView::ShowNextPage, 2},     {2, &CTemplateWizardView::ShowNextPage, 2},
      {1, &CTemplateWizardView::ShowLastPage, 2},     {2, &CTemplateWizardView::ShowFirstPage, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    page_.page = c.from;
    page_.told.clear();
    (view->*c.step)();
    EXPECT_EQ(page_.page, c.to);
    const auto shown = page_.Only(WM_TPLWIZ_PAGE_SHOWN);
    // The page is reported as shown even when the step could not move.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].lParam, c.to);
  }
}

TEST_F(TemplateWizardViewTest, NarrowClientAndMissingAlbumOrCategory) {
  ASSERT_NO_FATAL_FAILURE(MakeFamilies(2));
  // Narrower than one cell: one column, no division by zero.
  CTemplateWizardView* narrow = MakeView(100);
  ASSERT_EQ(narrow->LoadTemplates(category_, true), CTemplateWizardView::kLoaded);
  EXPECT_EQ(narrow->GetColumns(), 1);
  ASSERT_EQ(narrow->GetRecords().size(), 2u);
  EXPECT_EQ(narrow->GetRecords()[1]->rect.top, 120);

  CTemplateWizardView* view = MakeView(560);
  EXPECT_EQ(view->LoadTemplates(nullptr, true), CTemplateWizardView::kNothingLoaded);
  // The view exists already when the name changes, so this also shows that the album name is read
  // at each load and not when the view is made.
  kv::SettingsStore::Instance().WriteProfileString("Settings", "wizard_pct_album_name", "Fehlt");
  EXPECT_EQ(view->LoadTemplates(category_, true), CTemplateWizardView::kNothingLoaded);
  EXPECT_TRUE(view->GetRecords().empty());
}

}  // namespace
