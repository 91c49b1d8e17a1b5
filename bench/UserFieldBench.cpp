// Drawing one printable side with 100 justified user fields at 100 % zoom into a full-HD
// memory bitmap: each field composes its text from the project's user through the user
// manager, fits its font into its frame and paints its line, as the editor does when a
// page of address labels is shown.
#include <benchmark/benchmark.h>

#include <memory>

#include "albums/UserMgr.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawUserData.h"
#include "platform/gfx/DeviceContext.h"

namespace {

constexpr int kFields = 100;
const CRect kSide(0, 0, 2970, 2100);  // A4 landscape in tenths of a millimetre

void DrawJustifiedUserFields(benchmark::State& state) {
  CUserMgr users(nullptr);
  users.CreateUserDataItems();
  CXmlProject project;
  project.SetUser(std::make_unique<CUser>(true));
  auto page = project.CreatePage();
  page->AddSheet(page->CreateSheet());
  page->SetCurrentSheet(0);
  project.AddPage(std::move(page));
  CXmlSheet* sheet = project.GetPage(0)->GetSheet(0);
  // Ids 0 to 37 are the user's own items; composite ones among them.
  for (int i = 0; i < kFields; ++i) {
    const int x = (i % 5) * 590, y = (i / 5) * 105;
    auto field = std::make_unique<CDrawUserData>(CRect(x + 10, y + 5, x + 580, y + 100), i % 38);
    field->SetJustified(true);
    field->SetTextEffect(i % 3 == 0 ? 1 : 0);
    if (i % 7 == 0) field->SetTextAngle(50);
    sheet->AddObject(std::move(field), false);
  }
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, 1920, 1080);
  dc.SelectObject(&bitmap);
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(254, 254);
  dc.SetViewportExt(96, 96);
  for (auto _ : state) {
    dc.FillSolidRect(&kSide, RGB(255, 255, 255));
    for (const auto& obj : sheet->GetObjectList()) obj->DrawContent(&dc, false, obj->GetRect(), kSide, false);
    dc.Flush();
  }
  state.counters["fields"] = double(sheet->GetObjectList().size());
}

BENCHMARK(DrawJustifiedUserFields)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
