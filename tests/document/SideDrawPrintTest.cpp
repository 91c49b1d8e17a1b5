// Printing a side: what is drawn onto the print context, the progress steps, and the plan
// of raster bands and vector copies with the band images cut from the drawn page.
#include <gtest/gtest.h>

#include "DocumentTestSupport.h"
#include "SideDrawTestSupport.h"
#include "document/SideResources.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"

using namespace kv::test;
using Kind = kv::SideObjectKind;

namespace {

// The services keep a pointer to the log, so the log is declared first. The members vector owns
// the objects inside groups, because a group is given bare pointers to them.
struct PrintFixture {
  TestCategory category{1, true};
  CXmlProject project{&category};
  CXmlPage* page = project.GetPage(0);
  CXmlSheet* side = page->GetSheet(0);
  std::vector<std::string> log;
  LoggingServices services{&log};
  std::vector<std::unique_ptr<CLoggedObj>> members;  // of groups

  // Ownership passes to the side. The returned pointer lets a test set flags on the object
  // afterwards and is good as long as the side keeps the object.
  CLoggedObj* Add(const std::string& name, Kind kind, const CRect& rect) {
    auto object = std::make_unique<CLoggedObj>(name, kind, rect, &log);
    CLoggedObj* raw = object.get();
    side->AddObject(std::move(object), false);
    return raw;
  }
};

// Counts the steps reported during a print, so that tests can check which parts of the page count
// as progress.
struct PrintSteps : kv::PrintProgress {
  int steps = 0;
  void Step() override { ++steps; }
};

// Only answers whether a background is design paper: every background here is.
class DesignPaperResources : public kv::SideResources {
 public:
  // Registers itself for the whole program and unregisters in the destructor. A test limits its
  // effect by putting the object in a block of its own.
  DesignPaperResources() { kv::SetSideResources(this); }
  ~DesignPaperResources() override { kv::SetSideResources(nullptr); }
  std::unique_ptr<CDrawObj> ReadBackground(const XmlElement&, bool) override { return nullptr; }
  void WriteBackgroundRef(CDrawObj&, const XmlElement&) override {}
  bool IsDesignPaperBackground(const CDrawObj&) const override { return true; }
  std::unique_ptr<CObject> ReadFrame(const XmlElement&) override { return nullptr; }
  XmlElement WriteFrame(CObject&, const XmlDocument&) override { return XmlElement(); }
  std::unique_ptr<CObject> CloneFrame(const CObject&) override { return nullptr; }
  bool PrepareFrame(CObject&) override { return true; }
};

std::vector<CRect> Bands(const CPrnSheetMemDC& plan) { return plan.GetBands(); }

// Copies of logged objects carry a prime after the name, so "sudoku'" in an expected list shows
// that the plan holds a copy and not the side's own object. Anything that is not a logged object
// is listed as "rect".
std::vector<std::string> CopyNames(const CPrnSheetMemDC& plan) {
  std::vector<std::string> names;
  for (const auto& copy : plan.GetObjects()) {
    const auto* logged = dynamic_cast<const CLoggedObj*>(copy.get());
    names.push_back(logged ? logged->Name() : "rect");
  }
  return names;
}

}  // namespace

