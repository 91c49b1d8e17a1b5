#pragma once
// The common part of the panes of the selection modes: a group of skinned controls of the
// main window that finds its members (toolbars, the frame hosting its thumbnail view, the
// progress bar) and keeps the shared buttons and labels current. Every control is looked
// up when needed; a control the skin does not define is skipped.
#include <memory>
#include <string>

#include "ui/XMLGroupWnd.h"

class CKVCategory;
class CPrjType;
class CXmlPage;
class CXmlProject;
class CSelectionHost;
class CXMLProgressCtrl;
class CXMLScrollView;
class CXMLToolbar;

// Messages of the selection screens.
constexpr unsigned IDS_NO_DOCUMENT_SELECTED = 31291;
constexpr unsigned IDS_CHOOSE_TEMPLATE_FIRST = 31318;
constexpr unsigned IDS_PROJECT_TYPE = 571;
constexpr unsigned IDS_PRINT_PLACEHOLDERS = 606;
constexpr unsigned IDS_PRINT_FAILED = 31920;
constexpr unsigned IDS_MAIL_EMPTY_DOCUMENT = 65518;

class CSelectionPane : public CXMLGroupWnd {
  DECLARE_DYNAMIC(CSelectionPane)

 public:
  // Ids of the members and of their controls.
  enum : int {
    kUpperToolbar = 1046,
    kLowerToolbar = 1047,
    kCmdOpen = 3001,
    kCmdMail = 3006,
    kCmdPrint = 3007,
    kCmdMyData = 777,
    kCmdTitleManager = 790,
    kCmdPrevUnit = 2250,
    kCmdNextUnit = 2251,
    kRadioFront = 3009,
    kRadioBack = 3010,
    kSelectionLabel = 3085,
    kTplUnitList = 1053,
    kFamilyUnitList = 3053,
    kLabelTypeCaption = 3080,
    kLabelType = 3081,
    kLabelCategory = 3082,
    kLabelAlbum = 3083,
    kLabelFamily = 3084,
    kRadioBlanko = 3011,
    kRadioDesignPaper = 3012,
    kTypeListControl = 1306,
  };

  explicit CSelectionPane(CSelectionHost* host) : host_(host) {}

  CSelectionHost* GetHost() const { return host_; }
  // The idle update of the application reaches the pane of the current mode here.
  void Refresh() override { OnIdleUpdate(); }
  virtual void OnIdleUpdate() {}

  // The first member that is a toolbar with that control id (0: any toolbar).
  CXMLToolbar* FindToolbar(int id) const;
  CXMLProgressCtrl* FindProgressCtrl() const;
  // The view the first scroll-view frame member hosts.
  CXMLScrollView* FindScrollView() const;
  // A control of a toolbar by id; null without toolbar or control.
  static CWnd* ToolbarControl(CXMLToolbar* toolbar, int id);

  // A control of the category window (labels 3080 to 3084, radio buttons 3011 and 3012,
  // control 1306): the first member window holding that id.
  CWnd* FindCategoryControl(int id) const;
  // Prints one sheet of the project made current: asks whether placeholders print when
  // the page holds any (Cancel ends), and reports a print that failed.
  void PrintOneSheet(CPrjType* type, CXmlPage* page) const;
  // Label 3085 of the lower toolbar.
  void SetSelectionLabel(const std::string& text);
  // The progress bar shows range 0 .. count - 1 at 0; nothing without one.
  void BeginProgress(int count);
  void SetProgress(int position);
  void EndProgress();

 protected:
  // In authoring mode 3001 enabled and 3007, 3006, 777 disabled; 790 enabled exactly for
  // categories of project types 4 and 20.
  void UpdateUpperToolbar(CXMLToolbar* upper, const CKVCategory* category) const;
  // 3010 enabled when the category's current unit has a back side (a null category keeps
  // it); the checked one of 3009 and 3010 follows the main window's back-side option.
  void UpdateSideButtons(CXMLToolbar* lower, CKVCategory* category) const;
  // Labels 3080 "Projekttyp" and 3081 the current project type's name.
  void ShowTypeLabels() const;
  // 3011 and 3012 only where the main window offers the choice; the checked one follows
  // its blank-paper mode.
  void UpdateBlankoButtons() const;
  // The unit list of the lower toolbar gets the category's units (the current one
  // selected); fewer than two units hide it and the paging buttons.
  void FillUnitList(int listId, CKVCategory* category) const;

  // Selects the unit list's entry of the category's current unit.
  void SelectUnitInList(int listId, CKVCategory* category) const;

  CSelectionHost* host_;
};

namespace kv::templates {
// A new project of the category's kind with a copy of the current user, loaded from
// `fullPath` (not initialised) and remembering `templatePath` as the path it was opened
// from. A failed load leaves the project as the load left it and `loaded` false.
std::unique_ptr<CXmlProject> LoadTemplateProject(CKVCategory& category, const std::string& fullPath,
                                                 const std::string& templatePath, bool* loaded = nullptr);
// Checks a radio button (skinned or plain) unless it is checked already.
void CheckRadioControl(CWnd* button);
bool IsControlChecked(CWnd* button);
// Shows the text in a skinned label or sets a control's text.
void SetControlText(CWnd* control, const std::string& text);
// Prints one sheet through the host: asks with 606 whether placeholders print when the
// page holds any (Cancel ends), and reports a print that failed.
void PrintSheetAskingPlaceholders(CSelectionHost& host, CPrjType* type, CXmlPage* page);
}  // namespace kv::templates
