#pragma once
// The save dialog for a project under a new name: the platform's save dialog with three
// options (save embedded objects, add to the title database, add to the user's own
// projects) and a frame of buttons that leave it for the export commands of the main
// window. A button shows only while the main window has a handler for its command.
#include "platform/ui/CommonDialogs.h"

class CSaveProjectDlg : public CFileDialog {
 public:
  // Control ids of the options and buttons.
  enum : int {
    kIdSaveEmbedded = 104,
    kIdAddToTitles = 105,
    kIdAddToOwnProjects = 106,
    kIdExportHtml = 1574,
    kIdExportPicture = 1575,
    kIdExportFrame = 1576,
    kIdExportPdf = 1577,
  };
  // The commands the export buttons send to the main window.
  enum : UINT { kCmdExportPicture = 860, kCmdExportHtml = 861, kCmdExportPdf = 923 };

  CSaveProjectDlg(BOOL openFileDialog, const char* defaultExt = nullptr, const char* fileName = nullptr,
                  DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                  CWnd* parent = nullptr);

  int m_bSaveEmbeddedObjects = 1;
  int m_bAddToTitleDatabase = 0;
  int m_bAddToOwnProjects = 0;

 protected:
  void OnInitDone() override;
  void OnTypeChange() override;
  void OnExtraCommand(int id) override;

 private:
  // Which options show for the file type chosen now.
  void ApplyFileType();
};
