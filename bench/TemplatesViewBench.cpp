// The editing view while one object is dragged over a side of 200 objects at 100 % in
// a 1920 × 1080 window: one mouse move with the repaint it causes.
//
// Build optimised and run from the build tree (offscreen, no display needed):
//   QT_QPA_PLATFORM=offscreen build-rel/bench/bench_TemplatesViewBench
#include <benchmark/benchmark.h>

#include <memory>

#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"
#include "platform/ui/Wnd.h"
#include "shell/app/PavrinoApp.h"
#include "shell/editing/DrawTool.h"
#include "shell/editing/TemplatesView.h"
#include "tests/document/DocumentTestSupport.h"
#include "undo/SelectionCommands.h"
#include "undo/UndoManager.h"

namespace {

void BM_DragRepaintOverBusySide(benchmark::State& state) {
  kv::EnsureUiApplication();
  CPavrinoApp app;
  UndoRedo::CManager undo;
  kv::test::TestCategory category(1, false);
  app.SetCurrentProject(new CXmlProject(&category));
  CTemplatesView::Register();
  CXmlSheet* sheet = CTemplatesView::GetCurrentSheet();
  for (int i = 0; i < 200; ++i) {
    const int x = (i % 20) * 100, y = (i / 20) * 140;
    auto shape = std::make_unique<CDrawRect>(CRect(x, y, x + 90, y + 120));
    shape->SetFillColor(RGB(40 + i % 200, 120, 200));
    sheet->AddObject(std::move(shape), true);
  }
  auto* view = new CTemplatesView;
  view->CreateEx(0, nullptr, "Seite", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1920, 1080), nullptr, 0);
  view->ApplyZoom(100);
  CDrawTool::SetCurrentToolId(CDrawTool::kSelectTool);
  kv::PumpUiEvents();

  // Press on the first object, then move it back and forth.
  const CPoint start(145, 160);
  view->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(start.x, start.y));
  int step = 0;
  for (auto _ : state) {
    const int dx = (step++ % 40) * 5;
    view->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(start.x + dx, start.y + dx / 2));
    view->UpdateWindow();
    kv::PumpUiEvents();
  }
  view->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(start.x, start.y));
  view->DestroyWindow();
  UndoRedo::SetSelectionTargetLookup(nullptr);
  undo.ClearAll();
  app.SetCurrentProject(nullptr);
}
BENCHMARK(BM_DragRepaintOverBusySide)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
