// Skinned windows built from a skin element: the control factory, radio groups,
// tooltips, layout on resize, zones and their controls, hit tests and the destruction of
// a window tree (run under AddressSanitizer: nothing may be deleted twice).
#include <gtest/gtest.h>

#include <string>

#include "foundation/Xml.h"
#include "platform/ui/UiTest.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/SkinLayout.h"
#include "ui/XMLDibWnd.h"

namespace {

using kv::skin::IntAttr;
using kv::skin::TextAttr;

int g_alive = 0;

// A skinned control of the tests: deletes itself after its window, as skinned controls
// do, and joins radio groups.
class TestButton : public CWnd, public CXMLWndData, public CXMLRadioGroupMember {
 public:
  TestButton() { ++g_alive; }
  ~TestButton() override { --g_alive; }
  void SetRadioGroup(CXMLRadioGroupWnd* g) override { group = g; }
  CXMLRadioGroupWnd* group = nullptr;

 protected:
  void PostNcDestroy() override {
    CXMLDibWnd::ChildDeleted(this);
    delete this;
  }
};

// A control that leaves its object to the list.
class TestList : public CWnd {
 public:
  TestList() { ++g_alive; }
  ~TestList() override { --g_alive; }
};

CRect ElementRect(const XmlElement& e) {
  const int l = IntAttr(e, "left", 0), t = IntAttr(e, "top", 0);
  return CRect(l, t, l + IntAttr(e, "width", 0), t + IntAttr(e, "height", 0));
}

template <typename T>
CWnd* Make(CXMLDibWnd* parent, const XmlElement& e) {
  auto* wnd = new T;
  if constexpr (std::is_base_of_v<CXMLWndData, T>) wnd->SetSkinNode(e);
  if (!wnd->Create(nullptr, "", WS_CHILD | WS_VISIBLE, ElementRect(e), parent, UINT(IntAttr(e, "id", 0)))) {
    delete wnd;
    return nullptr;
  }
  return wnd;
}

void LayoutButton(CWnd* wnd, const CSize& base, const CSize& now) {
  auto* data = dynamic_cast<CXMLWndData*>(wnd);
  RECT out;
  if (kv::ApplySkinLayout(TextAttr(data->GetSkinNode(), "layoutdll"), TextAttr(data->GetSkinNode(), "layoutfn"),
                          base.cx, base.cy, now.cx, now.cy, ElementRect(data->GetSkinNode()), out))
    wnd->MoveWindow(&out, TRUE);
}

XmlElement Parse(const std::string& xml, XmlDocument& keep) {
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(xml);
  keep = LoadXmlDocumentFromMemory(block, xml.size());
  return GetRootElement(keep);
}

CRect ChildRect(CWnd* wnd) {
  CRect r;
  wnd->GetWindowRect(&r);
  wnd->GetParent()->ScreenToClient(&r);
  return r;
}

class SkinWindowTest : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    g_alive = 0;
    CXMLDibWnd::RegisterControl("testbutton", {[](CXMLDibWnd* p, const XmlElement& e, BOOL) { return Make<TestButton>(p, e); },
                                               LayoutButton, true, true});
    CXMLDibWnd::RegisterControl("testlist", {[](CXMLDibWnd* p, const XmlElement& e, BOOL) { return Make<TestList>(p, e); },
                                             nullptr, true, false});
    CXMLDibWnd::RegisterControl("testbar", {[](CXMLDibWnd* p, const XmlElement& e, BOOL) { return Make<TestButton>(p, e); },
                                            nullptr, false, true});
  }
  void TearDown() override {
    CXMLDibWnd::UnregisterControl("testbutton");
    CXMLDibWnd::UnregisterControl("testlist");
    CXMLDibWnd::UnregisterControl("testbar");
    UiFixture::TearDown();
  }

  // A top-level skinned window from `xml`; it deletes itself when destroyed.
  CXMLDibWnd* MakeWindow(const std::string& xml, XmlDocument& doc, int width, int height) {
    auto* wnd = new CXMLDibWnd;
    wnd->SetSkinNode(Parse(xml, doc));
    wnd->SetSize(width, height);
    if (!wnd->CreateEx(0, nullptr, "Skin", WS_POPUP | WS_VISIBLE, CRect(50, 50, 50 + width, 50 + height),
                       nullptr, 0)) {
      delete wnd;
      return nullptr;
    }
    return wnd;
  }
};

