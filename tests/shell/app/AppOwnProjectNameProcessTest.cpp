// The running program on a virtual X server, outside authoring: the birthday card opened
// from its template and saved with "Speichern als", "Zu Eigene- Projekte hinzufügen"
// ticked and the name "MeinBrief", goes by that name among the own templates, not by the
// template's title.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "document/XmlProjectFile.h"
#include "tests/shell/support/AppProcessSupport.h"
#include "tests/shell/support/CardEditingWalk.h"
#include "tests/support/TestSupport.h"

namespace own_project_name_walk {

namespace fs = std::filesystem;
using namespace kv::apptest;
using AppOwnProjectNameProcess = CardEditingWalk;

// The user's file of own templates below `folder` (its root is "categories") once it lists
// a file named `name`; empty until then.
fs::path OwnTemplatesListing(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string text = kv::test::ReadFile(it->path());
    if (text.find("<categories") != std::string::npos && text.find(name) != std::string::npos) return it->path();
  }
  return {};
}

TEST_F(AppOwnProjectNameProcess, AnOwnProjectGoesByTheNameTypedNotByTheTemplatesTitle) {
  const std::string templateTitle = kv::ReadProjectTitle(CardTemplate().string());
  ASSERT_FALSE(templateTitle.empty()) << "the data are staged by the build target kv_data";
  // The template opened as a new project, as template selection opens it.
  ASSERT_TRUE(StartEditing({CardTemplate().string()}, "^Unbenannt - Kolvane Lunavel 2008$"))
      << kv::test::ReadFile(log_);
  const auto saveAs = ControlOnScreen(0, "BUTTON 3003", "Speichern als");
  ASSERT_TRUE(saveAs) << "no \"Speichern als\"\n" << kv::test::ReadFile(log_);
  size_t mark = TextMark(log_);
  ClickAt(display_, saveAs->center().x(), saveAs->center().y());
  const std::string dialog =
      WaitForWindowReport(log_, mark, "activated", "^Speichern unter$", kWaitMs, [this] { return Alive(); });
  ASSERT_FALSE(dialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  GrabScreen(display_, Artefact("own-project", "1-save-dialog"));
  // The name field has the focus: the name typed first, then the box ticked.
  const fs::path typed = dir_ / "MeinBrief";
  OutputOf("DISPLAY=" + display_ + " xdotool windowfocus --sync " + dialog + " key --clearmodifiers ctrl+a 2>&1");
  OutputOf("DISPLAY=" + display_ + " xdotool type --delay 5 '" + typed.string() + "' 2>&1");
  const auto own = ControlOnScreen(mark, "Q[A-Za-z]+", "Zu Eigene- Projekte hinzufügen", dialog);
  const auto save = ControlOnScreen(mark, "QPushButton", "Speichern", dialog);
  ASSERT_TRUE(own && save) << kv::test::ReadFile(log_);
  ASSERT_TRUE(ClickHandled(own->center()));
  GrabScreen(display_, Artefact("own-project", "2-ticked"));
  mark = TextMark(log_);
  ClickAt(display_, save->center().x(), save->center().y());
  ASSERT_FALSE(
      WaitForWindowReport(log_, mark, "hidden", "^Speichern unter$", kWaitMs, [this] { return Alive(); }).empty())
      << "the save dialog stays\n"
      << kv::test::ReadFile(log_);
  // The own templates of the category are written after the project: they list its file.
  fs::path listing;
  EXPECT_TRUE(WaitForScreen(display_, Artefact("own-project", "3-saved"), [&] {
    return !(listing = OwnTemplatesListing(dir_ / "home", "MeinBrief.")).empty();
  })) << "the project is not listed among the own templates";
  const fs::path saved = typed.string() + ".kdp";
  ASSERT_TRUE(fs::exists(saved));
  // The own templates show a project by the title it carries.
  EXPECT_EQ(kv::ReadProjectTitle(saved.string()), "MeinBrief") << "listed as \"" << templateTitle << "\"";

  const auto code = Quit();
  ASSERT_TRUE(code.has_value()) << "the program did not end";
  EXPECT_EQ(*code, 0) << kv::test::ReadFile(dir_ / "kolvane.txt");
}

}  // namespace own_project_name_walk
