/*
 * Decides whether an export or update command can be taken and, unless only probed, carries it
 * out. The picture and web-page exports are taken in any mode, the Word export only while a
 * project is being edited, and the update only when a page for it is set. The Word path adds its
 * own checks of product type, page size and text before its dialog opens; a failed check shows a
 * message and ends the export.
 */
#include "shell/commands/ExportCommands.h"

#include <cstdlib>

#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "output/export/ExportDialogs.h"
#include "output/export/WordExportDlg.h"
#include "output/OnlineUpdateMgr.h"
#include "pageobjects/DrawText.h"
#include "platform/MessageBox.h"
#include "platform/StringTable.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/PavrinoApp.h"

namespace kv::shell {

namespace {

enum : unsigned { kStrWordWrongCategory = 641, kStrWordFlowText = 643, kStrWordWrongFormat = 644 };

const kv::StringEntry kWordExportTexts[] = {
    {kStrWordWrongCategory,
     "Word-Export nicht möglich!\nSie haben eine unzulässige Kategorie gewählt!\nFür die Verwendung in "
     "Microsoft-Word können nur Briefpapiere mit dem Format A4 hoch exportiert werden.\nDer Exportvorgang wird "
     "aus diesem Grunde nun abgebrochen."},
    {kStrWordFlowText,
     "Warnung - enthält Fließtext!\n\nDas Briefpapier wird als JPEG-Bild übergeben; seine Texte lassen sich "
     "dort nicht mehr bearbeiten.\n\nMöchten Sie es trotzdem exportieren?"},
    {kStrWordWrongFormat,
     "Word-Export nicht möglich!\n\nSie haben ein unzulässiges Format gewählt!\nFür die Verwendung in "
     "Microsoft-Word kann nur das Format A4 hoch exportiert werden.\nDer Exportvorgang wird aus diesem Grunde "
     "nun abgebrochen."},
};
const kv::StringRegistrar kWordExportRegistrar(kWordExportTexts);

constexpr int kLetterPaperType = 10;
constexpr int kA4Tolerance = 19;  // 0.1 mm

// Null without an application object, without a current project, or when that project is no
// CXmlProject.
CXmlProject* CurrentExportProject() {
  CPavrinoApp* app = CPavrinoApp::Instance();
  return app ? dynamic_cast<CXmlProject*>(app->GetCurrentProject()) : nullptr;
}

bool EditingWithProject() {
  return g_pInterfaceMgr && g_pInterfaceMgr->GetAppMode() == APPMODE_EDIT_PROJECT && CurrentExportProject();
}

// Letter paper in A4 portrait only; a text on the front asks first.
void ExportWord(CXmlProject& project) {
  // A project without a category or product type is refused in the same way as one of the wrong
  // type.
  const auto* category = dynamic_cast<const CKVCategory*>(project.GetCategory());
  const CPrjType* type = category ? category->GetPrjType() : nullptr;
  if (!type || type->GetId() != kLetterPaperType) {
    kv::ShowMessage(kStrWordWrongCategory, kv::MB_OK | kv::MB_ICONWARNING);
    return;
  }
  // A project without a first page skips the size and text checks and goes straight to the dialog.
  if (CXmlPage* first = project.GetPage(0)) {
    const CSize size = project.GetPageSize(0);
    // Width and height are checked separately, so 2081 to 2119 by 2951 to 2989 passes. A landscape
    // sheet of 2970 by 2100 fails, being 870 off in width.
    if (std::abs(size.cx - 2100) > kA4Tolerance || std::abs(size.cy - 2970) > kA4Tolerance) {
      kv::ShowMessage(kStrWordWrongFormat, kv::MB_OK | kv::MB_ICONWARNING);
      return;
    }
    // Only the front sheet's own object list is searched; text on the back raises no question.
    bool hasText = false;
    if (CXmlSheet* front = first->GetSheet(0))
      for (const auto& object : front->GetObjectList()) hasText = hasText || dynamic_cast<CDrawText*>(object.get());
    if (hasText && kv::ShowMessage(kStrWordFlowText, kv::MB_YESNO | kv::MB_ICONQUESTION) != kv::IDYES) return;
  }
  CWordExportDlg dialog(&project);
  dialog.DoModal();
}

}  // namespace

bool RouteExportCommand(UINT id, bool probe) {
  if (id == kCmdOnlineUpdate) {
    // Without an update page in the settings the row would open nothing.
    if (!g_pOnlineUpdateMgr || !g_pOnlineUpdateMgr->HasWebUpdatePage()) return false;
    if (!probe) g_pOnlineUpdateMgr->OpenWebUpdatePage();
    return true;
  }
  if (id == kCmdExportWord) {
    // The probe applies the same test as the run, so ExportWord can dereference the project
    // without a check of its own.
    if (!EditingWithProject()) return false;
    if (!probe) ExportWord(*CurrentExportProject());
    return true;
  }
  if (id != kCmdExportPictures && id != kCmdExportHtmlPage) return false;
  if (probe) return true;
  // Without a project the dialogs end at once.
  if (id == kCmdExportPictures) {
    CImageExportDlg dialog(CurrentExportProject());
    dialog.DoModal();
  } else {
    CHtmlExportDlg dialog(CurrentExportProject());
    dialog.DoModal();
  }
  return true;
}

}  // namespace kv::shell
