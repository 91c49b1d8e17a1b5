// The template manager's commands on template files, over the shipped catalogue with the
// user's data in a temporary folder: which templates a walk over each kind of node takes
// and how it counts progress, removing and regenerating the stored previews (also killed
// at random moments), and adding a unit to a category with a page in each of its templates.
#include "authoring/TplManagerCommands.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "albums/KVObjMgr.h"
#include "albums/PrjTypeManagerPage.h"
#include "authoring/TplManagerDocument.h"
#include "authoring/TplManagerViews.h"
#include "authoring/TplManagerWnd.h"
#include "document/KVCategory.h"
#include "document/KVCategoryList.h"
#include "document/PrjType.h"
#include "document/ProductServices.h"
#include "document/XmlProject.h"
#include "foundation/ExtMgr.h"
#include "foundation/ZipArchive.h"
#include "platform/MessageBox.h"
#include "platform/Settings.h"
#include "platform/ui/Edit.h"
#include "platform/ui/UiTest.h"
#include "templates/catalogue/TplAlbum.h"
#include "templates/catalogue/XmlTplFamily.h"
#include "tests/authoring/TplManagerFixture.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/document/ProductTestSupport.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLetterPaper = "Briefbogen A4";
constexpr const char* kWallCalendarA4 = "Wandkalender A4 hoch";

class TplManagerCommandsTest : public kv::test::TplManagerFixture {
 protected:
  // The frame with the list as the view the bars' commands go to.
  void MakeListFrame() {
    MakeFrame();
    frame_->SetActiveView(list_);
  }
  // The entries of a template's archive, as an archive lister shows them.
  static std::vector<std::string> Entries(const std::string& file) { return kv::ZipReader(file).EntryNames(); }
};

size_t CountTemplates(const std::vector<std::vector<kv::CatalogueTemplate>>& steps) {
  size_t count = 0;
  for (const auto& step : steps) count += step.size();
  return count;
}

TEST_F(TplManagerCommandsTest, AWalkTakesTheTemplatesBelowTheNodeInStepsOfItsChildren) {
  CKVCategory* calendar = Category(kWallCalendarA4);
  ASSERT_NE(calendar, nullptr);
  CPrjType* type = calendar->GetPrjType();
  CTplAlbum* album = FirstAlbum(calendar);
  CXmlTplFamily* family = album->GetFamilies().front().get();
  ASSERT_TRUE(family->Read(false));
  const size_t inCategory = size_t(calendar->GetTemplateCount());

  // A family whose file is gone is passed over; its album still counts it as a step.
  auto* missing = new CXmlTplFamily("\\fehlt\\nirgends", album, false);
  album->AttachFamily(missing);

  struct Case {
    CObject* node;
    size_t steps;
    size_t templates;
  };
  const size_t categories = size_t(type->GetBlankoCategories().GetCount() + type->GetDesignPaperCategories().GetCount());
  const Case cases[] = {
      {nullptr, 0, 0},
      {type, categories, CountTemplates(kv::TemplatesUnder(&type->GetBlankoCategories())) +
                             CountTemplates(kv::TemplatesUnder(&type->GetDesignPaperCategories()))},
      {&type->GetBlankoCategories(), size_t(type->GetBlankoCategories().GetCount()), 0},
      {calendar, calendar->GetAlbumList().size(), inCategory},
      {album, size_t(album->GetFamilyCount()), 0},
      {family, family->GetTemplateList().size(), family->GetTemplateList().size()},
      {missing, 0, 0},
  };
  for (const Case& c : cases) {
    const auto steps = kv::TemplatesUnder(c.node);
    EXPECT_EQ(steps.size(), c.steps) << &c - cases;
    if (c.templates) EXPECT_EQ(CountTemplates(steps), c.templates) << &c - cases;
    for (const auto& step : steps)
      for (const kv::CatalogueTemplate& entry : step) {
        EXPECT_NE(entry.category, nullptr);
        EXPECT_FALSE(FileOf(entry.category, entry.listed).empty()) << entry.listed;
      }
  }
  // The family node walks one template a step, in its order.
  const auto steps = kv::TemplatesUnder(family);
  ASSERT_FALSE(steps.empty());
  EXPECT_EQ(steps[0].size(), 1u);
  EXPECT_EQ(steps[0][0].listed, family->GetTemplateList()[0]);
  EXPECT_EQ(steps[0][0].category, calendar);
}

