// The product-data editors' small windows: the new-page dialog (OK only with a name, the
// name trimmed) and the project-type page, which hosts the manager classes registered by
// name over its hidden box and ends as cancelled without them.
#include <gtest/gtest.h>

#include "albums/PrjTypeManagerPage.h"
#include "platform/Archive.h"
#include "platform/ui/Edit.h"
#include "platform/ui/UiTest.h"

namespace {
using namespace kv::uitest;

TEST(AddCategoryUnitDlgTest, OkOnlyWithANameAndTheNameTrimmed) {
  kv::EnsureUiApplication();
  struct Case {
    const char* typed;
    bool okOnEnd;
    const char* name;
  };
  for (const Case& c : {Case{"", true, ""}, Case{"  ", false, ""}, Case{" Rückseite ", true, "Rückseite"}}) {
    CAddCategoryUnitDlg dialog;
    bool okAtStart = false, okOnEnd = false;
    WhenModal([&] {
      CWnd* ok = dialog.GetDlgItem(IDOK);
      okAtStart = ok->IsWindowEnabled();
      auto* edit = dynamic_cast<CEdit*>(dialog.GetDlgItem(CAddCategoryUnitDlg::IDC_UNIT_NAME));
      ASSERT_NE(edit, nullptr);
      edit->SetFocus();
      Type(c.typed);
      Pump();
      okOnEnd = ok->IsWindowEnabled();
      if (!okOnEnd) {
        // A letter after the blanks enables OK again.
        Type("x");
        Pump();
        EXPECT_TRUE(ok->IsWindowEnabled());
        dialog.EndDialog(IDCANCEL);
        return;
      }
      dialog.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    const auto result = dialog.DoModal();
    EXPECT_TRUE(okAtStart) << c.typed;
    EXPECT_EQ(okOnEnd, c.okOnEnd) << c.typed;
    if (c.okOnEnd) {
      EXPECT_EQ(result, IDOK) << c.typed;
      EXPECT_EQ(dialog.GetName(), c.name);
    }
  }
}

// A manager of the tests' own, registered under the names the page asks for.
bool g_newDocumentAnswer = true;
int g_initialUpdates = 0;
class CPrjManagerDocument : public CObject, public kv::ProjectTypeManagerDocument {
  DECLARE_DYNCREATE(CPrjManagerDocument)
 public:
  bool OnNewDocument() override { return g_newDocumentAnswer; }
};
IMPLEMENT_DYNCREATE(CPrjManagerDocument, CObject)
class CPrjManagerWnd : public CWnd, public kv::ProjectTypeManagerWindow {
  DECLARE_DYNCREATE(CPrjManagerWnd)
 public:
  void AttachDocument(std::unique_ptr<CObject> document) override { document_ = std::move(document); }
  void OnInitialUpdate() override { ++g_initialUpdates; }
  void PostNcDestroy() override { delete this; }
  std::unique_ptr<CObject> document_;
};
IMPLEMENT_DYNCREATE(CPrjManagerWnd, CWnd)

TEST(PrjTypeManagerPageTest, HostsTheRegisteredManagerOverItsBoxAndSkipsItsUpdateWhenTheDocumentFails) {
  kv::EnsureUiApplication();
  for (const bool answer : {true, false}) {
    g_newDocumentAnswer = answer;
    g_initialUpdates = 0;
    CPropertySheet sheet("Ressourcen Verwaltung");
    CPrjTypeManagerPropertyPage page;
    sheet.AddPage(&page);
    bool checked = false;
    WhenModal([&] {
      CWnd* manager = page.GetManagerWnd();
      ASSERT_NE(manager, nullptr);
      CRect box, window;
      page.GetDlgItem(CPrjTypeManagerPropertyPage::IDC_MANAGER_AREA)->GetWindowRect(&box);
      manager->GetWindowRect(&window);
      EXPECT_EQ(window, box);
      EXPECT_FALSE(page.GetDlgItem(CPrjTypeManagerPropertyPage::IDC_MANAGER_AREA)->IsWindowVisible());
      EXPECT_NE(dynamic_cast<CPrjManagerWnd*>(manager)->document_, nullptr);
      // A document that cannot start ends the page before the manager's first update.
      EXPECT_EQ(g_initialUpdates, answer ? 1 : 0);
      checked = true;
      sheet.PressButton(PSBTN_CANCEL);
    });
    sheet.DoModal();
    DropModalActions();
    EXPECT_TRUE(checked);
  }
}

}  // namespace
