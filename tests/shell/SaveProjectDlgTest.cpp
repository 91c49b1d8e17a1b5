// The project save dialog: its options by file type and authoring mode, the toggles
// of its check boxes, and export buttons only where the main window can export.
#include <gtest/gtest.h>

#include <string>

#include "platform/Settings.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/UiTest.h"
#include "shell/SaveProjectDlg.h"
#include "tests/shell/InterfaceTestSkin.h"

namespace {

const char* const kSaveFilter = "Karten projekte (*.kvp)|*.kvp|JPEG (*.jpg)|*.jpg|BMP (*.bmp)|*.bmp|PDF (*.pdf)|*.pdf|"
                                "Alle (*.*)|*.*||";
const char* const kEmbedded = "Eingebettete Objekte speichern";
const char* const kTitles = "zur Titel- Datenbank hinzufügen";
const char* const kOwn = "Zu Eigene- Projekte hinzufügen";

TEST(SaveProjectDlg, OptionsFollowTheFileTypeAndTheirClicks) {
  kv::EnsureUiApplication();
  struct Row {
    bool authoring;
    int type;       // chosen after opening, 0 for none
    int embedded;   // states after that choice (-1 hidden)
    int own;
  };
  const Row rows[] = {
      {false, 0, -1, 1},  // 106 clicked once: checked
      {false, 2, -1, -1}, {false, 4, -1, -1},
      {false, 5, -1, 1},  // beyond the fourth type nothing changes
      {true, 2, -1, 1},   // authoring mode only hides 104
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.authoring << " " << row.type);
    kv::SettingsStore::Instance().WriteProfileString("Settings", "ST", row.authoring ? "1" : "");
    CSaveProjectDlg dialog(FALSE, "kvp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kSaveFilter);
    int opened[3] = {}, afterType[2] = {};
    bool exportShown = true;
    kv::uitest::WhenModal([&] {
      opened[0] = kv::uitest::ShownDialogButtonState(kEmbedded);
      opened[1] = kv::uitest::ShownDialogButtonState(kTitles);
      opened[2] = kv::uitest::ShownDialogButtonState(kOwn);
      // No export command has a handler in this program yet.
      exportShown = kv::uitest::ShownDialogButtonState("Grafik Datei") >= 0 ||
                    kv::uitest::ShownDialogButtonState("HTML Datei") >= 0 ||
                    kv::uitest::ShownDialogButtonState("PDF Datei") >= 0;
      EXPECT_TRUE(kv::uitest::ClickShownDialogButton(kOwn));
      if (row.type) EXPECT_TRUE(kv::uitest::ChooseFileDialogType(row.type));
      afterType[0] = kv::uitest::ShownDialogButtonState(kEmbedded);
      afterType[1] = kv::uitest::ShownDialogButtonState(kOwn);
      kv::uitest::AnswerFileDialog(false);
    });
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(opened[0], -1);
    EXPECT_EQ(opened[1], -1);
    EXPECT_EQ(opened[2], 0);
    EXPECT_FALSE(exportShown);
    EXPECT_EQ(afterType[0], row.embedded);
    EXPECT_EQ(afterType[1], row.own);
    EXPECT_EQ(dialog.m_bAddToOwnProjects, 1);
    EXPECT_EQ(dialog.m_bSaveEmbeddedObjects, 1);
    EXPECT_EQ(dialog.m_bAddToTitleDatabase, 0);
    if (row.type) EXPECT_EQ(dialog.GetFilterIndex(), row.type);
  }
  kv::test::ClearProfileSettings();
}

}  // namespace
