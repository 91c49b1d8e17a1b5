/*
 * Runs the screen check, file icons, folder picker and queued interface calls against a live
 * QApplication, which the fixture makes once and shares between the tests. The picker blocks its
 * caller until it is closed, so each picker test first arms a polling timer through
 * WhenPickerShown and then calls BrowseForFolder; the timer's action plays the user from inside
 * the modal loop.
 */
#include "platform/ui/Shell.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>

#include "foundation/Helpers.h"
#include "foundation/ShellHelpers.h"
#include "platform/MessageBox.h"
#include "platform/ui/UiThread.h"
#include "tests/support/TestSupport.h"

namespace kv {
namespace {

namespace fs = std::filesystem;

class DesktopShell : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Static because QApplication keeps a reference to argc and uses argv for as long as it
    // exists, well past the return of this function.
    static int argc = 1;
    static char name[] = "test_platform";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);  // lives for the whole run
  }

  // Handles the folder picker once it is shown.
  void WhenPickerShown(std::function<void(QFileDialog&)> act) {
    auto* timer = new QTimer(qApp);
    timer->setInterval(1);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (!dialog || !dialog->isVisible()) return;
      // Stopped before act runs, so a further tick cannot handle the same dialog twice. The timer
      // is still emitting its signal here, hence deleteLater and no direct delete.
      timer->stop();
      timer->deleteLater();
      act(*dialog);
    });
    timer->start();
  }
};

TEST_F(DesktopShell, ScreenCheckUsesThePrimaryScreen) {
  ScreenInfo screen;
  ASSERT_TRUE(GetPrimaryScreenInfo(screen));
  EXPECT_GT(screen.width, 0);
  EXPECT_GT(screen.height, 0);
  EXPECT_GE(screen.bitsPerPixel, 16);
  MessageRecorder recorder;
  bool bigEnough = screen.width >= 1024 && screen.height >= 768;
  EXPECT_EQ(CheckScreenRequirements(), bigEnough);
  EXPECT_EQ(recorder.Messages().size(), bigEnough ? 0u : 1u);
}

TEST_F(DesktopShell, FileTypeIconsRenderAtTheirSize) {
  CUseShGetFileInfo info;
  for (bool small : {true, false}) {
    int size = small ? 16 : 32;
    for (const IconImage& icon : {info.GetIcon("brief.txt", small), info.GetFolderIcon(small),
                                  info.GetSystemImageList(small).Icon(info.GetIconIndex("foto.jpg", small))}) {
      ASSERT_FALSE(icon.IsNull());
      EXPECT_EQ(icon.width, size);
      EXPECT_EQ(icon.height, size);
      // Something is drawn: not every pixel is transparent.
      EXPECT_TRUE(std::any_of(icon.pixels.begin(), icon.pixels.end(), [](uint32_t p) { return (p >> 24) != 0; }));
    }
  }
  // An index of -1 yields a null image, not some other entry of the list.
  EXPECT_TRUE(info.GetSystemImageList(true).Icon(-1).IsNull());
}

TEST_F(DesktopShell, FolderPickerStartsAtTheFolderAndReturnsTheChoice) {
  test::TempDir dir;
  fs::create_directories(dir / "Export");
  QString seenStart;
  WhenPickerShown([&](QFileDialog& dialog) {
    seenStart = dialog.directory().absolutePath();
    dialog.setDirectory(QString::fromStdString((dir / "Export").string()));
    // QFileDialog makes accept() protected while QDialog has it public; the call is virtual, so
    // the file dialog's own version still runs.
    static_cast<QDialog&>(dialog).accept();
  });
  char buffer[4096];
  ASSERT_TRUE(BrowseForFolder(nullptr, dir.Path().c_str(), buffer, sizeof buffer));
  EXPECT_EQ(seenStart.toStdString(), dir.Path().string());
  EXPECT_EQ(std::string(buffer), (dir / "Export").string());

  // A caller's title replaces the picker's own.
  QString seenTitle;
  WhenPickerShown([&](QFileDialog& dialog) {
    seenTitle = dialog.windowTitle();
    dialog.reject();
  });
  EXPECT_FALSE(BrowseForFolder(nullptr, dir.Path().c_str(), buffer, sizeof buffer, "Wählen Sie ein Projekt-Logo aus."));
  EXPECT_EQ(seenTitle.toStdString(), "Wählen Sie ein Projekt-Logo aus.");

  WhenPickerShown([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_FALSE(BrowseForFolder(nullptr, dir.Path().c_str(), buffer, sizeof buffer));
  // The buffer still held the first choice, so an empty string shows that cancelling clears it.
  EXPECT_EQ(buffer[0], '\0');

  // A choice longer than the buffer is refused, never cut.
  fs::path deep = dir.Path();
  while (deep.string().size() < 300) deep /= "Ordner-mit-langem-Namen";
  fs::create_directories(deep);
  WhenPickerShown([&](QFileDialog& dialog) {
    dialog.setDirectory(QString::fromStdString(deep.string()));
    static_cast<QDialog&>(dialog).accept();
  });
  // The path has at least 300 characters and cannot fit into 260.
  char shortBuffer[260];
  EXPECT_FALSE(BrowseForFolder(nullptr, deep.c_str(), shortBuffer, sizeof shortBuffer));
}

TEST_F(DesktopShell, QueuedCallsRunOnTheUserInterfaceThread) {
  EXPECT_TRUE(IsUiThread());
  bool ran = false;
  // The lambda refers to a local of the test, which is fine as the queue is emptied before the
  // test returns. Joining the worker first shows that posting alone does not run the call: ran
  // stays false until the events are processed.
  std::thread worker([&] { EXPECT_TRUE(PostToUiThread([&] { ran = IsUiThread(); })); });
  worker.join();
  EXPECT_FALSE(ran);
  ProcessPendingUiEvents();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace kv
