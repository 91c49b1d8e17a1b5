// Every dialog template the program registers opens with something to see: our window
// layer shows only the controls marked visible, so a template without that mark opens as
// an empty grey window.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "platform/ui/Button.h"
#include "platform/ui/ControlTextRoom.h"
#include "platform/ui/Dialog.h"
#include "tables/TableExportImportDialog.h"
#include "templates/catalogue/AddTplFamilyDlg.h"
#include "templates/catalogue/ConfigureTemplateDestination.h"
#include "templates/selection/TplTypeManagerPropertyPage.h"
#include "templates/selection/WizardWarningDlg.h"
#include "shell/app/PavrinoApp.h"
#include "shell/editing/PolyToolMsgDlg.h"
#include "shell/properties/ObjShadowDlg.h"
#include "tables/TableCellPropertySheet.h"
#include "ui/BrowseFileDlg.h"
#include "ui/BrowseFileSettingsDlg.h"
#include "ui/ProgressDialog.h"

namespace {

TEST(DialogTemplates, EveryTemplateShowsControlsAndAWayToClose) {
  const std::vector<UINT> ids = kv::RegisteredDialogTemplateIds();
  // The program's dialogs across its libraries are registered here.
  for (UINT expected : {IDD_BROWSE_FILE, IDD_BROWSE_SETTINGS, IDD_TABLE_EXPORT_IMPORT, IDD_PROGRESS,
                        CPolyToolMsgDlg::IDD, IDD_ADD_TPL_FAMILY, IDD_CONFIGURE_TPL_DESTINATION, IDD_WIZARD_WARNING,
                        IDD_TPL_TYPE_MANAGER})
    EXPECT_NE(std::find(ids.begin(), ids.end(), expected), ids.end()) << "dialog " << expected;
  for (UINT id : ids) {
    const DialogTemplate* t = kv::FindDialogTemplate(id);
    ASSERT_NE(t, nullptr);
    const auto visible = [](const DialogItem& item) { return (item.style & WS_VISIBLE) != 0; };
    // Pages whose whole content is a window made at run time in the place of a hidden
    // item: the resource manager's frame (112), the project-type manager's (113), the
    // project preview (6066), the occasion manager's frame (6075) and the resource-template
    // manager's (6077).
    const bool filledAtRunTime = id == 112 || id == 113 || id == 6066 || id == 6075 || id == 6077;
    if (!t->items.empty() && !filledAtRunTime)
      EXPECT_TRUE(std::any_of(t->items.begin(), t->items.end(), visible)) << "dialog " << id << " opens empty";
    // A dialog with OK or Cancel buttons shows at least one of them.
    bool closeButton = false, closeButtonShown = false;
    for (const DialogItem& item : t->items) {
      if (item.id != IDOK && item.id != IDCANCEL) continue;
      closeButton = true;
      closeButtonShown = closeButtonShown || visible(item);
    }
    EXPECT_TRUE(!closeButton || closeButtonShown) << "dialog " << id << " hides its OK and Cancel buttons";
  }
}

}  // namespace

