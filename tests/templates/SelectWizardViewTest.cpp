// The design generator's view: the master item and one variant per album item, the page
// put back as it was however the fill ends, the target's outline and the menu.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CatalogueTestSupport.h"
#include "SelectionTestSupport.h"
#include "albums/BackgroundItems.h"
#include "albums/ClipartItems.h"
#include "albums/FontItems.h"
#include "albums/ImageItems.h"
#include "albums/KVObjData.h"
#include "albums/ResType.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawUserData.h"
#include "platform/MessageBox.h"
#include "platform/ui/UiTest.h"
#include "templates/selection/PreviewTpl.h"
#include "templates/selection/SelWizardGroupWnd.h"
#include "templates/selection/SelectWizardView.h"
#include "tests/albums/PictureTestSupport.h"
#include "tests/document/DocumentTestSupport.h"

namespace {

using kv::templates::WizardTarget;

// Builds an item with nothing but its URL and persistence set. The album entries offered to the
// view keep the default of true; the photo, background and frame that are put on the page
// beforehand pass false.
template <class Item>
std::unique_ptr<Item> AlbumItemAt(const std::string& url, bool persistent = true) {
  auto item = std::make_unique<Item>();
  item->SetPersistent(persistent);
  item->SetUrl(url);
  return item;
}

// Fills an 8 by 8 picture of one colour and a black mask of the same size directly in memory, so
// rendering has pixels to work with. The URL is what the tests later compare to tell one item from
// another.
std::unique_ptr<CClipartKVObj> LoadedClipartItem(const std::string& url, COLORREF color) {
  auto item = AlbumItemAt<CClipartKVObj>(url);
  item->GetPicture().m_pImage = kv::test::FilledPicture(8, 8, color);
  item->GetPicture().m_pMask = kv::test::FilledPicture(8, 8, RGB(0, 0, 0));
  return item;
}

// Sets up one front sheet with a clipart, a placeholder picture and a user-data field, one for
// each kind of object target. The sheet owns these objects and the pane owns the project, so the
// raw pointers kept here are good only while pane_ holds that project.
class WizardViewTest : public kv::test::CatalogueFixture {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    MakeType();
    // An A5 sheet.
    category_->SetSize(CSize(1480, 2100));
    host_.category = category_;
    host_.type = type_;
    // A fatal assertion inside Make() would leave just Make(); the wrapper ends SetUp as well, so
    // no test goes on without a main window.
    ASSERT_NO_FATAL_FAILURE(main_.Make());
    host_.main = &main_;
    auto project = category_->CreateProject();
    ASSERT_NE(project, nullptr);
    project->SetCategory(category_);
    ASSERT_NE(project->GetPage(0), nullptr);
    side_ = project->GetPage(0)->GetSheet(0);
    ASSERT_NE(side_, nullptr);
    auto clipart =
        std::make_unique<CDrawClipart>(CRect(200, 300, 700, 800), LoadedClipartItem("/alt.bmp", RGB(0, 0, 255)));
    // The raw pointer is taken before the move, since the unique_ptr is empty once AddObject has
    // taken the object. The picture and the field below follow the same order.
    clipart_ = clipart.get();
    side_->AddObject(std::move(clipart), true);
    auto picture =
        std::make_unique<CDrawPicture>(CRect(800, 1000, 1300, 1600), AlbumItemAt<CPictureKVObj>("/foto.jpg", false));
    picture->SetPlaceholder(true);
    picture_ = picture.get();
    side_->AddObject(std::move(picture), true);
    auto field = std::make_unique<CDrawUserData>();
    field->SetFaceName("Arial");
    field_ = field.get();
    side_->AddObject(std::move(field), true);
    // The project is handed over last, after the sheet has been looked up and filled through the
    // local pointer, which is empty from here on.
    pane_.SetProject(std::move(project));
  }
  // The main window goes first and takes its child views with it. Pumping then lets messages still
  // queued be handled while the fixture's members exist, and the base class cleans up after that.
  void TearDown() override {
    if (main_.GetSafeHwnd()) main_.DestroyWindow();
    kv::uitest::Pump();
    CatalogueFixture::TearDown();
  }
  CXmlProject* Project() const { return pane_.GetProject(); }
  CXmlPage* Page() const { return Project()->GetPage(0); }
  // Writes the page as XML text. Comparing this text from before and after a fill is how the tests
  // prove that the page was put back in full and not just in the property under test.
  std::string PageText() { return scratch_.Text(Page()->WriteXml(scratch_.doc)); }
  // Creates a visible child view of main_ and ties it to the pane. The width decides the number of
  // columns, three at the default 700. EXPECT is used because a function that returns a value
  // cannot contain a gtest ASSERT.
  CSelectWizardView* MakeView(int width = 700) {
    auto* view = new CSelectWizardView(&host_);
    EXPECT_TRUE(view->CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, 600), &main_, 60));
    view->SetPane(&pane_);
    return view;
  }
  // The list only borrows the items, so the vector passed in has to outlive the call that receives
  // the result.
  std::vector<CKVObj*> Items(const std::vector<std::unique_ptr<CClipartKVObj>>& items) {
    std::vector<CKVObj*> list;
    for (const auto& item : items) list.push_back(item.get());
    return list;
  }
  // The order matters to the tests: behind the master at index 0, red becomes item 1 of the view,
  // green item 2 and yellow item 3.
  std::vector<std::unique_ptr<CClipartKVObj>> ThreeCliparts() {
    std::vector<std::unique_ptr<CClipartKVObj>> items;
    items.push_back(LoadedClipartItem("/rot.bmp", RGB(255, 0, 0)));
    items.push_back(LoadedClipartItem("/gruen.bmp", RGB(0, 255, 0)));
    items.push_back(LoadedClipartItem("/gelb.bmp", RGB(255, 255, 0)));
    return items;
  }

  // The host and the main window are declared before the pane, which takes the host's address.
  // Members are destroyed in reverse order, so the pane is gone before both.
  kv::test::RecordingSelectionHost host_;
  kv::test::MainStandIn main_;
  CSelWizardGroupWnd pane_{&host_};
  CXmlSheet* side_ = nullptr;
  CDrawClipart* clipart_ = nullptr;
  CDrawPicture* picture_ = nullptr;
  CDrawUserData* field_ = nullptr;
  kv::test::XmlScratch scratch_;
};

