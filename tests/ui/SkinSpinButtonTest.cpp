// The skinned spin button with the skinned edit of its "EDIT" child as buddy.
#include "tests/ui/UiTestSupport.h"
#include "ui/XMLEdit.h"
#include "ui/XMLSpinButton.h"

namespace {

class SkinSpinButtonTest : public kv::test::UiFixture {};

// The document is handed to the caller's keep, so it outlives this call together with the element
// that is returned.
XmlElement Parse(const std::string& xml, XmlDocument& keep) {
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(xml);
  keep = LoadXmlDocumentFromMemory(block, xml.size());
  return GetRootElement(keep);
}

TEST_F(SkinSpinButtonTest, BuddyEditFromTheEditChildOnly) {
  kv::test::RecordingParent parent;
  MakeParent(parent);
  XmlDocument withDoc, withoutDoc;
  XmlElement with = Parse(R"(<spinbutton id="5" left="60" top="4" width="16" height="20">
      <EDIT id="6" left="4" top="4" width="56" height="20" text="12" fontsize="12"/></spinbutton>)", withDoc);
  XmlElement without = Parse(R"(<spinbutton id="7" left="60" top="40" width="16" height="20" visible="false"/>)",
                             withoutDoc);
  CXMLSpinButton* spin = CXMLSpinButton::CreateFromNode(with, &parent);
  ASSERT_NE(spin, nullptr);
  auto* edit = dynamic_cast<CXMLEdit*>(spin->GetBuddyEdit());
  ASSERT_NE(edit, nullptr);
  // The edit is a sibling of the spin button, not its child: both sit in the parent, and the
  // edit's position is given in the parent's coordinates.
  EXPECT_EQ(edit->GetParent(), &parent);
  EXPECT_EQ(edit->GetDlgCtrlID(), 6);
  // The skinned accessor and the spin control's own buddy must name the same window.
  EXPECT_EQ(spin->GetBuddy(), edit);

  CXMLSpinButton* bare = CXMLSpinButton::CreateFromNode(without, &parent);
  ASSERT_NE(bare, nullptr);
  // Without an EDIT child no edit is made up, and the button is still created.
  EXPECT_EQ(bare->GetBuddyEdit(), nullptr);
  EXPECT_FALSE(bare->IsWindowVisible());
  parent.DestroyWindow();
}

}  // namespace
