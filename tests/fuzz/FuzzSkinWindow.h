#pragma once
// What the fuzz targets of skinned windows share: the skin element read from the fuzzer's
// bytes, and a skinned pop-up built from it that is exercised, resized and destroyed.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "foundation/Xml.h"
#include "platform/GlobalMemory.h"
#include "platform/MessageBox.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/Wnd.h"
#include "ui/SkinControls.h"
#include "ui/XMLDibWnd.h"

namespace kv::fuzz {

// The bytes as a skin element (null when they are no XML), read into `doc`. The first
// call sets up the user interface and the skinned controls; message boxes are recorded,
// never shown.
inline XmlElement ReadSkinElement(const uint8_t* bytes, size_t size, XmlDocument& doc) {
  static bool ready = [] {
    kv::EnsureUiApplication();
    kv::RegisterSkinnedControls();
    return true;
  }();
  (void)ready;
  static kv::MessageRecorder messages;
  messages.Clear();
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(bytes, size);
  doc = LoadXmlDocumentFromMemory(block, size);
  return doc ? GetRootElement(doc) : XmlElement();
}

// A skinned window of `root`; `exercise` runs while it is shown, then it is resized to
// large, tiny and empty sizes and destroyed.
inline void RunSkinnedWindow(const XmlElement& root, const std::function<void(CXMLDibWnd*)>& exercise) {
  auto* wnd = new CXMLDibWnd;
  wnd->SetSkinNode(root);
  wnd->SetSize(320, 240);
  if (!wnd->CreateEx(0, nullptr, "Fuzz", WS_POPUP | WS_VISIBLE, CRect(0, 0, 320, 240), nullptr, 0)) {
    delete wnd;
    return;
  }
  const HWND hwnd = wnd->GetSafeHwnd();
  kv::uitest::Pump();
  if (IsWindow(hwnd)) exercise(wnd);
  const int sizes[][2] = {{400, 300}, {10, 10}, {0, 0}, {320, 240}};
  for (const auto& s : sizes)
    if (IsWindow(hwnd)) wnd->SetWindowPos(nullptr, 0, 0, s[0], s[1], SWP_NOMOVE | SWP_NOZORDER);
  kv::uitest::Pump();
  if (IsWindow(hwnd)) wnd->DestroyWindow();
  kv::uitest::Pump();
}

}  // namespace kv::fuzz