TEST(SideDrawPrint, ObjectsDrawInOrderWithoutGuidesAndWithPlaceholdersOnlyWhenAsked) {
  PrintFixture f;
  f.Add("a", Kind::Other, CRect(0, 0, 100, 100));
  f.Add("guide", Kind::Other, CRect(0, 0, 100, 100))->SetGuide(true);
  f.Add("holder", Kind::Other, CRect(0, 0, 100, 100))->SetPlaceholder(true);
  // A null entry in the middle of the list must not stop the print: "b" behind it is still drawn.
  f.side->GetObjectList().push_back(nullptr);
  f.Add("b", Kind::Other, CRect(0, 0, 100, 100));
  Canvas canvas(210, 148);
  PrintSteps progress;

  // The null second context means that there is no source to cut band images from; the plan is
  // made all the same.
  auto plan = f.page->RenderSheetForPrint(canvas.Dc(), nullptr, 0, false, false, false, false, false, &progress);
  ASSERT_NE(plan, nullptr);
  EXPECT_EQ(f.log, (std::vector<std::string>{"a:inclip", "b:inclip"}));
  EXPECT_EQ(progress.steps, 3);  // white page: no step; two objects and the null entry
  // The plan measures in paper units, whatever the size of the canvas printed on.
  EXPECT_EQ(plan->GetSize(), CSize(2100, 1480));

  f.log.clear();
  progress.steps = 0;
  f.side->SetBackgroundColor(kRed);
  // The third flag after the index lets placeholders print. The guide stays out in both runs.
  plan = f.page->RenderSheetForPrint(canvas.Dc(), nullptr, 0, false, false, true, false, false, &progress);
  EXPECT_EQ(f.log, (std::vector<std::string>{"a:inclip", "holder:inclip", "b:inclip"}));
  EXPECT_EQ(progress.steps, 5);  // coloured page, three objects, the null entry

  // A failing object ends the print.
  f.side->GetObjectAt(0)->SetPlaceholder(false);
  // This is "a", the first object drawn. Its failure makes the call return null instead of a
  // partial plan, and a null progress is accepted.
  static_cast<CLoggedObj*>(f.side->GetObjectAt(0))->drawSucceeds = false;
  EXPECT_EQ(f.page->RenderSheetForPrint(canvas.Dc(), nullptr, 0, false, false, true, false, false, nullptr), nullptr);

  // The category has two sides, so the valid indices are 0 and 1 and these are the nearest values
  // outside.
  for (int index : {-1, 2})
    EXPECT_EQ(f.page->RenderSheetForPrint(canvas.Dc(), nullptr, index, false, false, true, false, false, nullptr),
              nullptr)
        << index;
}

TEST(SideDrawPrint, BackgroundsPrintAndDesignPaperOnlyItsColour) {
  PrintFixture f;
  f.side->SetBackgroundColor(kRed);
  // The rectangle is empty because a background is drawn over the page and not at a place of its
  // own. It logs "background" instead of its name.
  f.side->SetBackground(std::make_unique<CLoggedObj>("bg", Kind::Other, CRect(), &f.log));
  CDC* dc = nullptr;
  Canvas canvas(210, 148);
  dc = canvas.Dc();
  dc->SetMapMode(MM_ANISOTROPIC);
  // Ten paper units make one pixel, so canvas point (100, 100) shows paper (1000, 1000).
  dc->SetWindowExt(2100, 1480);
  dc->SetViewportExt(210, 148);
  PrintSteps progress;

  f.page->RenderSheetForPrint(dc, nullptr, 0, false, false, false, false, false, &progress);
  EXPECT_EQ(f.log, (std::vector<std::string>{"background"}));
  EXPECT_EQ(canvas.At(100, 100), kYellow);
  // Colour and background together cost a single step, although the side is red.
  EXPECT_EQ(progress.steps, 1);

  {
    DesignPaperResources resources;
    f.log.clear();
    progress.steps = 0;
    // The background object is still set, but as design paper it is passed over and the side's
    // colour is printed in its place.
    f.page->RenderSheetForPrint(dc, nullptr, 0, false, false, false, false, false, &progress);
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(canvas.At(100, 100), kRed);
    EXPECT_EQ(progress.steps, 1);  // the colour is not white
  }

  // A loaded frame prints over the background, with its own step.
  f.services.framePicture = SolidFramePicture(kGreen);
  // An empty CObject is enough as a frame, since the picture that gets drawn comes from the
  // services. The design paper block has ended, so the background counts again: one step for it
  // and one for the frame.
  f.side->SetFrame(std::make_unique<CObject>());
  progress.steps = 0;
  f.page->RenderSheetForPrint(dc, nullptr, 0, false, false, false, false, false, &progress);
  EXPECT_EQ(canvas.At(100, 100), kGreen);
  EXPECT_EQ(progress.steps, 2);
}

