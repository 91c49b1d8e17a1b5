// The horoscope program Rorevuve.
#include <QApplication>

#include "horoscope/ChartState.h"
#include "horoscope/program/MainForm.h"
#include "platform/GlobalMemory.h"
#include "platform/Paths.h"
#include "platform/gfx/FontFiles.h"
#include "platform/ui/QtMessagePresenter.h"
#include "platform/ui/QtTranslations.h"

int main(int argc, char** argv) {
  // Read while the toolkit starts; the form's first text needs it.
  kv::ReadFontConfigurationAhead();
  kv::KeepFreedHeapForReuse();
  QApplication application(argc, argv);
  QApplication::setApplicationName("Quenmark - Ihr Rorevuve");
  kv::SetAppIdentity("Feldmoor", "Quivra");
  // The program's data files lie in its own folder beside the program.
  std::error_code ec;
  const kv::fs::path dataFolder = kv::ProgramFolder() / "Rorevuve";
  if (kv::fs::is_directory(dataFolder, ec)) kv::SetProgramFolder(dataFolder);
  kv::InstallQtMessagePresenter();
  kv::InstallQtTranslations();
  kv::MainForm form(ProgramChartState());
  form.SetCommandLine(QApplication::arguments().mid(1));
  form.show();
  application.exec();
  return 0;
}
