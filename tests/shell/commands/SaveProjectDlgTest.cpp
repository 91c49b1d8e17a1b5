// The project save dialog: its options by file type and authoring mode, the toggles
// of its check boxes, and export buttons only where the main window can export.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/Settings.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/UiTest.h"
#include "shell/commands/SaveProjectDlg.h"
#include "tests/shell/support/InterfaceTestSkin.h"

namespace {

const char* const kSaveFilter =
    "Karten projekte (*.kvp)|*.kvp|JPEG (*.jpg)|*.jpg|BMP (*.bmp)|*.bmp|PDF (*.pdf)|*.pdf|"
    "Alle (*.*)|*.*||";
const char* const kEmbedded = "Eingebettete Objekte speichern";
const char* const kTitles = "zur Titel- Datenbank hinzufügen";
const char* const kOwn = "Zu Eigene- Projekte hinzufügen";

TEST(SaveProjectDlg, OptionsFollowTheFileTypeAndTheirClicks) {
  kv::EnsureUiApplication();
  struct Step {
    int type;                   // the file type the user chooses, 0 for none
    int embedded, titles, own;  // states afterwards (-1 hidden)
  };
  // 106 is clicked once on opening. Beyond the fourth type nothing changes; authoring
  // mode only ever hides 104.
  const Step plain[] = {{0, -1, -1, 1}, {2, -1, -1, -1}, {5, -1, -1, -1}, {1, -1, -1, 1}, {4, -1, -1, -1}};
  const Step authoring[] = {{0, -1, -1, 1}, {2, -1, -1, 1}};
  for (bool authoringMode : {false, true}) {
    SCOPED_TRACE(authoringMode);
    kv::SettingsStore::Instance().WriteProfileString("Settings", "ST", authoringMode ? "1" : "");
    CSaveProjectDlg dialog(FALSE, "kvp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kSaveFilter);
    bool exportShown = true;
    kv::uitest::WhenModal([&] {
      EXPECT_EQ(kv::uitest::ShownDialogButtonState(kOwn), 0);
      // No export command has a handler in this program yet.
      exportShown = kv::uitest::ShownDialogButtonState("Grafik Datei") >= 0 ||
                    kv::uitest::ShownDialogButtonState("HTML Datei") >= 0 ||
                    kv::uitest::ShownDialogButtonState("PDF Datei") >= 0;
      EXPECT_TRUE(kv::uitest::ClickShownDialogButton(kOwn));
      for (const Step& step : authoringMode ? std::vector<Step>(std::begin(authoring), std::end(authoring))
                                            : std::vector<Step>(std::begin(plain), std::end(plain))) {
        SCOPED_TRACE(step.type);
        if (step.type) EXPECT_TRUE(kv::uitest::ChooseFileDialogType(step.type));
        EXPECT_EQ(kv::uitest::ShownDialogButtonState(kEmbedded), step.embedded);
        EXPECT_EQ(kv::uitest::ShownDialogButtonState(kTitles), step.titles);
        EXPECT_EQ(kv::uitest::ShownDialogButtonState(kOwn), step.own);
      }
      kv::uitest::AnswerFileDialog(false);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_FALSE(exportShown);
    EXPECT_EQ(dialog.m_bAddToOwnProjects, 1);
    EXPECT_EQ(dialog.m_bSaveEmbeddedObjects, 1);
    EXPECT_EQ(dialog.m_bAddToTitleDatabase, 0);
  }
  kv::test::ClearProfileSettings();
}

}  // namespace
