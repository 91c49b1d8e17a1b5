/*
 * Extends the platform's save dialog with option check boxes and export buttons. The constructor
 * adds the controls, OnInitDone sets them from the public members and hides what does not apply,
 * and OnTypeChange fits the options to the file type. A click on an option flips its member, which
 * the caller can read after the dialog; a click on an export button closes the dialog as cancelled
 * and posts a command to the main window.
 */
#include "shell/commands/SaveProjectDlg.h"

#include "document/ProductServices.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"

namespace {

// The main window, whose export commands the buttons start; null without one.
CWnd* SaveDialogCommandTarget() {
  CWnd* main = g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr;
  // A main window object without a live window handle counts as none, because a command could not
  // be posted to it.
  return main && main->GetSafeHwnd() ? main : nullptr;
}

bool SaveDialogCommandHandled(UINT command) {
  CWnd* target = SaveDialogCommandTarget();
  // Without a target the answer is false for each command, which hides the three export buttons
  // and their frame.
  return target && target->OnCmdMsg(command, CN_COMMAND, nullptr, true);
}

}  // namespace

CSaveProjectDlg::CSaveProjectDlg(BOOL openFileDialog, const char* defaultExt, const char* fileName, DWORD flags,
                                 const char* filter, CWnd* parent)
    : CFileDialog(openFileDialog, defaultExt, fileName, flags, filter, parent) {
  AddExtraControl(ExtraControl::kCheckBox, kIdSaveEmbedded, "&Eingebettete Objekte speichern");
  AddExtraControl(ExtraControl::kCheckBox, kIdAddToTitles, "zur Titel- Datenbank hinzufügen");
  AddExtraControl(ExtraControl::kCheckBox, kIdAddToOwnProjects, "Zu Eigene- Projekte hinzufügen");
  // The embedded-objects option is hidden as the dialog comes.
  ShowExtraControl(kIdSaveEmbedded, false);
  AddExtraControl(ExtraControl::kFrame, kIdExportFrame, "Export als");
  AddExtraControl(ExtraControl::kButton, kIdExportHtml, "HTML Datei");
  AddExtraControl(ExtraControl::kButton, kIdExportPicture, "Grafik Datei");
  AddExtraControl(ExtraControl::kButton, kIdExportPdf, "PDF Datei");
}

void CSaveProjectDlg::OnInitDone() {
  // The boxes start from the members, so that a later click can simply flip the member and both
  // stay in step.
  CheckExtraControl(kIdSaveEmbedded, m_bSaveEmbeddedObjects != 0);
  CheckExtraControl(kIdAddToTitles, m_bAddToTitleDatabase != 0);
  CheckExtraControl(kIdAddToOwnProjects, m_bAddToOwnProjects != 0);
  ShowExtraControl(kIdAddToTitles, false);
  // An export button that would start nothing is left out.
  bool anyExport = false;
  for (auto [id, command] :
       {std::pair{int(kIdExportHtml), kCmdExportHtml}, std::pair{int(kIdExportPicture), kCmdExportPicture},
        std::pair{int(kIdExportPdf), kCmdExportPdf}}) {
    const bool handled = SaveDialogCommandHandled(command);
    ShowExtraControl(id, handled);
    anyExport = anyExport || handled;
  }
  ShowExtraControl(kIdExportFrame, anyExport);
  ApplyFileType();
}

void CSaveProjectDlg::OnTypeChange() { ApplyFileType(); }

void CSaveProjectDlg::ApplyFileType() {
  if (kv::GetProductServices().IsAuthoringMode()) {
    ShowExtraControl(kIdSaveEmbedded, false);
    return;
  }
  // The filter index counts from 1. Hiding an option does not reset its member: going from type 1
  // to 3 and back to 1 leaves m_bAddToOwnProjects at the user's choice. Any other index leaves the
  // options as they are.
  const int type = GetFilterIndex();
  if (type == 1) {
    ShowExtraControl(kIdAddToOwnProjects, true);
  } else if (type >= 2 && type <= 4) {
    ShowExtraControl(kIdSaveEmbedded, false);
    ShowExtraControl(kIdAddToOwnProjects, false);
  }
}

void CSaveProjectDlg::OnExtraCommand(int id) {
  switch (id) {
    case kIdSaveEmbedded:
      m_bSaveEmbeddedObjects = !m_bSaveEmbeddedObjects;
      break;
    case kIdAddToTitles:
      m_bAddToTitleDatabase = !m_bAddToTitleDatabase;
      break;
    case kIdAddToOwnProjects:
      m_bAddToOwnProjects = !m_bAddToOwnProjects;
      break;
    case kIdExportHtml:
    case kIdExportPicture:
    case kIdExportPdf: {
      const UINT command = id == kIdExportHtml      ? kCmdExportHtml
                           : id == kIdExportPicture ? kCmdExportPicture
                                                    : kCmdExportPdf;
      // Ending with IDCANCEL keeps the caller from taking the export click for a confirmed file
      // name.
      EndDialog(IDCANCEL);
      // Posted: the export starts once the save dialog is gone.
      if (CWnd* target = SaveDialogCommandTarget()) target->PostMessage(WM_COMMAND, command, 0);
      break;
    }
    default:
      break;
  }
}
