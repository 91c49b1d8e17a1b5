#pragma once
// What the tests of the generic controls share: the application, the staged data of
// the build (bitmap resources) and a window that records what its controls tell it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "tests/support/TestPaths.h"
#include "ui/Skin.h"

namespace kv::test {

struct Told {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A frameless top-level window that keeps every message from WM_USER up, every
// WM_COMMAND and WM_NOTIFY, and draws owner-drawn items through the objects.
class RecordingParent : public CWnd {
 public:
  std::vector<Told> told;
  std::vector<Told> Only(UINT message) const {
    std::vector<Told> out;
    for (const Told& t : told)
      if (t.message == message) out.push_back(t);
    return out;
  }
  std::vector<UINT> UserMessages() const {
    std::vector<UINT> out;
    for (const Told& t : told)
      if (t.message >= WM_USER) out.push_back(t.message);
    return out;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message >= WM_USER || message == WM_COMMAND || message == WM_NOTIFY) told.push_back({message, w, l});
    return CWnd::WindowProc(message, w, l);
  }
};

// Makes the staged skin `name` ("TEST", "STANDARD") current and reads its index.
inline void OpenStagedSkin(CSkinMgr& mgr, const std::string& name, XmlDocument& doc) {
  mgr.SetSkinDataPath("\\skins");
  mgr.SetCurrentSkinName(name);
  ASSERT_TRUE(mgr.LoadSkins());
  ASSERT_TRUE(mgr.SelectCurrentSkin());
  ASSERT_TRUE(mgr.GetCurrentSkin()->ReadIndexDocument(doc));
}

// The element of "wndclasses" whose `attribute` ("class", or "CLASS" for dialogs) is `name`.
inline XmlElement SkinWindowClass(const XmlDocument& doc, const std::string& attribute, const std::string& name) {
  XmlElement classes = GetChildItemByName(GetChildren(GetRootElement(doc)), "wndclasses");
  XmlCollection children = classes ? GetChildren(classes) : XmlCollection();
  return children ? FindChildByAttribute(children, attribute, name) : XmlElement();
}

class UiFixture : public testing::Test {
 protected:
  void SetUp() override {
    kv::EnsureUiApplication();
    kv::SetProgramFolder(kv::test::BinDir());
  }
  void TearDown() override {
    kv::uitest::CloseMenus();
    ReleaseCapture();
    kv::uitest::Pump();
  }
  void MakeParent(RecordingParent& parent, CRect rect = CRect(100, 100, 500, 400)) {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "Eltern", WS_POPUP | WS_VISIBLE, rect, nullptr, 0));
  }
  static void SavePicture(CWnd* wnd, const std::string& name) {
    kv::uitest::SavePng(kv::uitest::Grab(wnd), kv::uitest::ArtefactFolder() / (name + ".png"));
  }
};

}  // namespace kv::test
