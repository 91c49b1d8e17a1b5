#pragma once
// The test skin's control window with one control of every kind, built for the tests of
// the skinned controls; timers run on a clock the tests advance by hand.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/ui/CmdUI.h"
#include "platform/ui/UiTest.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ControlTimers.h"
#include "ui/Skin.h"
#include "ui/SkinControls.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLDibWnd.h"
#include "ui/XMLEdit.h"

namespace kv::test {


inline constexpr COLORREF kZoneColor[] = {255, 65280, 16711680, 8421504, 65535};

// The skinned window under test; keeps every WM_COMMAND its controls post. Edits and
// auto-repeat buttons are not kinds of the skinned window's factory; like the skinned
// dialog and the skinned scroll bar, the test window makes them itself.
class RecordingDibWnd : public CXMLDibWnd {
 public:
  std::vector<Told> commands;
  // The window's command table, when a test gives it one.
  std::function<BOOL(UINT id, int code, CCmdUI* cmdUI, bool probe)> commandTable;
  // The menu data of every menu the window was told about before it showed.
  std::vector<uintptr_t> menuDataSeen;

  BOOL OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, bool probe) override {
    if (commandTable && commandTable(id, code, cmdUI, probe)) return TRUE;
    return CXMLDibWnd::OnCmdMsg(id, code, cmdUI, probe);
  }

  CWnd* CreateControlFromNode(const XmlElement& element, BOOL asChild) override {
    CWnd* made = nullptr;
    const std::string name = element ? GetTagName(element) : std::string();
    if (name == "edit")
      made = CXMLEdit::CreateFromNode(this, element);
    else if (name == "timerbmpbutton")
      made = CXMLTimerBitmapButton::CreateFromNode(this, element, asChild);
    else
      return CXMLDibWnd::CreateControlFromNode(element, asChild);
    if (made) AddChild(made, nullptr);
    return made;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message == WM_COMMAND) commands.push_back({message, w, l});
    if (message == WM_INITMENUPOPUP && w) {
      MENUINFO info{sizeof(MENUINFO), MIM_MENUDATA, 0, 0, nullptr, 0, 0};
      if (reinterpret_cast<CMenu*>(w)->GetMenuInfo(&info)) menuDataSeen.push_back(info.dwMenuData);
    }
    return CXMLDibWnd::WindowProc(message, w, l);
  }
};

inline XmlElement ChildByClass(const XmlElement& parent, const std::string& cls) {
  XmlCollection children = GetChildren(parent);
  return children ? FindChildByAttribute(children, "class", cls) : XmlElement();
}

class SkinControlsFixture : public kv::test::UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    kv::RegisterSkinnedControls();
    kv::ControlTimers::Install(&clock_);
    ASSERT_NO_FATAL_FAILURE(OpenStagedSkin(mgr_, "TEST", doc_));
    XmlElement node = SkinWindowClass(doc_, "class", "controlwnd");
    ASSERT_TRUE(node);
    wnd_ = new RecordingDibWnd;
    wnd_->SetSkinNode(node);
    wnd_->SetSize(300, 200);
    ASSERT_TRUE(wnd_->CreateEx(0, nullptr, "Knöpfe", WS_POPUP | WS_VISIBLE, CRect(50, 50, 350, 250), nullptr, 0));
    kv::uitest::Pump();
  }
  void TearDown() override {
    if (wnd_ && wnd_->GetSafeHwnd()) wnd_->DestroyWindow();
    kv::ControlTimers::Install(nullptr);
    UiFixture::TearDown();
  }
  template <typename T = CXMLBitmapButton>
  T* Button(int id) {
    return dynamic_cast<T*>(wnd_->FindChildById(id));
  }
  // Draws the window and answers the zone the button drew and the colour at its middle.
  // The mouse leaves first, so no hover look mixes in.
  std::pair<int, COLORREF> Drawn(CXMLBitmapButton* button) {
    kv::uitest::MouseMove(CPoint(600, 600));
    kv::uitest::Pump();
    button->Invalidate(TRUE);
    kv::uitest::Pump();
    const kv::uitest::Picture pic = kv::uitest::Grab(button);
    return {button->GetCurrentZoneIndex(), pic.At(2, 2)};
  }
  std::vector<WPARAM> Commands() {
    kv::uitest::Pump();
    std::vector<WPARAM> out;
    for (const Told& t : wnd_->commands) out.push_back(t.wParam);
    return out;
  }

  CSkinMgr mgr_;
  XmlDocument doc_;
  RecordingDibWnd* wnd_ = nullptr;
  kv::ManualControlTimers clock_;
};

}  // namespace kv::test