// Bands are pixel areas and copies are objects printed as vectors. Overlapping areas merge into
// their union, and an area without height is widened: a line from (500, 300) to (100, 300) becomes
// 100, 300, 500, 301.
TEST(SideDrawPrint, BandPlans) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything and have to
    // work through the fixture they are given.
    void (*build)(PrintFixture&);
    std::vector<CRect> bands;
    std::vector<std::string> copies;
  };
  const CRect page(0, 0, 2100, 1480);
  const std::vector<Case> cases = {
      {"two overlapping rectangles share one band",
       [](PrintFixture& f) {
         f.side->AddObject(Shape(CDrawRect::Rectangle, CRect(100, 100, 500, 500), kBlue), false);
         // The corners are given in reverse. Normalised, the ellipse is 400, 400, 800, 700; it
         // overlaps the rectangle between 400 and 500, and the union is 100, 100, 800, 700.
         f.side->AddObject(Shape(CDrawRect::Ellipse, CRect(800, 700, 400, 400), kBlue), false);
       },
       {CRect(100, 100, 800, 700)},
       {}},
      {"objects apart get a band each",
       [](PrintFixture& f) {
         f.Add("text", Kind::Text, CRect(100, 100, 200, 200));
         f.Add("user", Kind::UserData, CRect(1000, 100, 1200, 200));
       },
       {CRect(100, 100, 200, 200), CRect(1000, 100, 1200, 200)},
       {}},
      {"a coloured side is one page band",
       [](PrintFixture& f) {
         // One colour other than white takes in the whole page, so the text gets no band of its
         // own.
         f.side->SetBackgroundColor(kRed);
         f.Add("text", Kind::Text, CRect(100, 100, 200, 200));
       },
       {page},
       {}},
      {"a frame makes one page band", [](PrintFixture& f) { f.side->SetFrame(std::make_unique<CObject>()); },
       {page}, {}},
      {"a lone sudoku without frame goes as vectors",
       [](PrintFixture& f) { f.Add("sudoku", Kind::Sudoku, CRect(100, 100, 900, 900)); },
       {},
       {"sudoku'"}},
      {"a lone month calendar goes as vectors, cell by cell",
       [](PrintFixture& f) { f.Add("month", Kind::Month, CRect(100, 100, 900, 900)); },
       {},
       {"month'"}},
      {"a month calendar under a picture joins its band",
       [](PrintFixture& f) {
         // Alone the calendar would go as vectors. The picture covers its corner from 800 to 900,
         // so both must come from the same pixels and share one band.
         f.Add("month", Kind::Month, CRect(100, 100, 900, 900));
         f.Add("photo", Kind::Picture, CRect(800, 800, 1000, 1000));
       },
       {CRect(100, 100, 1000, 1000)},
       {}},
      {"a framed sudoku is a band",
       [](PrintFixture& f) { f.Add("sudoku", Kind::Sudoku, CRect(100, 100, 900, 900))->framed = true; },
       {CRect(100, 100, 900, 900)},
       {}},
      {"a sudoku under a text joins the text's band",
       [](PrintFixture& f) {
         f.Add("sudoku", Kind::Sudoku, CRect(100, 100, 900, 900));
         f.Add("text", Kind::Text, CRect(800, 800, 1000, 1000));
       },
       {CRect(100, 100, 1000, 1000)},
       {}},
      {"a horizontal line is one unit high",
       [](PrintFixture& f) { f.side->AddObject(Shape(CDrawRect::Line, CRect(500, 300, 100, 300), kBlue), false); },
       {CRect(100, 300, 500, 301)},
       {}},
      {"pictures and cliparts that are not ready are left out",
       [](PrintFixture& f) {
         // Objects that are not ready leave no trace in the plan, neither a band nor a copy.
         f.Add("picture", Kind::Picture, CRect(100, 100, 200, 200))->ready = false;
         f.Add("clipart", Kind::Clipart, CRect(300, 100, 400, 200))->ready = false;
         f.Add("ready", Kind::Picture, CRect(500, 100, 600, 200));
       },
       {CRect(500, 100, 600, 200)},
       {}},
      {"group members are planned in the group's place",
       [](PrintFixture& f) {
         // The group itself spans both members but is no band; the member of no
         // planned kind is neither band nor copy.
         CLoggedObj* group = f.Add("group", Kind::Group, CRect(0, 0, 2000, 1000));
         for (int i = 0; i < 2; ++i) {
           // The first member is of kind Other at 100 to 300 and the second of kind Year at 1100
           // to 1300, so just the second one yields a band.
           f.members.push_back(std::make_unique<CLoggedObj>("m" + std::to_string(i), i ? Kind::Year : Kind::Other,
                                                            CRect(100 + 1000 * i, 100, 300 + 1000 * i, 300), &f.log));
           group->members.push_back(f.members.back().get());
         }
       },
       {CRect(1100, 100, 1300, 300)},
       {}},
      {"plain single-line texts go as vectors, shadowed ones as bands",
       [](PrintFixture& f) {
         f.Add("plain", Kind::SingleLineText, CRect(100, 100, 200, 200));
         f.Add("shadowed", Kind::SingleLineText, CRect(1000, 100, 1100, 200))->SetShadowShow(true);
         // It starts at 3000 on a page 2100 wide, so no copy is made although its kind would go as
         // vectors.
         f.Add("off page", Kind::SingleLineText, CRect(3000, 100, 3100, 200));
         f.Add("unknown", Kind::Other, CRect(500, 100, 600, 200));
       },
       {},  // the shadowed text's band is its extent with the shadow (checked below)
       {"plain'"}},
      {"a band off the page is dropped",
       [](PrintFixture& f) { f.Add("text", Kind::Text, CRect(2200, 100, 2300, 200)); }, {}, {}},
  };
  for (const Case& c : cases) {
    PrintFixture f;
    c.build(f);
    // Building the case changes the side. The flag is cleared here so that the check below shows
    // whether planning itself modified it.
    f.side->SetModified(false);
    auto plan = f.side->CreatePrintMemDC(nullptr, false, false, false, false);
    ASSERT_NE(plan, nullptr) << c.what;
    // This case is recognised by the word "shadowed" in its description, so keep that word there
    // and out of the other descriptions.
    if (std::string(c.what).find("shadowed") != std::string::npos) {
      ASSERT_EQ(plan->GetBands().size(), 1u) << c.what;
      // The extent with the shadow depends on the shadow's settings, so it is asked of the object
      // instead of being written into the table.
      CRect shadowed = f.side->GetObjectAt(1)->GetExtentWithShadow();
      shadowed.NormalizeRect();
      EXPECT_EQ(plan->GetBands()[0], shadowed) << c.what;
    } else {
      EXPECT_EQ(Bands(*plan), c.bands) << c.what;
    }
    EXPECT_EQ(CopyNames(*plan), c.copies) << c.what;
    EXPECT_FALSE(f.side->IsModified()) << c.what;
    // Planning must not leave redraw marks behind on the side's objects. Null entries are allowed
    // in the list and skipped.
    for (const auto& object : f.side->GetObjectList())
      if (object) EXPECT_FALSE(object->GetRedrawMark()) << c.what;
  }
}