// The fill is complete when ShowVariants returns, so the items can be checked at once. The gaps
// share what three columns leave: (700 - 3 * 176) / 4 = 43, which puts the second item at x = 43 +
// 176 + 43 = 262.
TEST_F(WizardViewTest, MasterAndOneVariantPerItemOfTheCategorysPreviewSize) {
  const auto cliparts = ThreeCliparts();
  CSelectWizardView* view = MakeView();
  // Taken before the fill, as the variants are applied to the real page while they are rendered.
  const std::string before = PageText();
  ASSERT_TRUE(view->ShowVariants(Project(), 0, {clipart_, nullptr}, Items(cliparts)));
  EXPECT_FALSE(view->IsFilling());
  EXPECT_TRUE(view->GetFillState().finished);
  ASSERT_EQ(view->GetItems().size(), 4u);
  auto* master = dynamic_cast<CPreviewWizTpl*>(view->GetItems()[0].get());
  ASSERT_NE(master, nullptr);
  EXPECT_TRUE(master->IsMaster());
  EXPECT_TRUE(view->IsMasterItem(master));
  EXPECT_EQ(view->GetSelectedPreview(), master);
  EXPECT_EQ(view->GetSelectedRecord(), nullptr);
  for (size_t i = 0; i < 4; ++i) {
    auto* item = dynamic_cast<CPreviewWizTpl*>(view->GetItems()[i].get());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->GetId(), int(i) + 1);
    // The preview keeps the ratio of the 1480 by 2100 sheet: 176 * 2100 / 1480 = 249.7, rounded to
    // 250. The bitmap has to match this size to the pixel.
    EXPECT_EQ(item->GetSize(), CSize(176, 250));
    ASSERT_NE(item->GetBitmap(), nullptr);
    EXPECT_EQ(CSize(item->GetBitmap()->GetWidth(), item->GetBitmap()->GetHeight()), CSize(176, 250));
    // The master shows the page as it is and has no album item behind it, so the record checks
    // start with the first variant.
    if (i == 0) continue;
    EXPECT_FALSE(item->IsMaster());
    // Each variant applies its own copy of the album item to the target.
    auto* record = dynamic_cast<CKVObjData*>(item->GetObject());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetTarget(), clipart_);
    ASSERT_NE(record->GetItem(), nullptr);
    // Another address with the same URL proves a copy. The copy is not persistent although its
    // source is, because AlbumItemAt sets that flag by default.
    EXPECT_NE(record->GetItem(), cliparts[i - 1].get());
    EXPECT_EQ(record->GetItem()->GetUrl(), cliparts[i - 1]->GetUrl());
    EXPECT_FALSE(record->GetItem()->IsPersistent());
  }
  // 700 pixels hold three columns of 176.
  EXPECT_EQ(view->GetColumns(), 3);
  // The first row leaves room for the master's caption above it.
  EXPECT_EQ(view->GetItems()[1]->GetPosition(), CPoint(2 * 43 + 176, 40));
  // The variants' colours reach their renderings; the page is as before.
  EXPECT_EQ(PageText(), before);
  EXPECT_EQ(clipart_->GetItem()->GetItemUrl(), "/alt.bmp");

  // With no album items only the master shows, selected.
  ASSERT_TRUE(view->ShowVariants(Project(), 0, {clipart_, nullptr}, {}));
  // One item, not five: a new fill replaces the items of the last one instead of adding to them.
  ASSERT_EQ(view->GetItems().size(), 1u);
  EXPECT_TRUE(view->GetItems()[0]->IsSelected());
  // Refused: a fill running, no project, a page that does not exist.
  EXPECT_FALSE(view->ShowVariants(nullptr, 0, {}, {}));
  EXPECT_FALSE(view->ShowVariants(Project(), 5, {}, {}));
  // Marks a fill as running without starting one, which is enough for the next call to be refused.
  // StopFilling clears the mark again.
  view->StartFilling();
  EXPECT_FALSE(view->ShowVariants(Project(), 0, {}, {}));
  view->StopFilling();
  // Too narrow for one column: only the master.
  CSelectWizardView* narrow = MakeView(200);
  // Having no room for variants is not an error: the call still returns true and leaves no fill
  // running.
  ASSERT_TRUE(narrow->ShowVariants(Project(), 0, {clipart_, nullptr}, Items(cliparts)));
  EXPECT_EQ(narrow->GetItems().size(), 1u);
  EXPECT_FALSE(narrow->IsFilling());
}

