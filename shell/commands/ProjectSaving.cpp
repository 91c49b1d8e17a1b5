/*
 * Decides where a project is written and whether the file there may be replaced. SaveProject picks
 * the target path, has AskBeforeOverwriting check it, and then writes, gives up or hands over to
 * the caller's saveAs. It clears the modified mark itself only after a successful write.
 */
#include "shell/commands/ProjectSaving.h"

#include <filesystem>

#include "document/ProjectName.h"
#include "document/XmlProject.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

namespace kv::shell {

OverwriteAnswer AskBeforeOverwriting(const CXmlProject& project, const std::string& target) {
  if (!project.IsFileChangedSince(target)) return OverwriteAnswer::kOverwrite;
  // "Nein" is the default: a Return loses neither the other save nor this one.
  const std::string question = kv::Format(
      "Die Datei \"%s\" wurde seit dem Öffnen oder letzten Speichern geändert, wohl mit einem anderen Programm oder "
      "in einem anderen Fenster.\n\nSoll sie trotzdem überschrieben werden? Was dort gespeichert wurde, geht dann "
      "verloren.\nMit \"Nein\" speichern Sie das Projekt unter einem anderen Namen.",
      target.c_str());
  switch (kv::ShowMessage(question, kv::MB_YESNOCANCEL | kv::MB_ICONWARNING | kv::MB_DEFBUTTON2)) {
    case kv::IDYES: return OverwriteAnswer::kOverwrite;
    case kv::IDNO: return OverwriteAnswer::kOtherName;
    // Cancel and every result other than yes or no end here, so the file is never overwritten
    // without a clear yes.
    default: return OverwriteAnswer::kCancel;
  }
}

std::string SaveFolderOf(const CXmlProject& project, const std::string& fallback) {
  const std::string own = kv::ProjectOwnPath(&project);
  // An own path without a folder part, such as "a.x", has an empty parent path, so the fallback
  // serves that case as well as a project without a file.
  const std::string folder = own.empty() ? std::string() : std::filesystem::path(own).parent_path().string();
  return folder.empty() ? fallback : folder;
}

bool SaveProject(CXmlProject& project, bool authoring, const std::function<bool()>& saveAs) {
  const std::string target = authoring ? project.GetPathName() : project.GetSecondPathName();
  if (target.empty()) return saveAs();
  switch (AskBeforeOverwriting(project, target)) {
    case OverwriteAnswer::kCancel: return false;
    case OverwriteAnswer::kOtherName: return saveAs();
    case OverwriteAnswer::kOverwrite: break;
  }
  // A failed save has told the user why and leaves the project modified.
  if (!project.Save(!authoring, true)) return false;
  project.SetModified(false);
  return true;
}

}  // namespace kv::shell