TEST(SideDrawPrint, VectorCopiesGiveTheirGradientFillBackWithThePlan) {
  PrintFixture f;
  CLoggedObj* sudoku = f.Add("sudoku", Kind::Sudoku, CRect(100, 100, 900, 900));
  // This puts one entry into the side's list of fills, used by the sudoku alone.
  f.side->SetObjectFillEffect(sudoku, 1, kRed, kBlue);
  ASSERT_EQ(f.side->GetFillEffectList().size(), 1u);
  {
    auto plan = f.side->CreatePrintMemDC(nullptr, false, false, false, false);
    ASSERT_EQ(plan->GetObjects().size(), 1u);
    EXPECT_EQ(plan->GetObjects()[0]->GetFillEffect().type, 1);
    // The second use belongs to the copy. When the plan dies at the end of the block the count
    // must fall back to 1, or the entry would outlive the sudoku's removal below.
    EXPECT_EQ(f.side->GetFillEffectList()[0]->GetUseCount(), 2);  // the copy draws with the side's fill
  }
  ASSERT_EQ(f.side->GetFillEffectList().size(), 1u);
  EXPECT_EQ(f.side->GetFillEffectList()[0]->GetUseCount(), 1);
  f.side->RemoveObject(sudoku);
  EXPECT_TRUE(f.side->GetFillEffectList().empty());
}

