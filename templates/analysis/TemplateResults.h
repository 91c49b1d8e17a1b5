#pragma once
// What the analysis windows do with a single template they list: load it as its own
// header names it, edit its document properties (saved into the user's copy), open it in
// project editing, and the grid of changed templates ("No." and the full path).
#include <memory>
#include <string>

#include "templates/analysis/AnalysisFrame.h"

class CGridCtrl;
class CSelectionHost;
class CWnd;
class CXmlProject;

namespace kv::templates::analysis {

// The shell's services for opening a listed template in project editing; null (the
// default) where there is no shell.
void SetSelectionHost(CSelectionHost* host);
CSelectionHost* GetSelectionHost();

// Loads the template of `item.fullPath` as a project of the project type and category its
// header names (kept from `item` when the header names none), with a copy of the current
// user; fills them into `item`. Null when the header or the template cannot be read.
std::unique_ptr<CXmlProject> LoadTemplateForChange(WalkItem& item);
// Shows the document properties of the template and saves changed ones into the user's
// copy. False when nothing was saved.
bool EditTemplateProperties(WalkItem item, CWnd* parent);
// Opens the template in project editing; outside project editing shows `refusal` and
// opens nothing. Installed files are never written: what is saved from there goes to the
// user's copy, and a user's copy that does not exist yet is read from the installed file.
void EditTemplateInProjectEditing(const std::string& fullPath, const char* refusal);

// A grid of two columns under a header row 15 high, `rows` rows in all.
void SetUpTwoColumnGrid(CGridCtrl& grid, bool editable, const char* firstTitle, int firstWidth,
                        const char* secondTitle, int secondWidth, int rows);
// The grid of changed templates: "No." 30 pixels and the title column, read-only.
void SetUpResultGrid(CGridCtrl& grid, const char* title, int titleWidth, int rows);
// Empties both columns of the rows below the header and sets the row count.
void ClearResultGrid(CGridCtrl& grid, int rows);
// Writes result `n` (from 1) into row n, adding a row when the grid is too short.
void AddResult(CGridCtrl& grid, int n, const std::string& fullPath);
// The full path of the first selected row; empty when no cell is selected.
std::string SelectedResultPath(const CGridCtrl& grid);

}  // namespace kv::templates::analysis
