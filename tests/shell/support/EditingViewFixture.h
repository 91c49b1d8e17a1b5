/*
 * Gives tests a live view on a fresh project and helpers to act on it as a user would. A test puts
 * shapes on the current sheet with AddShape, turns page units into client pixels with At and
 * passes these to Drag or Click, which convert them to screen positions themselves. LastLabel then
 * tells which undo command came last. The tool, the lookups and the current sheet are reached
 * through static calls, so SetUp and TearDown put shared state back around each test.
 */
#pragma once
// An editing view of 800 by 600 pixels at 100 % over the first side of a two-sided
// project, driven by Qt mouse and key events.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/UiTest.h"
#include "shell/app/PavrinoApp.h"
#include "shell/editing/DrawTool.h"
#include "shell/editing/TemplatesView.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/ui/UiTestSupport.h"
#include "undo/UndoManager.h"

namespace kv::test {

// The dialog running modally now (inside WhenModal), or null.
inline CDialog* ShownModalDialog() {
  CWnd* any = CWnd::GetActiveWindow();
  // Starts at the first sibling, not at the active window, so the dialog need not be the active
  // one; without an active window the result is null.
  for (CWnd* w = any ? any->GetWindow(GW_HWNDFIRST) : nullptr; w; w = w->GetWindow(GW_HWNDNEXT))
    if (auto* dialog = dynamic_cast<CDialog*>(w); dialog && dialog->IsModal() && dialog->IsWindowVisible()) return dialog;
  return nullptr;
}

class EditingViewFixture : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    CDrawTool::SetCurrentToolId(CDrawTool::kSelectTool);
    CTemplatesView::Register();
    app_.SetCurrentProject(new CXmlProject(&category_));
    view_ = new CTemplatesView;
    ASSERT_TRUE(view_->CreateEx(0, nullptr, "Seite", WS_POPUP | WS_VISIBLE, CRect(0, 0, 800, 600), nullptr, 0));
    view_->ApplyZoom(100);
    // At adds a fixed 100 to both coordinates, so another origin would shift each click.
    ASSERT_EQ(view_->GetPageOrigin(), CPoint(100, 100));
    view_->SetFocus();
    kv::uitest::Pump();
  }
  void TearDown() override {
    // TearDown also runs after a failed assertion in SetUp, when the view may have no window.
    if (view_ && view_->GetSafeHwnd()) view_->DestroyWindow();
    CDrawTool::SetCurrentToolId(CDrawTool::kSelectTool);
    UndoRedo::SetSelectionTargetLookup(nullptr);
    CTemplatesView::SetDropItemLookup(nullptr);
    undo_.ClearAll();
    // The project was given the address of category_, which is destroyed before app_ because
    // members go in reverse order.
    app_.SetCurrentProject(nullptr);
    UiFixture::TearDown();
  }
  template <class Kind = CDrawRect>
  Kind* AddShape(const CRect& rect) {
    auto shape = std::make_unique<Kind>(rect);
    // Taken before the move below, which leaves shape empty.
    Kind* raw = shape.get();
    CTemplatesView::GetCurrentSheet()->AddObject(std::move(shape), true);
    return raw;
  }
  // Client pixels at 100 %: page units plus the page origin.
  static CPoint At(int pageX, int pageY) { return CPoint(pageX + 100, pageY + 100); }
  CPoint Screen(CPoint client) { return kv::uitest::ToScreen(view_, client); }
  void Drag(CPoint from, CPoint to, unsigned mods = kv::uitest::kNone) {
    kv::uitest::MouseDown(Screen(from), kv::uitest::kLeft, mods);
    // A stop halfway: from (110, 110) to (150, 130) it lies at (130, 120).
    kv::uitest::MouseMove(Screen(CPoint((from.x + to.x) / 2, (from.y + to.y) / 2)), kv::uitest::kLeft, mods);
    kv::uitest::MouseMove(Screen(to), kv::uitest::kLeft, mods);
    kv::uitest::MouseUp(Screen(to), kv::uitest::kLeft, mods);
    kv::uitest::Pump();
  }
  void Click(CPoint at, unsigned mods = kv::uitest::kNone) { Drag(at, at, mods); }
  std::string LastLabel() const {
    const UndoRedo::CCommand* last = undo_.GetUndoList().GetTail();
    return last ? last->GetLabel() : std::string();
  }
  CXmlSheet* Sheet() const { return CTemplatesView::GetCurrentSheet(); }

  CPavrinoApp app_;
  UndoRedo::CManager undo_;
  TestCategory category_{1, true};
  CTemplatesView* view_ = nullptr;
};

}  // namespace kv::test