const char* const kMain = R"(<window width="200" height="100">
  <TestButton id="1" left="150" top="10" width="40" height="20" layoutdll="layout" layoutfn="AnchorRight" tooltip="Eins"/>
  <ZONES>
    <zone width="200" height="100">
      <unit type="color" src="255" parentsize="true"/>
      <borderunit left="180" top="80" width="20" height="20" hotspot="9"/>
      <borderunit left="0" top="90" width="200" height="10" hotspot="8"/>
    </zone>
    <zone width="120" height="60"/>
  </ZONES>
  <gadget id="99" left="0" top="0" width="5" height="5"/>
  <testlist id="2" left="0" top="40" width="50" height="50" layoutdll="layout" layoutfn="StretchBoth"/>
  <testbar id="7" left="0" top="0" width="10" height="10" tooltip="ignored"/>
  <radiowndgroup>
    <testbutton id="3" left="60" top="40" width="10" height="10"/>
    <TESTBUTTON id="4" left="70" top="40" width="10" height="10" tooltip="Vier"/>
    <tEsTbUtToN id="5" left="80" top="40" width="10" height="10"/>
  </radiowndgroup>
  <window id="6" left="10" top="60" width="100" height="30" layoutdll="layout" layoutfn="StretchWidth">
    <testbutton id="61" left="80" top="5" width="10" height="10" layoutdll="layout" layoutfn="AnchorRight"/>
  </window>
  <window type="frame" class="other" id="8" left="0" top="0" width="10" height="10"/>
  <window id="9" left="0" top="0" width="10" height="10" layoutdll="layout" layoutfn="NoSuchLayout"/>
</window>)";

TEST_F(SkinWindowTest, FactoryBuildsNamedControlsGroupsAndTooltips) {
  XmlDocument doc;
  CXMLDibWnd* wnd = MakeWindow(kMain, doc, 200, 100);
  ASSERT_NE(wnd, nullptr);
  // button 1, list, bar, three radio buttons, two plain windows; nothing for the unknown
  // element, the zones or the typed window the base cannot build.
  const std::vector<CWnd*> children = wnd->GetChildList();
  ASSERT_EQ(children.size(), 8u);
  EXPECT_NE(dynamic_cast<TestButton*>(wnd->FindChildById(1)), nullptr);
  EXPECT_NE(dynamic_cast<TestList*>(wnd->FindChildById(2)), nullptr);
  EXPECT_EQ(wnd->FindChildById(99), nullptr);
  EXPECT_EQ(wnd->FindChildById(8), nullptr);
  auto* nested = dynamic_cast<CXMLDibWnd*>(wnd->FindChildById(6));
  ASSERT_NE(nested, nullptr);
  EXPECT_NE(nested->FindChildById(61), nullptr);

  ASSERT_EQ(wnd->GetRadioGroups().size(), 1u);
  const CXMLRadioGroupWnd* group = wnd->GetRadioGroups()[0].get();
  ASSERT_EQ(group->members.size(), 3u);
  for (int id : {3, 4, 5}) {
    auto* b = dynamic_cast<TestButton*>(wnd->FindChildById(id));
    ASSERT_NE(b, nullptr) << id;
    EXPECT_EQ(b->group, group) << id;
  }
  // Tools for "Eins" and "Vier"; the bar's tooltip is not registered.
  EXPECT_EQ(wnd->GetToolTipCtrl().GetToolCount(), 2);
  EXPECT_EQ(wnd->GetToolTipCtrl().GetText(wnd->FindChildById(4)), "Vier");

  // No "control" units in the skin: every zone lists every skinned control (not the list).
  ASSERT_EQ(wnd->GetZoneCount(), 2u);
  for (unsigned z = 0; z < 2; ++z) {
    EXPECT_EQ(wnd->GetZone(z)->size, CSize(200, 100));
    std::vector<int> ids;
    for (const auto& u : wnd->GetZone(z)->controls) ids.push_back(u->id);
    EXPECT_EQ(ids, (std::vector<int>{1, 7, 3, 4, 5, 6, 9}));
  }
  EXPECT_EQ(wnd->GetZone(0)->controls[0]->layoutFn, "AnchorRight");
  wnd->DestroyWindow();
  EXPECT_EQ(g_alive, 0);
}

