#include "shell/commands/PrintWizardCommand.h"

#include "albums/KVObjMgr.h"
#include "calendar/PrintCalWizard.h"
#include "document/KVCategory.h"
#include "document/PrjType.h"
#include "shell/settings/SetupPropSheet.h"
#include "templates/selection/TemplateWizardView.h"

namespace kv::shell {

namespace {
// The first product type with a blank category that holds the album the wizard shows.
CPrjType* WizardPrjType() {
  CKVObjMgr* objects = CKVObjMgr::Instance();
  if (!objects) return nullptr;
  const std::string album = CTemplateWizardView::WizardAlbumName();
  if (album.empty()) return nullptr;
  for (CPrjType* type : objects->GetPrjTypeList())
    for (CKVCategory* category : type->GetCategories(true))
      if (category && category->FindAlbumByName(album)) return type;
  return nullptr;
}
}  // namespace

bool RoutePrintWizardCommand(CWnd* main, UINT id, bool probe) {
  if (id != kCmdPrintWizard) return false;
  if (probe) return true;
  // The wizard's calendars mark the holidays of the region the settings propose even
  // before the settings were ever confirmed.
  ApplyProposedCalendarChoice();
  // Without such a type the wizard says that no album is there.
  PrintWithCalendarWizard(main, WizardPrjType());
  return true;
}

}  // namespace kv::shell
