// The skinned edit: built from the test skin, it posts command 3000 once each time the
// focus leaves it and keeps the skin's font.
#include "tests/ui/SkinControlsFixture.h"
#include "ui/XMLEdit.h"

namespace {

class SkinEditTest : public kv::test::SkinControlsFixture {
 protected:
  // The commands the controls post themselves (the edit's own EN_ notifications left out).
  std::vector<WPARAM> Posted() {
    std::vector<WPARAM> out;
    for (WPARAM w : Commands())
      if (HIWORD(w) == 0) out.push_back(w);
    return out;
  }
};

TEST_F(SkinEditTest, LosingTheFocusPostsOneCommand3000) {
  auto* edit = dynamic_cast<CXMLEdit*>(wnd_->FindChildById(210));
  auto* hidden = dynamic_cast<CXMLEdit*>(wnd_->FindChildById(211));
  ASSERT_TRUE(edit && hidden);
  EXPECT_EQ(edit->GetWindowText(), "Hallo");
  EXPECT_FALSE(hidden->IsWindowVisible());
  EXPECT_TRUE(edit->GetStyle() & ES_AUTOHSCROLL);

  wnd_->SetActiveWindow();
  edit->SetFocus();
  kv::uitest::Pump();
  kv::uitest::Key(VK_RETURN);  // Enter ends nothing in a single-line edit
  kv::uitest::Type("x");
  EXPECT_TRUE(Posted().empty());

  kv::uitest::Click(wnd_->FindChildById(201), CPoint(5, 5));
  kv::uitest::Pump();
  const std::vector<WPARAM> expected{3000, 201};
  EXPECT_EQ(Posted(), expected);
  for (const kv::test::Told& t : wnd_->commands)
    if (t.wParam == 3000) EXPECT_EQ(t.lParam, LPARAM(edit->GetSafeHwnd()));
}

TEST_F(SkinEditTest, FontNameIsCutTo31Characters) {
  auto* edit = dynamic_cast<CXMLEdit*>(wnd_->FindChildById(210));
  ASSERT_NE(edit, nullptr);
  ASSERT_NE(edit->GetSkinFont(), nullptr);
  LOGFONT lf{};
  ASSERT_TRUE(edit->GetSkinFont()->GetLogFont(&lf));
  EXPECT_EQ(std::string(lf.lfFaceName), std::string("Sans Serif Font Name Longer Than Thirty One").substr(0, 31));
  EXPECT_EQ(lf.lfHeight, 13);
  EXPECT_EQ(edit->GetBkColor(), 0xFFFFFFu);
  EXPECT_EQ(edit->GetTextColor(), 0xFFFFFFu);  // no "textcolor": the background's value
}

}  // namespace
