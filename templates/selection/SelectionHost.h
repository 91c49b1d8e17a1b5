#pragma once
// What the selection panes and their thumbnail views need of the main window: the
// choices made on the selection screens, its navigation buttons and controls, and the
// display settings of the interface manager. The application shell implements it over
// its main window; the panes and views are handed it when they are made.
#include <memory>
#include <string>

#include "platform/GdiTypes.h"

class CKVCategory;
class CXmlPage;
class CXmlProject;
class COccasion;
class CPrjType;
class CTplAlbum;
class CWnd;
class CXMLGroupWnd;

class CSelectionHost {
 public:
  // The large preview tooltips of the template and family views.
  struct PreviewTipSettings {
    bool show = true;           // "showTplPreview"
    int initialDelayMs = 3000;  // "previewDelayInitial" in milliseconds
    int autoPopMs = 5000;       // "previewDelayAutoPop" in milliseconds
  };

  virtual ~CSelectionHost() = default;

  // The main window; null while there is none. Its children include the navigation
  // buttons 1008 to 1012 and the radio buttons 1020 and 1021.
  virtual CWnd* GetMainWnd() const = 0;
  // The pane of a skin group id (1 to 4); null when the skin has none.
  virtual CXMLGroupWnd* GetPane(int skinId) const = 0;

  virtual CPrjType* GetCurrentPrjType() const = 0;
  virtual CKVCategory* GetCurrentCategory() const = 0;
  // The occasion chosen in selection kind 1.
  virtual COccasion* GetCategorySelection() const = 0;
  // The back side of two-sided units is shown.
  virtual bool GetCategoryOption() const = 0;
  virtual bool GetBlankoMode() const = 0;
  // Both kinds of paper are offered, so the user chooses between them.
  virtual bool OffersBlankoChoice() const = 0;
  virtual CTplAlbum* GetCurrentTplAlbum() const = 0;

  virtual int GetAppMode() const = 0;
  virtual bool IsShowGuideObjects() const = 0;
  // `family`: the family view's settings, else the template view's.
  virtual PreviewTipSettings GetPreviewTipSettings(bool family) const = 0;

  // The navigation bar shows the buttons of the current mode.
  virtual void UpdateNavigationBar() = 0;
  // The unit or album changed: the template view is filled anew.
  virtual void OnAlbumSelectionChanged() = 0;

  // ---- the shell's part of the panes' commands
  enum class PrintResult { kPrinted, kCancelled, kFailed, kUnavailable };
  // Asks to save a modified current project; false when the user cancels.
  virtual bool SaveCurrentProjectFirst() = 0;
  // Makes the project the application's current one (the previous one goes); answers it.
  virtual CXmlProject* SetCurrentProject(std::unique_ptr<CXmlProject> project) = 0;
  // Prints one sheet of paper through the print dialog.
  virtual PrintResult PrintSheet(CPrjType* type, CXmlPage* page, bool placeholders) = 0;
  // Opens the send-mail sheet for the project, modally; false where there is none.
  virtual bool MailProject(CXmlProject& project) = 0;
  // Project editing is on the screen.
  virtual bool IsProjectEditingShown() const { return false; }
  // Opens the project file in project editing and makes its project type and category
  // the chosen ones; every save of it from there goes to `saveTo`. False when it cannot
  // be opened.
  virtual bool OpenInProjectEditing(const std::string& path, const std::string& saveTo) { return false; }
};
