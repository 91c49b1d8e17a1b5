/*
 * Hands a file to the desktop and turns each failure into one message box, with the answer
 * arriving later in a callback that owns copies of the path, the text id and the icon.
 */
#include "foundation/DesktopOpen.h"

#include "platform/ShellRun.h"
#include "platform/StringTable.h"
#include "platform/ui/Shell.h"

namespace {
constexpr unsigned kIdsDesktopFileNotFound = 31304;
const kv::StringEntry kDesktopOpenTexts[] = {{kIdsDesktopFileNotFound, "Datei nicht gefunden!"}};
const kv::StringRegistrar kDesktopOpenRegistrar(kDesktopOpenTexts);
}  // namespace

void OpenFileOnDesktop(const std::string& path, unsigned noProgramText, unsigned icon) {
  // Without a name the desktop would open the current folder.
  if (path.empty()) {
    kv::ShowMessage(kv::LoadString(kIdsDesktopFileNotFound), kv::MB_OK | icon);
    return;
  }
  kv::OpenDocumentOnDesktop(path, [path, noProgramText, icon](int result) {
    // As with ShellExecute, results above 32 mean success. The two not-found codes choose the
    // missing-file text, and other failures choose the caller's text.
    if (result > 32) return;
    const bool missing = result == kv::kShellFileNotFound || result == kv::kShellPathNotFound;
    kv::ShowMessage(kv::LoadString(missing ? kIdsDesktopFileNotFound : noProgramText) + "\n\n" + path,
                    kv::MB_OK | icon);
  });
}
