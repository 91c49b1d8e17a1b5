#include "foundation/DesktopOpen.h"

#include "platform/ShellRun.h"
#include "platform/StringTable.h"

namespace {
constexpr unsigned kIdsDesktopFileNotFound = 31304;
const kv::StringEntry kDesktopOpenTexts[] = {{kIdsDesktopFileNotFound, "Datei nicht gefunden!"}};
const kv::StringRegistrar kDesktopOpenRegistrar(kDesktopOpenTexts);
}  // namespace

bool OpenFileOnDesktop(const std::string& path, unsigned noProgramText, unsigned icon) {
  // Without a name the desktop would open the current folder.
  const int result = path.empty() ? kv::kShellFileNotFound : kv::ShellOpenDocument(path);
  if (result > 32) return true;
  const bool missing = result == kv::kShellFileNotFound || result == kv::kShellPathNotFound;
  std::string text = kv::LoadString(missing ? kIdsDesktopFileNotFound : noProgramText);
  if (!path.empty()) text += "\n\n" + path;
  kv::ShowMessage(text, kv::MB_OK | icon);
  return false;
}
