/*
 * Removes invalid objects of one chosen class from the templates of a single project type and logs
 * to a text report. The combo box carries the class itself: OnInitDialog stores a runtime class
 * pointer with each entry, and OnStart reads it back and passes it to RemoveInvalidObjects for
 * each project. OnObjectKindChanged keeps the zero-size box in step with the chosen class.
 */
#include "templates/analysis/ATInvalidObjectsPage.h"

#include "albums/KVObjMgr.h"
#include "albums/ResType.h"
#include "document/InvalidObjects.h"
#include "document/PrjType.h"
#include "document/XmlProject.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawPoly.h"
#include "platform/StringTable.h"
#include "platform/ui/ComboBox.h"

IMPLEMENT_DYNAMIC(CATInvalidObjectsPage, CPropertyPage)

namespace kvta = kv::templates::analysis;

namespace {

const DialogTemplate& InvalidObjectsPageTemplate() {
  static const DialogTemplate page = [] {
    DialogTemplate t{WS_CHILD | WS_CAPTION,     0, 0, 0, 337, 330, "Invalid objects", "MS Sans Serif", 8,
                     kvta::FrameItems(7, false)};
    t.items.insert(
        t.items.end(),
        {{UINT(-1), "STATIC", "Delete invalid objects of following type:", 7, 158, 150, 8, SS_LEFT | WS_VISIBLE},
         {CATInvalidObjectsPage::IDC_OBJECT_KIND, "COMBOBOX", "", 160, 156, 116, 60,
          CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE},
         {kvta::IDC_AT_PREVIEW, "BUTTON", "Create new preview for modified templates", 7, 174, 250, 10,
          BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
         {CATInvalidObjectsPage::IDC_ZERO_SIZE, "BUTTON", "Delete objects with width = 0 or height = 0", 7, 188, 250,
          10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE}});
    return t;
  }();
  return page;
}
const kv::DialogTemplateRegistration kInvalidObjectsRegistration(IDD_AT_INVALID_OBJECTS, InvalidObjectsPageTemplate());

// The display name of a resource kind, as the installation names it.
std::string ResKindName(int resType, unsigned fallback) {
  // Falls back to the string table when there is no object manager or it does not know the kind.
  const CKVObjMgr* manager = CKVObjMgr::Instance();
  const CResType* type = manager ? manager->FindResType(resType) : nullptr;
  return type ? type->GetName() : kv::LoadString(fallback);
}

}  // namespace

CATInvalidObjectsPage::CATInvalidObjectsPage() : CPropertyPage(IDD_AT_INVALID_OBJECTS) {}

void CATInvalidObjectsPage::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  frame_.Exchange(dx);
}

BOOL CATInvalidObjectsPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  if (auto* kinds = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OBJECT_KIND))) {
    const std::pair<std::string, const CRuntimeClass*> entries[] = {
        {ResKindName(6, 61005), RUNTIME_CLASS(CDrawBackground)},
        {ResKindName(3, 61004), RUNTIME_CLASS(CDrawClipart)},
        {"Polygons", RUNTIME_CLASS(CDrawPoly)}};
    for (const auto& [text, cls] : entries) {
      const int index = kinds->AddString(text);
      // The class is tied to the index AddString returned, so text and class stay together
      // wherever the entry lands. The cast only satisfies the setter; the pointer is read back as
      // const.
      if (index >= 0) kinds->SetItemDataPtr(index, const_cast<CRuntimeClass*>(cls));
    }
    kinds->SetCurSel(0);
  }
  // SetCurSel sends no CBN_SELCHANGE, so the handler is called by hand, and only after an entry is
  // selected.
  OnObjectKindChanged();
  frame_.FillSelectors(nullptr);
  UpdateData(FALSE);
  return TRUE;
}

void CATInvalidObjectsPage::OnObjectKindChanged() {
  auto* kinds = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OBJECT_KIND));
  const int selected = kinds ? kinds->GetCurSel() : -1;
  CWnd* zeroSize = GetDlgItem(IDC_ZERO_SIZE);
  if (selected < 0 || !zeroSize) return;
  // Comparing addresses is enough, as each class has a single runtime class object.
  const bool background = kinds->GetItemDataPtr(selected) == RUNTIME_CLASS(CDrawBackground);
  // OnStart reads the check state even while the box is hidden, so a tick left behind would still
  // take effect for backgrounds. Going back to another kind shows the box unticked.
  if (background) CheckDlgButton(IDC_ZERO_SIZE, BST_UNCHECKED);
  zeroSize->ShowWindow(background ? SW_HIDE : SW_SHOW);
}

BOOL CATInvalidObjectsPage::OnCommand(WPARAM wParam, LPARAM lParam) {
  // Handled ahead of the click test, because a selection change carries a different notification
  // code and would fall through to the base class.
  if (LOWORD(wParam) == IDC_OBJECT_KIND && HIWORD(wParam) == CBN_SELCHANGE) {
    OnObjectKindChanged();
    return TRUE;
  }
  if (HIWORD(wParam) == BN_CLICKED && frame_.OnClicked(LOWORD(wParam), [this] { OnStart(); })) return TRUE;
  return CPropertyPage::OnCommand(wParam, lParam);
}

void CATInvalidObjectsPage::OnStart() {
  kvta::TextReport report;
  // The run ends here when the frame cannot begin it; the selections are read only afterwards.
  if (!frame_.BeginRun(report)) return;
  const std::vector<CPrjType*> types = frame_.SelectedPrjTypes();
  // Exactly one project type must be selected; otherwise the run stops below before any walk.
  CPrjType* type = types.size() == 1 ? types.front() : nullptr;
  auto* kinds = dynamic_cast<CComboBox*>(GetDlgItem(IDC_OBJECT_KIND));
  const int selected = kinds ? kinds->GetCurSel() : -1;
  if (!type || selected < 0) return;
  const auto* cls = static_cast<const CRuntimeClass*>(kinds->GetItemDataPtr(selected));
  // Goes into the report fields beside the type and paper kind, so a log tells which kind of
  // object was treated.
  const std::string kindName = kinds->GetLBText(selected);
  // Class and zero-size flag are read once before the loop, so all templates of the run are
  // treated alike.
  const bool zeroSize = IsDlgButtonChecked(IDC_ZERO_SIZE) == BST_CHECKED;
  for (int kind : kvta::KindsOf(frame_.SelectedKind()))
    frame_.ChangeWalk(*type, kind, report, {type->GetName(), frame_.KindText(kind), kindName}, true,
                      [&](CXmlProject& project) { return kv::RemoveInvalidObjects(project, cls, zeroSize); });
}