TEST_F(SkinWindowTest, ResizingMovesOnlyChildrenWithLayoutFunctions) {
  XmlDocument doc;
  CXMLDibWnd* wnd = MakeWindow(kMain, doc, 200, 100);
  ASSERT_NE(wnd, nullptr);
  CWnd* button = wnd->FindChildById(1);
  CWnd* list = wnd->FindChildById(2);
  auto* nested = dynamic_cast<CXMLDibWnd*>(wnd->FindChildById(6));
  CWnd* unknown = wnd->FindChildById(9);
  wnd->MoveWindow(50, 50, 260, 130, TRUE);
  EXPECT_EQ(ChildRect(button), CRect(210, 10, 250, 30));
  EXPECT_EQ(ChildRect(list), CRect(0, 40, 50, 90));  // lists are not moved
  EXPECT_EQ(ChildRect(nested), CRect(10, 60, 170, 90));
  EXPECT_EQ(ChildRect(unknown), CRect(0, 0, 10, 10));  // unknown layout: stays
  EXPECT_FALSE(static_cast<CXMLDibWnd*>(unknown)->ApplyLayoutFunction(CSize(200, 100), CSize(260, 130)));
  // The nested window laid out its own child for its new size.
  EXPECT_EQ(ChildRect(nested->FindChildById(61)), CRect(140, 5, 150, 15));
  // The base size stays the skin's.
  EXPECT_EQ(wnd->GetSize(), CSize(200, 100));
  wnd->DestroyWindow();
  EXPECT_EQ(g_alive, 0);
}

TEST_F(SkinWindowTest, HitTestsFromHotSpotsOnlyForTopLevelWindows) {
  XmlDocument doc;
  CXMLDibWnd* wnd = MakeWindow(kMain, doc, 200, 100);
  ASSERT_NE(wnd, nullptr);
  auto hit = [](CWnd* w, CPoint client) {
    CPoint s = kv::uitest::ToScreen(w, client);
    return int(w->SendMessage(WM_NCHITTEST, 0, MAKELPARAM(s.x, s.y)));
  };
  EXPECT_EQ(hit(wnd, CPoint(190, 95)), HTBOTTOMRIGHT);
  EXPECT_EQ(hit(wnd, CPoint(20, 95)), HTBOTTOM);
  EXPECT_EQ(hit(wnd, CPoint(100, 50)), HTCAPTION);
  CWnd* nested = wnd->FindChildById(6);
  EXPECT_EQ(hit(nested, CPoint(5, 5)), HTCLIENT);
  wnd->DestroyWindow();
}