// Removing the first page's previews and regenerating them on a shown family, through the
// toolbar's commands: the user's copies change, the thumbnails follow, the shipped files
// stay as they are.
TEST_F(TplManagerCommandsTest, RemovingThenRegeneratingPreviewsOnAFamilyBringsTheFirstPagePreviewsBack) {
  CKVCategory* letters = Category(kLetterPaper);
  ASSERT_NE(letters, nullptr);
  CXmlTplFamily* family = FirstAlbum(letters)->GetFamilies().front().get();
  ASSERT_TRUE(family->Read(false));
  const std::vector<std::string> listed = family->GetTemplateList();
  ASSERT_GE(listed.size(), 2u);
  std::map<std::string, std::string> shipped;
  for (const std::string& path : listed) shipped[FileOf(letters, path)] = kv::test::ReadFile(FileOf(letters, path));

  MakeListFrame();
  Show(family);
  ASSERT_EQ(List().GetItemCount(), int(listed.size()));
  // Nothing to remove yet: no file is written.
  ASSERT_TRUE(frame_->RunCommand(ID_TM_REMOVE_PREVIEWS));
  for (const std::string& path : listed) EXPECT_FALSE(fs::exists(kv::WritableCopyOf(FileOf(letters, path)))) << path;

  const std::string first = CXmlProject(letters).GetPreviewEntryName(0);
  const struct Step {
    UINT command;
    bool preview;
  } steps[] = {{ID_TM_REGENERATE, true}, {ID_TM_REMOVE_PREVIEWS, false}, {ID_TM_REGENERATE, true}};
  kv::MessageRecorder messages;
  for (const Step& step : steps) {
    frame_->UpdateBars();
    ASSERT_TRUE(frame_->GetToolBar().IsButtonEnabled(step.command));
    ASSERT_TRUE(frame_->RunCommand(step.command));
    EXPECT_FALSE(frame_->GetStatusBar().IsProgressVisible());
    for (size_t i = 0; i < listed.size(); ++i) {
      const std::string file = FileOf(letters, listed[i]);
      EXPECT_EQ(file, kv::WritableCopyOf(file).string()) << "read from the user's copy";
      const std::vector<std::string> entries = Entries(file);
      EXPECT_EQ(std::count(entries.begin(), entries.end(), first), step.preview ? 1 : 0) << listed[i];
      EXPECT_EQ(std::count(entries.begin(), entries.end(), "index.xml"), 1);
      EXPECT_EQ(RowImage(int(i)) >= 0, step.preview) << listed[i];
      std::unique_ptr<CXmlProject> saved = letters->CreateEmptyProject();
      EXPECT_TRUE(saved->Load(file, false, true)) << file;
      EXPECT_EQ(saved->GetPageCount(), letters->GetUnitCount());
    }
  }
  EXPECT_TRUE(messages.Texts().empty());
  for (const auto& [file, bytes] : shipped) EXPECT_EQ(kv::test::ReadFile(file), bytes) << file;

  // Only nodes that hold templates are walked; the root shows the commands disabled.
  Show(nullptr);
  frame_->UpdateBars();
  EXPECT_FALSE(frame_->GetToolBar().IsButtonEnabled(ID_TM_REGENERATE));
  EXPECT_FALSE(frame_->GetToolBar().IsButtonEnabled(ID_TM_REMOVE_PREVIEWS));
}