// Runs one fill for each combination of target and former page content and compares the page text
// around it. The cases share one page, so what one of them arranges is still there for the next.
TEST_F(WizardViewTest, ThePageIsPutBackForEveryKindOfTarget) {
  CResType background(6, "Hintergrund", 0), paper(11, "Designpapier", 0), frame(7, "Rahmen", 0);
  // Keeps the items made inside the case table alive, as the cases hold raw pointers to them.
  std::vector<std::unique_ptr<CKVObj>> owned;
  // Notes each address before its owner moves into owned. The addresses stay valid when owned
  // grows, since only the smart pointers move and not the items.
  const auto items = [&](std::vector<std::unique_ptr<CKVObj>> list) {
    std::vector<CKVObj*> raw;
    for (auto& item : list) {
      raw.push_back(item.get());
      owned.push_back(std::move(item));
    }
    return raw;
  };
  // Calls make with 0 and 1, so the two items differ in their URL. Each result converts to a
  // pointer to the common base class.
  const auto two = [](auto make) {
    std::vector<std::unique_ptr<CKVObj>> list;
    list.push_back(make(0));
    list.push_back(make(1));
    return list;
  };
  const auto backgrounds =
      two([](int i) { return AlbumItemAt<CBackgroundKVObj>("/grund" + std::to_string(i) + ".jpg"); });
  const auto papers =
      two([](int i) { return AlbumItemAt<CDPBackgroundKVObj>("/papier" + std::to_string(i) + ".jpg"); });
  const auto frames = two([](int i) { return AlbumItemAt<CQFFrameKVObj>("/rand" + std::to_string(i) + ".bmp"); });
  const auto photos = two([](int i) { return AlbumItemAt<CPictureKVObj>("/bild" + std::to_string(i) + ".jpg"); });
  const auto mixed = [] {
    std::vector<std::unique_ptr<CKVObj>> list;
    auto font = std::make_unique<CFontKVObj>("Courier New");
    font->SetTitle("Courier New");
    list.push_back(std::move(font));
    list.push_back(std::make_unique<CColorKVObj>(RGB(0, 0, 255)));
    return list;
  };
  // An empty items list stands for the default list that the loop picks by the target's type.
  // arrange brings the page into the state the case starts from.
  struct Case {
    const char* what;
    WizardTarget target;
    std::vector<CKVObj*> items;
    std::function<void()> arrange;
  };
  CSelectWizardView* view = MakeView();
  const std::vector<Case> cases = {
      {"background over none",
       {nullptr, &background},
       items(two([](int i) { return AlbumItemAt<CBackgroundKVObj>("/g" + std::to_string(i) + ".jpg"); })),
       [] {}},
      {"background over one",
       {nullptr, &background},
       items(std::vector<std::unique_ptr<CKVObj>>{}),
       [&] {
         side_->SetBackground(std::make_unique<CDrawBackground>(AlbumItemAt<CBackgroundKVObj>("/alt.jpg", false)));
       }},
      {"design paper over none", {nullptr, &paper}, {}, [&] { side_->SetBackground(nullptr); }},
      {"frame over none", {nullptr, &frame}, {}, [] {}},
      {"frame over one",
       {nullptr, &frame},
       {},
       [&] { side_->SetFrame(AlbumItemAt<CQFFrameKVObj>("/altrand.bmp", false)); }},
      {"placeholder picture", {picture_, nullptr}, {}, [] {}},
      {"empty picture", {picture_, nullptr}, {}, [&] { picture_->DetachItem(); }},
      {"user field", {field_, nullptr}, items(mixed()), [] {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    std::vector<CKVObj*> list = c.items;
    // Object targets have no type and count as 0 here, which selects the photos; 6, 11 and 7
    // select backgrounds, design papers and frames.
    if (list.empty()) {
      const int type = c.target.type ? c.target.type->GetId() : 0;
      for (const auto& item : type == 6 ? backgrounds : type == 11 ? papers : type == 7 ? frames : photos)
        list.push_back(item.get());
    }
    // Read after arrange, otherwise the change made by the case itself would show up as a
    // difference.
    const std::string before = PageText();
    ASSERT_TRUE(view->ShowVariants(Project(), 0, c.target, list));
    ASSERT_EQ(view->GetItems().size(), list.size() + 1);
    EXPECT_EQ(PageText(), before);
  }
  // The variants did change the page while they were rendered.
  view->SelectItem(view->GetItems()[2].get());
  Page()->SetSheetBackground(0, view->GetSelectedRecord());
  EXPECT_EQ(field_->GetTextInfo()->GetFillColor(), RGB(0, 0, 255));
}

// During hands over a callback that runs in the middle of the next fill. It is used to stop the
// fill, to destroy the view and to take the project away.
TEST_F(WizardViewTest, AStoppedOrDestroyedFillStillPutsThePageBack) {
  const auto cliparts = ThreeCliparts();
  const std::string before = PageText();
  CSelectWizardView* view = MakeView();
  main_.During([&] { view->StopFilling(); });
  ASSERT_TRUE(view->ShowVariants(Project(), 0, {clipart_, nullptr}, Items(cliparts)));
  // The master and the one variant that was finished before the stop took effect.
  EXPECT_EQ(view->GetItems().size(), 2u);
  EXPECT_FALSE(view->IsFilling());
  EXPECT_TRUE(view->GetFillState().finished);
  EXPECT_EQ(PageText(), before);

  // The view pointer must not be used after this fill, as the callback destroys its window. The
  // page can still be compared, since the pane holds it.
  main_.During([&] { view->DestroyWindow(); });
  EXPECT_TRUE(view->ShowVariants(Project(), 0, {clipart_, nullptr}, Items(cliparts)));
  EXPECT_EQ(PageText(), before);
  // A new view of the class fills again once the old fill is over.
  CSelectWizardView* next = MakeView();
  next->StopFilling();
  next->GetFillState().finished = true;
  ASSERT_TRUE(next->ShowVariants(Project(), 0, {clipart_, nullptr}, Items(cliparts)));
  // Master and three variants again, so neither callback from above has cut this fill short.
  EXPECT_EQ(next->GetItems().size(), 4u);

  // The pane lets its project go during the fill: nothing is put back into it.
  main_.During([&] { pane_.SetProject(nullptr); });
  // This comes last because the fixture's project and object pointers are no longer usable
  // afterwards. For the same reason there is no page text left to compare.
  next->StopFilling();
  EXPECT_TRUE(next->ShowVariants(Project(), 0, {clipart_, nullptr}, Items(cliparts)));
}

TEST_F(WizardViewTest, TheTargetsOutlineBlinksRedAndWhiteUntilStopped) {
  CSelectWizardView* view = MakeView();
  ASSERT_TRUE(view->ShowVariants(Project(), 0, {}, {}));
  kv::uitest::Pump();
  const CPreviewObj& master = *view->GetItems()[0];
  // The clipart's top edge on the master item, 176 / 1480 pixels per tenth of a millimetre.
  const int top = master.GetTop() + int(std::lround(300 * 176.0 / 1480));
  // 200 * 176 / 1480 = 23.8 gives 24 and 700 gives 83, both counted from the master's left side;
  // the top edge at 300 comes out at 36.
  const int left = master.GetLeft() + int(std::lround(200 * 176.0 / 1480));
  const int right = master.GetLeft() + int(std::lround(700 * 176.0 / 1480));
  // Reads one row of pixels along the top edge. Two pixels are left out at either end, so the
  // vertical edges and rounding at the corners do not disturb the comparison.
  const auto edge = [&] {
    const kv::uitest::Picture picture = kv::uitest::Grab(view);
    std::vector<COLORREF> colors;
    for (int x = left + 2; x < right - 2; ++x) colors.push_back(picture.At(x, top));
    return colors;
  };
  const std::vector<COLORREF> plain = edge();

  // Only picture, clipart and user-data targets blink.
  pane_.SetTarget({nullptr, nullptr});
  view->StartAnimation();
  // The timer message is sent by hand, so the number of ticks does not depend on the clock.
  view->SendMessage(WM_TIMER, CSelectWizardView::kOutlineTimer, 0);
  EXPECT_EQ(CSelectWizardView::GetAnimationCount(), 0);
  kv::uitest::Pump();

  pane_.SetTarget({clipart_, nullptr});
  view->StartAnimation();
  std::vector<std::vector<COLORREF>> ticks;
  for (int tick = 1; tick <= 3; ++tick) {
    view->SendMessage(WM_TIMER, CSelectWizardView::kOutlineTimer, 0);
    EXPECT_EQ(CSelectWizardView::GetAnimationCount(), tick);
    ticks.push_back(edge());
  }
  ASSERT_FALSE(ticks[0].empty());
  size_t reds = 0;
  // A pixel that is red on the first tick has to be white on the second and red again on the
  // third, and the other way round. The pattern therefore repeats every two ticks.
  for (size_t i = 0; i < ticks[0].size(); ++i) {
    const COLORREF odd = ticks[0][i], even = ticks[1][i];
    EXPECT_TRUE((odd == RGB(255, 0, 0) && even == RGB(255, 255, 255)) ||
                (odd == RGB(255, 255, 255) && even == RGB(255, 0, 0)))
        << i;
    EXPECT_EQ(ticks[2][i], odd) << i;
    if (odd == RGB(255, 0, 0)) ++reds;
  }
  EXPECT_GT(reds, 0u);
  kv::uitest::SavePng(kv::uitest::Grab(view), kv::uitest::ArtefactFolder() / "selectwizard_view.png");

  // Stopping resets the counter, and after the repaint the row has to look as it did before the
  // first tick.
  view->StopAnimation();
  EXPECT_EQ(CSelectWizardView::GetAnimationCount(), 0);
  kv::uitest::Pump();
  EXPECT_EQ(edge(), plain);
}

TEST_F(WizardViewTest, MenuMakesTheSelectedVariantTheMaster) {
  const auto cliparts = ThreeCliparts();
  CSelectWizardView* view = MakeView();
  ASSERT_TRUE(view->ShowVariants(Project(), 0, {clipart_, nullptr}, Items(cliparts)));
  // The master selected: nothing to apply.
  {
    kv::MessageRecorder messages;
    view->SendMessage(WM_COMMAND, CSelectWizardView::kCmdDefineMaster, 0);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Bitte wählen Sie zuerst eine Vorlage aus"});
  }
  // Item 2 is the green clipart. A real click is used, so selecting with the mouse is covered as
  // well.
  kv::uitest::Click(view, view->GetItems()[2]->GetRect().CenterPoint());
  kv::uitest::Pump();
  ASSERT_EQ(view->GetSelectedPreview(), view->GetItems()[2].get());
  std::vector<std::string> shown;
  // Has to be set up before the message is sent: the menu is modal, and SendMessage does not
  // return until the callback has chosen an entry.
  kv::uitest::WhenModal([&] {
    shown = kv::uitest::ShownMenuItems();
    EXPECT_TRUE(kv::uitest::ChooseMenuItem("Als Master-Vorlage definieren"));
  });
  // WM_CONTEXTMENU carries screen coordinates. The point lies left of the first column, which
  // starts at 43, so the command acts on the selection and not on an item under the mouse.
  const CPoint screen = kv::uitest::ToScreen(view, CPoint(20, 20));
  view->SendMessage(WM_CONTEXTMENU, WPARAM(view->GetSafeHwnd()), MAKELPARAM(screen.x, screen.y));
  kv::uitest::Pump();
  EXPECT_EQ(shown, std::vector<std::string>{"Als Master-Vorlage definieren"});
  // The green clipart is the page's now, and the view shows the new master alone.
  EXPECT_EQ(clipart_->GetItem()->GetItemUrl(), "/gruen.bmp");
  ASSERT_EQ(view->GetItems().size(), 1u);
  EXPECT_TRUE(view->IsMasterItem(view->GetSelectedPreview()));

  // A double-click switches to project editing.
  view->SendMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(30, 30));
  kv::uitest::Pump();
  EXPECT_EQ(main_.Button(1012).got, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP}));
}

