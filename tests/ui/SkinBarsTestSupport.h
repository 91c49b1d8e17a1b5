#pragma once
// What the tests of the skinned bars, statics and lists share: a skinned window built from
// a piece of skin XML that keeps the scroll messages, commands and paints it receives.
#include <string>
#include <vector>

#include "platform/GlobalMemory.h"
#include "tests/ui/UiTestSupport.h"
#include "ui/ControlTimers.h"
#include "ui/SkinControls.h"
#include "ui/XMLDibWnd.h"
#include "ui/XMLSliderButton.h"

namespace kv::test {

inline XmlElement ParseSkinXml(const std::string& xml, XmlDocument& keep) {
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(xml);
  keep = LoadXmlDocumentFromMemory(block, xml.size());
  return GetRootElement(keep);
}

// Zones of one colour filling the control.
inline std::string FillZone(COLORREF color) {
  return "<ZONES><z0><unit type=\"color\" src=\"" + std::to_string(color) + "\" parentsize=\"true\"/></z0></ZONES>";
}

class ScrollRecordingWnd : public CXMLDibWnd {
 public:
  std::vector<Told> told;
  std::vector<UINT> notifyCodes;
  int paints = 0;
  std::vector<Told> Only(UINT message) const {
    std::vector<Told> out;
    for (const Told& t : told)
      if (t.message == message) out.push_back(t);
    return out;
  }

 protected:
  LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override {
    if (message == WM_HSCROLL || message == WM_VSCROLL || message == WM_COMMAND || message == WM_SLIDERBUTTON_POS)
      told.push_back({message, w, l});
    if (message == WM_PAINT) ++paints;
    if (message == WM_NOTIFY && l) notifyCodes.push_back(reinterpret_cast<const NMHDR*>(l)->code);
    return CXMLDibWnd::WindowProc(message, w, l);
  }
};

class SkinBarsFixture : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    kv::RegisterSkinnedControls();
    kv::ControlTimers::Install(&clock_);
  }
  void TearDown() override {
    for (HWND h : windows_)
      if (IsWindow(h)) CWnd::FromHandle(h)->DestroyWindow();
    kv::ControlTimers::Install(nullptr);
    UiFixture::TearDown();
  }
  // A skinned top-level window of the given element (its children become its controls).
  ScrollRecordingWnd* MakeWindow(const std::string& xml, CRect rect = CRect(100, 100, 500, 500)) {
    docs_.emplace_back();
    auto* wnd = new ScrollRecordingWnd;
    wnd->SetSkinNode(ParseSkinXml(xml, docs_.back()));
    wnd->SetSize(rect.Width(), rect.Height());
    EXPECT_TRUE(wnd->CreateEx(0, nullptr, "Test", WS_POPUP | WS_VISIBLE, rect, nullptr, 0));
    windows_.push_back(wnd->GetSafeHwnd());
    kv::uitest::Pump();
    return wnd;
  }
  XmlElement Element(const std::string& xml) {
    docs_.emplace_back();
    return ParseSkinXml(xml, docs_.back());
  }

  std::vector<XmlDocument> docs_{};
  std::vector<HWND> windows_;  // the windows delete their own objects
  kv::ManualControlTimers clock_;
};

}  // namespace kv::test