// Regenerating the previews of a family of thirty templates, killed at random moments:
// every template opens afterwards, either as it was or saved anew with its previews.
TEST_F(TplManagerCommandsTest, RegeneratingKilledAtAnyMomentLeavesEveryTemplateOpenable) {
  using Clock = std::chrono::steady_clock;
  CKVCategory* letters = Category(kLetterPaper);
  ASSERT_NE(letters, nullptr);
  CTplAlbum* album = FirstAlbum(letters);
  CXmlTplFamily* model = album->GetFamilies().front().get();
  ASSERT_TRUE(model->Read(false));
  CPrjType* type = letters->GetPrjType();
  const std::string original = kv::test::ReadFile(FileOf(letters, model->GetTemplateList().front()));

  // A family of thirty copies of one template in the user's data.
  CXmlTplFamily family(model->GetFolder() + "\\viele", album, false);
  family.SetFolder(model->GetFolder());
  family.SetName("Viele");
  std::vector<fs::path> files;
  for (int i = 0; i < 30; ++i) {
    const std::string listed = family.GetPath() + "\\tpl" + std::to_string(i);
    files.push_back(kv::DataFileForWriting(kv::GetPrjTypeFolder(type) + listed + "." + type->GetTemplateExtension()));
    family.AddTemplate(listed, false);
  }
  ASSERT_TRUE(family.Write());
  ASSERT_TRUE(family.Read(false));
  const auto steps = kv::TemplatesUnder(&family);
  ASSERT_EQ(steps.size(), 30u);
  const std::string preview = CXmlProject(letters).GetPreviewEntryName(0);

  // The first run is let finish: it shows the child's walk works and sets the range of
  // the kills of the runs after it, which fall into the first half of a walk.
  constexpr int kRuns = 4;
  long long walkTime = 0;
  std::mt19937 random(20261215);
  int asBefore = 0, resaved = 0;
  for (int run = 0; run < kRuns; ++run) {
    for (const fs::path& file : files) kv::test::WriteFile(file, original);
    const pid_t child = kv::test::ForkWhenReady([&] {
      bool all = true;
      std::string written;
      for (const auto& step : steps)
        for (const kv::CatalogueTemplate& entry : step)
          all = kv::ApplyTemplatePreviewAction(entry, kv::TemplatePreviewAction::Regenerate, written) && all;
      return all;
    });
    ASSERT_GT(child, 0);
    const auto begin = Clock::now();
    if (run > 0) {
      const auto until = begin + std::chrono::microseconds(std::uniform_int_distribution<long long>(0, walkTime / 2)(random));
      while (Clock::now() < until) {
      }
      ::kill(child, SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    if (run == 0) {
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      walkTime = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin).count();
    }
    for (const fs::path& file : files) {
      std::unique_ptr<CXmlProject> loaded = letters->CreateEmptyProject();
      ASSERT_TRUE(loaded->Load(file.string(), false, true)) << "run " << run << " " << file;
      EXPECT_EQ(loaded->GetPageCount(), letters->GetUnitCount());
      const bool before = kv::test::ReadFile(file) == original;
      const bool withPreview = kv::ZipReader(file).HasEntry(preview);
      EXPECT_TRUE(before || withPreview) << "run " << run << " " << file;
      if (run == 0) EXPECT_TRUE(withPreview) << file;
      asBefore += before;
      resaved += withPreview;
    }
  }
  RecordProperty("asBefore", asBefore);
  RecordProperty("resaved", resaved);
}

// A unit added to a category of a collection list: the category file holds it, every
// template of the category has a new empty last page for it, the shipped files stay.
TEST_F(TplManagerCommandsTest, AddingAUnitGivesEveryTemplateOfTheCategoryAPageForIt) {
  CKVCategory* letters = Category(kLetterPaper);
  ASSERT_NE(letters, nullptr);
  CPrjType* type = letters->GetPrjType();
  CKVCategoryList& collection = type->HasBlankoCategory(letters) ? type->GetBlankoCategories() : type->GetDesignPaperCategories();
  const int units = letters->GetUnitCount();
  const int nextId = letters->GetMaxUnitId() + 1;
  std::vector<kv::CatalogueTemplate> templates;
  for (const auto& step : kv::TemplatesUnder(letters)) templates.insert(templates.end(), step.begin(), step.end());
  ASSERT_FALSE(templates.empty());
  std::map<std::string, std::string> shipped;
  for (const auto& entry : templates) shipped[FileOf(letters, entry.listed)] = kv::test::ReadFile(FileOf(letters, entry.listed));

  MakeListFrame();
  Show(&collection);
  int row = 0;
  while (row < List().GetItemCount() && reinterpret_cast<CObject*>(List().GetItemData(row)) != letters) ++row;
  ASSERT_LT(row, List().GetItemCount());
  frame_->UpdateBars();
  EXPECT_FALSE(frame_->GetToolBar().IsButtonEnabled(ID_TM_ADD_UNIT));  // nothing selected
  List().SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
  frame_->UpdateBars();
  ASSERT_TRUE(frame_->GetToolBar().IsButtonEnabled(ID_TM_ADD_UNIT));

  // The details pane shows the category while its unit is added: it shows the new unit
  // and asks nothing.
  ASSERT_EQ(frame_->GetDetailsView()->GetCurrentKind(), kTmDetailsCategory);
  kv::MessageRecorder messages;
  // Cancel changes nothing; OK with a name adds the unit.
  for (const bool accept : {false, true}) {
    kv::uitest::WhenModal([accept] {
      CWnd* dialog = CWnd::GetActiveWindow();
      ASSERT_NE(dialog, nullptr);
      if (!accept) {
        dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        return;
      }
      dialog->GetDlgItem(CAddCategoryUnitDlg::IDC_UNIT_NAME)->SetFocus();
      kv::uitest::Type("Beilage");
      kv::uitest::Pump();
      dialog->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    ASSERT_TRUE(frame_->RunCommand(ID_TM_ADD_UNIT));
    EXPECT_EQ(letters->GetUnitCount(), units + (accept ? 1 : 0));
  }
  const CKVCategory::CUnit* unit = letters->GetUnit(units);
  ASSERT_NE(unit, nullptr);
  EXPECT_EQ(unit->GetId(), nextId);
  EXPECT_EQ(unit->GetName(), "Beilage");
  EXPECT_FALSE(frame_->GetStatusBar().IsProgressVisible());
  EXPECT_EQ(frame_->GetDetailsView()->GetCurrentKind(), kTmDetailsCategory);
  EXPECT_FALSE(frame_->GetDetailsView()->GetPanel()->IsModified());
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_NE(kv::test::ReadFile(kv::CategoryCollectionFile(letters)).find("Beilage"), std::string::npos);

  for (const auto& entry : templates) {
    const std::string file = FileOf(letters, entry.listed);
    EXPECT_EQ(file, kv::WritableCopyOf(file).string()) << entry.listed;
    std::unique_ptr<CXmlProject> saved = letters->CreateEmptyProject();
    ASSERT_TRUE(saved->Load(file, false, true)) << file;
    ASSERT_EQ(saved->GetPageCount(), units + 1) << entry.listed;
    CXmlPage* page = saved->GetPage(units);
    EXPECT_EQ(page->GetUnitId(), nextId);
    EXPECT_EQ(page->GetSheetCount(), letters->IsVerso() ? 2 : 1);
    EXPECT_TRUE(page->IsEmpty());
  }
  for (const auto& [file, bytes] : shipped) EXPECT_EQ(kv::test::ReadFile(file), bytes) << file;
}

}  // namespace

namespace {

// Two templates dropped onto another family of a category of several units: one new
// template whose pages 1 and 2 are their first pages and whose other pages are blank,
// written into the user's data and listed by the family.
TEST_F(TplManagerCommandsTest, TemplatesDroppedOnAFamilyMakeOneTemplateOfTheirFirstPages) {
  CKVCategory* calendar = Category(kWallCalendarA4);
  ASSERT_NE(calendar, nullptr);
  ASSERT_GE(calendar->GetUnitCount(), 3);
  CTplAlbum* album = FirstAlbum(calendar);
  CXmlTplFamily* source = album->GetFamilies().front().get();
  ASSERT_TRUE(source->Read(false));
  ASSERT_GE(source->GetTemplateList().size(), 2u);
  std::vector<std::unique_ptr<CXmlProject>> loaded;
  for (int i = 0; i < 2; ++i) {
    loaded.push_back(calendar->CreateEmptyProject());
    ASSERT_TRUE(loaded.back()->Load(FileOf(calendar, source->GetTemplateList()[size_t(i)]), false, true));
  }
  CXmlTplFamily target(source->GetFolder() + "\\ziel", album, false);
  target.SetFolder(source->GetFolder() + "\\ziel");
  target.SetName("Ziel");
  ASSERT_TRUE(target.Write());

  const std::string listed = kv::MakeTemplateFromFirstPages({loaded[0].get(), loaded[1].get()}, target);
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(target.GetTemplateList(), std::vector<std::string>{listed});
  CXmlTplFamily reread(target.GetPath(), album, false);
  ASSERT_TRUE(reread.Read(false));
  EXPECT_EQ(reread.GetTemplateList(), std::vector<std::string>{listed});
  const std::string file = FileOf(calendar, listed);
  EXPECT_EQ(file, kv::WritableCopyOf(file).string()) << "written into the user's data";
  std::unique_ptr<CXmlProject> made = calendar->CreateEmptyProject();
  ASSERT_TRUE(made->Load(file, false, true));
  ASSERT_EQ(made->GetPageCount(), calendar->GetUnitCount());
  kv::test::XmlScratch scratch;
  // The sides' objects; their ids are the new project's own.
  auto sides = [&scratch](const CXmlPage* page) {
    std::string text;
    for (int i = 0; i < page->GetSheetCount(); ++i) text += scratch.Text(page->GetSheet(i)->WriteXml(scratch.doc));
    return std::regex_replace(text, std::regex(" id=\"[0-9]+\""), "");
  };
  EXPECT_TRUE(made->GetPage(0)->IsEmpty());
  EXPECT_EQ(sides(made->GetPage(1)), sides(loaded[0]->GetPage(0)));
  EXPECT_EQ(sides(made->GetPage(2)), sides(loaded[1]->GetPage(0)));
  for (int i = 0; i < made->GetPageCount(); ++i)
    EXPECT_EQ(made->GetPage(i)->GetUnitId(), calendar->GetUnit(i)->GetId()) << i;
  for (int i = 3; i < made->GetPageCount(); ++i) EXPECT_TRUE(made->GetPage(i)->IsEmpty()) << i;
}

// Families dropped onto an album: moved to an album of the same category (the category
// file says so), never to an album of a category of another id.
TEST_F(TplManagerCommandsTest, FamiliesMoveOnlyToAnAlbumOfACategoryOfTheSameId) {
  CKVCategory* cards = Category("Grußkarte A5 gefaltet");
  CKVCategory* letters = Category(kLetterPaper);
  ASSERT_TRUE(cards && letters);
  ASSERT_NE(cards->GetId(), letters->GetId());
  ASSERT_GE(cards->GetAlbumList().size(), 2u);
  CTplAlbum* from = FirstAlbum(cards);
  auto* to = dynamic_cast<CTplAlbum*>(cards->GetAlbumList()[1].get());
  CXmlTplFamily* family = from->GetFamilies().front().get();
  const int fromCount = from->GetFamilyCount();
  const int toCount = to->GetFamilyCount();
  bool saved = false;
  EXPECT_FALSE(kv::MoveFamiliesToAlbum(*from, {family}, *FirstAlbum(letters), saved));
  EXPECT_FALSE(kv::MoveFamiliesToAlbum(*from, {family}, *from, saved));
  EXPECT_EQ(from->GetFamilyCount(), fromCount);

  ASSERT_TRUE(kv::MoveFamiliesToAlbum(*from, {family}, *to, saved));
  EXPECT_TRUE(saved);
  EXPECT_EQ(from->GetFamilyCount(), fromCount - 1);
  ASSERT_EQ(to->GetFamilyCount(), toCount + 1);
  EXPECT_EQ(to->GetFamilies().back().get(), family);
  EXPECT_EQ(family->GetAlbum(), to);
  // In the written file the family's entry follows the target album's name.
  const std::string written = kv::test::ReadFile(kv::CategoryCollectionFile(cards));
  const size_t album = written.find("name=\"" + to->GetName() + "\"");
  ASSERT_NE(album, std::string::npos);
  EXPECT_NE(written.find(family->GetPath(), album), std::string::npos);
}

}  // namespace

namespace {

// A family moved out of an album whose node was never expanded: the node keeps its button
// and, expanded, shows the families left.
TEST_F(TplManagerCommandsTest, AnAlbumNodeNotYetExpandedKeepsTheFamiliesLeftWhenOneMovesOut) {
  CKVCategory* cards = Category("Grußkarte A5 gefaltet");
  ASSERT_NE(cards, nullptr);
  CTplAlbum* from = FirstAlbum(cards);
  auto* to = dynamic_cast<CTplAlbum*>(cards->GetAlbumList()[1].get());
  CPrjType* type = cards->GetPrjType();
  MakeListFrame();
  CTplManagerTreeView* tree = frame_->GetTreeView();
  CTreeCtrl& nodes = tree->GetTreeCtrl();
  HTREEITEM node = nodes.GetRootItem();
  for (CObject* step : std::vector<CObject*>{type, &type->GetBlankoCategories(), cards, from}) {
    tree->ExpandNode(node);
    node = tree->FindChild(node, step);
    ASSERT_NE(node, nullptr);
  }
  nodes.SelectItem(node);
  ASSERT_EQ(nodes.GetChildItem(node), nullptr);  // not expanded yet
  CXmlTplFamily* family = from->GetFamilies().front().get();
  bool saved = false;
  ASSERT_TRUE(kv::MoveFamiliesToAlbum(*from, {family}, *to, saved));
  frame_->SendMessage(WM_TM_REMOVE_CHILD, 0, LPARAM(static_cast<CObject*>(family)));
  EXPECT_TRUE(nodes.ItemHasChildren(node));
  int children = 0;
  for (HTREEITEM child = nodes.GetChildItem(node); child; child = nodes.GetNextSiblingItem(child)) {
    EXPECT_NE(nodes.GetItemData(child), uintptr_t(static_cast<CObject*>(family)));
    ++children;
  }
  EXPECT_EQ(children, from->GetFamilyCount());
}

}  // namespace