TEST_F(SkinWindowTest, SelectZoneHidesOldAndShowsNewControls) {
  XmlDocument doc;
  CXMLDibWnd* wnd = MakeWindow(R"(<window width="200" height="100">
      <testbutton id="1" left="0" top="0" width="10" height="10"/>
      <testbutton id="2" left="20" top="0" width="10" height="10"/>
      <ZONES>
        <a width="200" height="100"><control id="1" left="0" top="0" width="10" height="10" layoutdll="l" layoutfn="KeepPosition"/></a>
        <b width="120" height="60"><control id="2" left="20" top="0" width="10" height="10" layoutdll="l" layoutfn="KeepPosition"/>
           <control id="77" left="0" top="0" width="1" height="1" layoutdll="l" layoutfn="KeepPosition"/></b>
      </ZONES></window>)",
                               doc, 200, 100);
  ASSERT_NE(wnd, nullptr);
  // The skin lists its own control units: no defaults are added.
  EXPECT_EQ(wnd->GetZone(0)->controls.size(), 1u);
  EXPECT_EQ(wnd->GetZone(0)->size, CSize(200, 100));
  CWnd* one = wnd->FindChildById(1);
  CWnd* two = wnd->FindChildById(2);
  wnd->SelectZone(1, true);
  EXPECT_EQ(wnd->GetCurrentZoneIndex(), 1);
  EXPECT_FALSE(one->IsWindowVisible());
  EXPECT_TRUE(two->IsWindowVisible());
  CRect r;
  wnd->GetWindowRect(&r);
  EXPECT_EQ(r, CRect(50, 50, 170, 110));
  wnd->SelectZone(1, true);  // current one: nothing
  wnd->SelectZone(2, true);  // beyond the count: nothing
  EXPECT_EQ(wnd->GetCurrentZoneIndex(), 1);
  EXPECT_TRUE(two->IsWindowVisible());
  wnd->SelectZone(0, true);
  EXPECT_TRUE(one->IsWindowVisible());
  EXPECT_FALSE(two->IsWindowVisible());
  wnd->DestroyWindow();
}

TEST_F(SkinWindowTest, DestroyingWindowTreesDeletesEveryObjectOnce) {
  XmlDocument doc;
  // A whole tree destroyed from the top.
  CXMLDibWnd* wnd = MakeWindow(kMain, doc, 200, 100);
  ASSERT_NE(wnd, nullptr);
  EXPECT_GT(g_alive, 0);
  wnd->DestroyWindow();
  EXPECT_EQ(g_alive, 0);

  // Children destroyed on their own first leave the parent's list; the rest go with it.
  XmlDocument doc2;
  wnd = MakeWindow(kMain, doc2, 200, 100);
  ASSERT_NE(wnd, nullptr);
  const size_t before = wnd->GetChildList().size();
  wnd->FindChildById(4)->DestroyWindow();
  wnd->FindChildById(6)->DestroyWindow();  // nested skinned window with its own child
  EXPECT_EQ(wnd->GetChildList().size(), before - 2);
  EXPECT_EQ(wnd->GetRadioGroups()[0]->members.size(), 2u);
  wnd->MoveWindow(50, 50, 220, 120, TRUE);  // layout walks only live children
  wnd->DestroyWindow();
  EXPECT_EQ(g_alive, 0);

  // Deleting the object of a live window (as a frame's owner might) destroys it once.
  XmlDocument doc3;
  wnd = MakeWindow(kMain, doc3, 200, 100);
  ASSERT_NE(wnd, nullptr);
  const size_t count = wnd->GetChildList().size();
  delete wnd->FindChildById(6);  // a nested skinned window's object deleted directly
  EXPECT_EQ(wnd->GetChildList().size(), count - 1);
  wnd->DeleteChildren();
  EXPECT_TRUE(wnd->GetChildList().empty());
  EXPECT_EQ(g_alive, 0);
  wnd->DestroyWindow();
}

TEST_F(SkinWindowTest, WindowWithoutSkinNodeIsPlain) {
  auto* wnd = new CXMLDibWnd;
  ASSERT_TRUE(wnd->CreateEx(0, nullptr, "", WS_POPUP, CRect(0, 0, 30, 30), nullptr, 0));
  EXPECT_TRUE(wnd->GetChildList().empty());
  EXPECT_EQ(wnd->GetZoneCount(), 0u);
  EXPECT_FALSE(wnd->ApplyLayoutFunction(CSize(1, 1), CSize(2, 2)));
  wnd->DestroyWindow();
}

}  // namespace