TEST_F(WizardViewTest, PrintingAndMailingTakeACopyWithTheSelectedVariant) {
  const auto cliparts = ThreeCliparts();
  CSelectWizardView* view = MakeView();
  // The generator starts on the pane's project and target.
  pane_.SetTarget({clipart_, nullptr});
  EXPECT_FALSE(pane_.IsWizardRunning());
  pane_.StartWizard(Items(cliparts));
  EXPECT_TRUE(pane_.IsWizardRunning());
  ASSERT_EQ(view->GetItems().size(), 4u);
  // Item 3 is the yellow clipart, whose URL has to turn up in the printed copy.
  view->SelectItem(view->GetItems()[3].get());
  pane_.PrintProject();
  ASSERT_EQ(host_.printed.size(), 1u);
  ASSERT_NE(host_.current, nullptr);
  EXPECT_EQ(host_.printed[0].page, host_.current->GetCurrentPage());
  EXPECT_EQ(host_.printed[0].type, type_);
  // Finds the counterpart of an object in another project by its id, which the copy keeps.
  const auto clipartOf = [](CXmlProject& project, int id) {
    return dynamic_cast<CDrawClipart*>(project.GetPage(0)->GetSheet(0)->FindObjectById(id));
  };
  CDrawClipart* printed = clipartOf(*host_.current, clipart_->GetId());
  ASSERT_NE(printed, nullptr);
  EXPECT_NE(printed, clipart_);
  EXPECT_EQ(printed->GetItem()->GetItemUrl(), "/gelb.bmp");
  // The pane's own project still has its old clipart, so the variant went into the copy alone.
  EXPECT_EQ(clipart_->GetItem()->GetItemUrl(), "/alt.bmp");
  EXPECT_EQ(host_.saveQuestions, 1);

  pane_.MailProject();
  EXPECT_EQ(host_.mailedTitles.size(), 1u);
  // Nothing selected: the message, no print.
  view->SelectItem(nullptr);
  // Created just before the failing call, so it records the message of this call and nothing from
  // the successful print.
  kv::MessageRecorder messages;
  pane_.PrintProject();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Es ist kein Dokument ausgewählt!"});
  EXPECT_EQ(host_.printed.size(), 1u);
}

}  // namespace
