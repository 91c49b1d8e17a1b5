// The running program on a virtual X server: "Suche..." of project editing finds the
// card templates that speak of condolence, and "Bearbeiten" opens the first one found in
// project editing, in place of the card edited before.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/CardEditingWalk.h"
#include "tests/support/TestSupport.h"

namespace template_search_edit_walk {

namespace fs = std::filesystem;
using namespace kv::apptest;
using AppTemplateSearchEditProcess = CardEditingWalk;

TEST_F(AppTemplateSearchEditProcess, BearbeitenOpensTheTemplateFoundForEditing) {
  const fs::path project = WriteCardProject();
  ASSERT_FALSE(project.empty()) << "the data are staged by the build target kv_data";
  const auto alive = [this] { return Alive(); };
  const QRgb red = qRgb(200, 40, 60);
  ASSERT_TRUE(StartEditing({project.string()})) << kv::test::ReadFile(log_);
  auto shown = [](const QRect& box) { return box.width() > 40 && box.height() > 40; };
  const QRect frame = WaitForScreenColour(Artefact("template-search", "1-card"), red, shown);
  ASSERT_TRUE(shown(frame)) << "the card is not shown\n" << kv::test::ReadFile(log_);

  size_t mark = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem("Einstellungen", "Suche.*")) << kv::test::ReadFile(log_);
  const std::string search = WaitForWindowReport(log_, mark, "activated", "^Suche$", kWaitMs, alive);
  ASSERT_FALSE(search.empty()) << "no search window\n" << kv::test::ReadFile(log_);
  const auto text = ControlOnScreen(mark, "EDIT 1248", ".*", search);
  const auto start = ControlOnScreen(mark, "BUTTON 1234", "Suche starten", search);
  const auto edit = ControlOnScreen(mark, "BUTTON 1471", "Bearbeiten", search);
  const auto close = ControlOnScreen(mark, "BUTTON 1", "Schließen", search);
  ASSERT_TRUE(text && start && edit && close) << kv::test::ReadFile(log_);
  ASSERT_TRUE(ClickHandled(text->center()));
  ASSERT_TRUE(TypeTextHandled(display_, log_, "Beileid", kWaitMs, alive));
  // The search runs inside the button's handler: its click is handled once it ends.
  mark = TextMark(log_);
  ASSERT_TRUE(ClickHandled(start->center()));
  GrabScreen(display_, Artefact("template-search", "2-found"));
  // The first template found is selected; "Bearbeiten" makes it the project edited.
  mark = TextMark(log_);
  ASSERT_TRUE(ClickHandled(edit->center()));
  ASSERT_TRUE(WaitForText(log_, "Set current project tplpath = ", kWaitMs, alive, mark))
      << "\"Bearbeiten\" opens nothing\n" << kv::test::ReadFile(log_);
  std::smatch opened;
  const std::string said = kv::test::ReadFile(log_).substr(mark);
  ASSERT_TRUE(std::regex_search(said, opened, std::regex("Set current project tplpath = ([^\n]+)\n")));
  const fs::path found = opened[1].str();
  // A condolence card's template of the program's folder, opened as a new project.
  EXPECT_EQ(found.parent_path(), dir_ / "bin" / "Drucksachen" / "karten" / "trauer") << found;
  EXPECT_EQ(found.extension(), ".kdt") << found;
  ASSERT_TRUE(ClickHandled(close->center()));
  ASSERT_FALSE(WaitForWindowReport(log_, mark, "hidden", "^Suche$", kWaitMs, alive).empty());
  // The condolence card in the editor: the birthday card's red frame is gone.
  EXPECT_TRUE(WaitForScreen(display_, Artefact("template-search", "3-edited"), [&] {
    return !ScreenColourBox(Artefact("template-search", "3-edited"), red).contains(QPoint(frame.right() - 4, frame.center().y()));
  })) << "the editor still shows the birthday card";

  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0) << kv::test::ReadFile(dir_ / "kolvane.txt");
}

}  // namespace template_search_edit_walk