TEST(SideDrawPrint, AnyPrintOptionAsksForTheWholePage) {
  for (int option = 0; option < 4; ++option) {
    PrintFixture f;
    f.Add("text", Kind::Text, CRect(100, 100, 200, 200));
    // One of the four options is set per round. Without any of them the text would get a band of
    // 100 x 100 units.
    auto plan = f.side->CreatePrintMemDC(nullptr, option == 0, option == 1, option == 2, option == 3);
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(Bands(*plan), std::vector<CRect>{CRect(0, 0, 2100, 1480)}) << option;
  }
}

TEST(SideDrawPrint, BandImagesAreCutFromThePrintedPage) {
  PrintFixture f;
  f.side->AddObject(Shape(CDrawRect::Rectangle, CRect(100, 100, 500, 400), kBlue), false);
  f.side->AddObject(Shape(CDrawRect::Rectangle, CRect(1500, 1000, 2500, 1400), kGreen), false);  // past the edge
  Canvas canvas(210, 148);
  CDC* dc = canvas.Dc();
  dc->SetMapMode(MM_ANISOTROPIC);
  dc->SetWindowExt(2100, 1480);
  dc->SetViewportExt(210, 148);

  // The same context serves as target and as source: the page is drawn first and the band images
  // are then read back from it.
  auto plan = f.page->RenderSheetForPrint(dc, dc, 0, false, false, false, false, false, nullptr);
  ASSERT_NE(plan, nullptr);
  ASSERT_EQ(plan->GetBands().size(), 2u);
  EXPECT_EQ(dc->GetMapMode(), MM_ANISOTROPIC);  // the source keeps its mapping
  const auto& images = plan->GetBandImages();
  ASSERT_EQ(images.size(), 2u);
  ASSERT_NE(images[0].image, nullptr);
  // The rectangle is in device pixels, a tenth of the band 100, 100, 500, 400. The image is 40 x
  // 30, so (20, 15) is its middle.
  EXPECT_EQ(images[0].deviceRect, CRect(10, 10, 50, 40));
  EXPECT_EQ(images[0].image->GetBitCount(), 24);
  EXPECT_EQ(images[0].image->GetPixel(CPoint(20, 15)), kBlue);
  ASSERT_NE(images[1].image, nullptr);
  // The band runs to 2500 but the paper ends at 2100, which is pixel 210. That leaves an image of
  // 60 x 40, probed at its centre.
  EXPECT_EQ(images[1].deviceRect, CRect(150, 100, 210, 140));  // cut to the page
  EXPECT_EQ(images[1].image->GetPixel(CPoint(30, 20)), kGreen);

  // Without a readable source the plan stands but has no images.
  plan = f.side->CreatePrintMemDC(nullptr, false, false, false, false);
  // The list keeps one entry per band even when nothing could be read, so whoever uses the images
  // has to check them for null.
  ASSERT_EQ(plan->GetBandImages().size(), 2u);
  EXPECT_EQ(plan->GetBandImages()[0].image, nullptr);
}
