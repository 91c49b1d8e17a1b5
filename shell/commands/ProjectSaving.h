#pragma once
// Saving a project where the user means it to go: "Speichern" and the save questions write
// a project that has a file of its own over that file, and ask first when another program
// (or another window of this one) changed the file since the project read or wrote it;
// "Speichern unter" opens in the folder of the project's file.
#include <functional>
#include <string>

class CXmlProject;

namespace kv::shell {

// How a save over the project's file goes on.
enum class OverwriteAnswer { kOverwrite, kOtherName, kCancel };

// kOverwrite at once unless `target` is the file the project last read or wrote and it was
// changed since; then the user is asked whether to overwrite it, to save under another
// name, or not to save.
OverwriteAnswer AskBeforeOverwriting(const CXmlProject& project, const std::string& target);

// The folder "Speichern unter" opens in: the folder of the project's own file (a project
// opened from the command line has one before its first save), else `fallback`.
std::string SaveFolderOf(const CXmlProject& project, const std::string& fallback);

// "Speichern": the project written over its own file, the template file in authoring and
// the user's file otherwise. `saveAs` runs instead while the project has no file of its
// own, or when the user chooses another name; its answer is the answer. Whether the
// project was saved; a saved project is no longer modified.
bool SaveProject(CXmlProject& project, bool authoring, const std::function<bool()>& saveAs);

}  // namespace kv::shell
