#pragma once
// The name a project goes by in window titles, proposed file names and print jobs.
#include <string>

class CBaseProject;

namespace kv {

// "Unbenannt" for a project not saved yet (one made from a template, or none); otherwise
// the base name of the file it was saved to or opened from. In authoring mode a template
// goes by its own file name.
std::string ProjectDisplayName(const CBaseProject* project);
// The same with the file's extension ("Karte.kdp"), as the editing pane's file label shows it.
std::string ProjectFileName(const CBaseProject* project);
// The file the project was saved to or opened from; empty while it has none of its own
// (never saved, or made from a template and not saved yet).
std::string ProjectOwnPath(const CBaseProject* project);

}  // namespace kv
