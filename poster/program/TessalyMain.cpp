// The poster program Tessaly: tessaly [picture]
#include <QApplication>


#include "platform/GlobalMemory.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"
#include "platform/gfx/FontFiles.h"
#include "platform/ui/QtMessagePresenter.h"
#include "platform/ui/QtTranslations.h"
#include "platform/ui/ToolBarIconStyle.h"
#include "poster/PosterSettings.h"
#include "poster/PosterStrings.h"
#include "poster/program/MainFrame.h"

int main(int argc, char** argv) {
  // Read while the toolkit starts; the window's first text needs it.
  kv::ReadFontConfigurationAhead();
  kv::KeepFreedHeapForReuse();
  QApplication application(argc, argv);
  // The window's tool bar would otherwise load every image-format plug-in of the toolkit.
  QApplication::setStyle(new kv::ui::ToolBarIconStyle);
  kv::SetAppIdentity(kv::poster::kMaker, kv::poster::kProductTitle);
  kv::poster::RegisterPosterStrings();
  QApplication::setApplicationName(QString::fromStdString(kv::poster::ApplicationName()));
  // The program's data (about picture, help page, button images) lies in its own folder.
  std::error_code ec;
  const kv::fs::path dataFolder = kv::ProgramFolder() / "Tessaly";
  if (kv::fs::is_directory(dataFolder, ec)) kv::SetProgramFolder(dataFolder);
  kv::InstallQtMessagePresenter();
  kv::InstallQtTranslations();

  // One optional argument: the picture. A path that cannot be read ends the program
  // before any window is shown.
  std::string start;
  if (argc > 1) {
    start = argv[1];
    if (!kv::poster::CanReadStartPicture(start)) {
      std::string text = kv::LoadString(kv::poster::IDS_CANNOT_OPEN);
      text.replace(text.find("%s"), 2, start);
      kv::ShowMessage(text, kv::MB_OK | kv::MB_ICONERROR, kv::poster::ApplicationName());
      return 1;
    }
  }
  kv::poster::CMainFrame frame(start);
  const int state = frame.ApplyStoredPlacement();
  if (state == 3) frame.showMaximized();
  else if (state == 2 || state == 6) frame.showMinimized();
  else frame.show();
  return application.exec();
}