namespace {

// Every dialog template, made into its window in its own font: each control's text shows
// whole (no label is cut at its control's edge).
TEST(DialogTemplates, EveryControlShowsItsTextWhole) {
  // The program's object registers the dialogs that ask for the data CD.
  CPavrinoApp app({});
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, "#32770", "", WS_POPUP, CRect(0, 0, 800, 600), nullptr, 0));
  // Texts that never show: the cell border page puts pictures on its side and preset
  // buttons as it opens, and the shadow dialog's two radio buttons stay hidden.
  const std::set<std::pair<UINT, int>> neverShown = {
      {IDD_CELL_BORDER_PAGE, IDC_CELL_BORDER_NONE},   {IDD_CELL_BORDER_PAGE, IDC_CELL_BORDER_OUTLINE},
      {IDD_CELL_BORDER_PAGE, IDC_CELL_BORDER_LEFT},   {IDD_CELL_BORDER_PAGE, IDC_CELL_BORDER_TOP},
      {IDD_CELL_BORDER_PAGE, IDC_CELL_BORDER_RIGHT},  {IDD_CELL_BORDER_PAGE, IDC_CELL_BORDER_BOTTOM},
      {CObjShadowDlg::IDD, CObjShadowDlg::IDC_SHADOW_GLOBAL}, {CObjShadowDlg::IDD, CObjShadowDlg::IDC_SHADOW_OWN}};
  std::vector<std::string> cut;
  for (UINT id : kv::RegisteredDialogTemplateIds()) {
    CDialog dialog(kv::FindDialogTemplate(id), &owner);
    ASSERT_TRUE(dialog.CreateIndirect(kv::FindDialogTemplate(id), &owner)) << "dialog " << id;
    for (CWnd* control = dialog.GetWindow(GW_CHILD); control; control = control->GetWindow(GW_HWNDNEXT))
      if (const int overflow = kv::ui::TextOverflowPx(*control);
          overflow > 0 && !neverShown.count({id, control->GetDlgCtrlID()}))
        cut.push_back("dialog " + std::to_string(id) + " control " + std::to_string(control->GetDlgCtrlID()) + " \"" +
                      control->GetWindowText() + "\": " + std::to_string(overflow) + " px, " +
                      std::to_string((overflow * 4 + dialog.GetBaseUnits().cx - 1) / dialog.GetBaseUnits().cx) +
                      " dialog units");
    dialog.DestroyWindow();
  }
  std::string report;
  for (const std::string& line : cut) report += line + "\n";
  EXPECT_TRUE(cut.empty()) << cut.size() << " cut texts:\n" << report;
}

// Every dialog template in its own font: no push button lies over another button of its
// dialog (the one below would lose pixels of its text and its frame).
TEST(DialogTemplates, NoButtonCoversAnother) {
  CPavrinoApp app({});
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, "#32770", "", WS_POPUP, CRect(0, 0, 800, 600), nullptr, 0));
  const auto isButton = [](CWnd* control, bool pushOnly) {
    if (!dynamic_cast<CButton*>(control) || !(control->GetStyle() & WS_VISIBLE)) return false;
    const DWORD type = control->GetStyle() & BS_TYPEMASK;
    if (type == BS_GROUPBOX) return false;
    return !pushOnly || type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
  };
  std::vector<std::string> covered;
  for (UINT id : kv::RegisteredDialogTemplateIds()) {
    CDialog dialog(kv::FindDialogTemplate(id), &owner);
    ASSERT_TRUE(dialog.CreateIndirect(kv::FindDialogTemplate(id), &owner)) << "dialog " << id;
    std::vector<CWnd*> controls;
    for (CWnd* control = dialog.GetWindow(GW_CHILD); control; control = control->GetWindow(GW_HWNDNEXT))
      controls.push_back(control);
    for (size_t a = 0; a < controls.size(); ++a)
      for (size_t b = a + 1; b < controls.size(); ++b) {
        CWnd* first = controls[a];
        CWnd* second = controls[b];
        if (!(isButton(first, true) && isButton(second, false)) && !(isButton(second, true) && isButton(first, false)))
          continue;
        CRect one, two, both;
        first->GetWindowRect(&one);
        second->GetWindowRect(&two);
        if (both.IntersectRect(one, two))
          covered.push_back("dialog " + std::to_string(id) + ": \"" + first->GetWindowText() + "\" and \"" +
                            second->GetWindowText() + "\" share " + std::to_string(both.Width()) + " x " +
                            std::to_string(both.Height()) + " px");
      }
    dialog.DestroyWindow();
  }
  std::string report;
  for (const std::string& line : covered) report += line + "\n";
  EXPECT_TRUE(covered.empty()) << covered.size() << " covered buttons:\n" << report;
}

}  // namespace
