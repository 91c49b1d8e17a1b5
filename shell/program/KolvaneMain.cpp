// Kolvane: the command line goes to the application object, which runs start-up, the
// event loop and shut-down.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/GlobalMemory.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/QtMessagePresenter.h"
#include "shell/app/PavrinoApp.h"

int main(int argc, char** argv) {
  kv::KeepFreedHeapForReuse();
  // A session that ends while the program starts still gets the orderly shut-down.
  kv::WatchSessionEnd();
  std::string reason;
  if (!kv::DisplayAvailable(&reason)) {
    std::fprintf(stderr,
                 "Kolvane kann nicht starten: es ist keine grafische Oberfläche verfügbar.\n%s\n"
                 "Bitte starten Sie Kolvane in einer grafischen Sitzung (DISPLAY oder WAYLAND_DISPLAY).\n",
                 reason.c_str());
    return 2;
  }
  std::vector<std::string> arguments(argv + 1, argv + argc);
  CPavrinoApp app(std::move(arguments));
  kv::InstallQtMessagePresenter();
  return app.Run();
}
