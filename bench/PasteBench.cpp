// Pasting the largest clipboard a project takes: rectangles up to the project's limit of
// page objects (about 3.5 MB) into a side while one object is selected, so that each copy
// is moved and added to a selection that keeps growing. Target: under a second.
//
// Build optimised and run from the build tree (offscreen, no display needed):
//   QT_QPA_PLATFORM=offscreen build-rel/bench/bench_PasteBench
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "document/BaseProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawRect.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Wnd.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/PavrinoApp.h"
#include "shell/editing/DrawTool.h"
#include "shell/editing/PageObjectClipboard.h"
#include "shell/editing/TemplatesView.h"
#include "tests/document/DocumentTestSupport.h"
#include "undo/UndoManager.h"

namespace {

// With the selected object the side then holds as many objects as a project can.
constexpr int kObjects = CBaseProject::kMaxPageObjects - 1;

void BM_PasteUpToTheObjectLimit(benchmark::State& state) {
  kv::EnsureUiApplication();
  CPavrinoApp app;
  CInterfaceMgr intf;
  intf.SetAppMode(APPMODE_EDIT_PROJECT);
  UndoRedo::CManager undo;
  kv::test::TestCategory category(1, false);
  app.SetCurrentProject(new CXmlProject(&category));
  CTemplatesView::Register();
  auto* view = new CTemplatesView;
  view->CreateEx(0, nullptr, "Seite", WS_POPUP | WS_VISIBLE, CRect(0, 0, 1280, 800), nullptr, 0);
  CDrawTool::SetCurrentToolId(CDrawTool::kSelectTool);

  std::vector<std::unique_ptr<CDrawRect>> copies;
  std::vector<CDrawObj*> written;
  for (int i = 0; i < kObjects; ++i) {
    const int x = (i % 250) * 8, y = (i / 250) * 8;
    copies.push_back(std::make_unique<CDrawRect>(CRect(x, y, x + 6, y + 6)));
    written.push_back(copies.back().get());
  }
  std::string bytes;
  kv::shell::WritePageObjects(written, bytes);
  state.counters["bytes"] = double(bytes.size());
  OpenClipboard(nullptr);
  EmptyClipboard();
  SetClipboardData(CTemplatesView::GetClipboardFormat(), kv::GlobalMemory::CopyOf(bytes));
  CloseClipboard();
  auto anchor = std::make_unique<CDrawRect>(CRect(0, 0, 10, 10));
  CDrawObj* selected = anchor.get();
  CTemplatesView::GetCurrentSheet()->AddObject(std::move(anchor), true);

  for (auto _ : state) {
    state.PauseTiming();
    view->ClearSelection();
    view->SelectDrawObj(selected, true);
    undo.ClearAll();
    state.ResumeTiming();
    view->OnEditPaste();
    state.PauseTiming();
    view->OnEditUndo();
    state.ResumeTiming();
  }
  view->DestroyWindow();
  UndoRedo::SetSelectionTargetLookup(nullptr);
  undo.ClearAll();
  app.SetCurrentProject(nullptr);
}
BENCHMARK(BM_PasteUpToTheObjectLimit)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
