// The picture tip of the template views: drawn whenever the mouse comes to rest on a
// template. The shadow is read and written pixel by pixel, so its cost is the one to
// watch; it touches only the five rings at the edges, not the whole tip.
#include <benchmark/benchmark.h>

#include <memory>

#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/Wnd.h"
#include "ui/ToolTipContext.h"

namespace {

void PictureTip(benchmark::State& state) {
  kv::EnsureUiApplication();
  CXTPToolTipContext context;
  context.SetStyle(6);
  context.SetTipBkColor(RGB(60, 84, 104));
  context.SetTipTextColor(RGB(255, 255, 255));
  auto* tip = dynamic_cast<CXTPToolTipContext::CKVToolTip*>(context.GetToolTip());
  if (!tip) {
    state.SkipWithError("no tip window");
    return;
  }
  CTransPicture picture;
  picture.m_pImage = CPictureInfo::CreateFilled(CSize(300, 200), RGB(200, 120, 40), 24);
  picture.m_pMask = CPictureInfo::CreateFilled(CSize(300, 200), RGB(255, 255, 255), 24);
  tip->SendMessage(WM_XTP_SETTOOLTIPPICTURE, 0, LPARAM(&picture));
  const CXTPToolTipToolItem tool{nullptr, 1, CRect(), "Hochzeitskarte \"Rosen\", Doppelkarte A5, 4 Seiten", {}, {}};

  const CRect rect(0, 0, 480, 360);
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bits;
  bits.CreateCompatibleBitmap(&dc, rect.Width(), rect.Height());
  CBitmap* old = dc.SelectObject(&bits);
  dc.SelectObject(context.GetFont());
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(context.GetTipTextColor());
  for (auto _ : state) {
    dc.FillSolidRect(&rect, RGB(240, 240, 240));
    tip->DrawBackground(&dc, &tool, rect);
    tip->DrawContent(&dc, &tool, rect);
    benchmark::DoNotOptimize(dc.GetPixel(10, 10));
  }
  state.SetItemsProcessed(state.iterations() * rect.Width() * rect.Height());
  dc.SelectObject(old);
}

BENCHMARK(PictureTip)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
