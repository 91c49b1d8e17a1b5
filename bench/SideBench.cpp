// Loading and drawing one printable side with 200 mixed page objects at 100 % zoom into a
// full-HD memory bitmap: the side's XML is parsed, its objects are made by kind and read,
// prepared, and drawn through the drawing chain (shadows and blending included), as the
// editor does when a page is opened. The objects are the rectangle and picture kinds of
// the tests, which draw through the same chain as the real kinds.
#include <benchmark/benchmark.h>

#include <string>

#include "document/XmlSheet.h"
#include "foundation/Xml.h"
#include "platform/GlobalMemory.h"
#include "platform/gfx/DeviceContext.h"
#define KV_SAMPLE_KINDS_IMPLEMENTATION
#include "tests/pageobjects/SampleKinds.h"

namespace {

constexpr int kObjects = 200;
const CRect kSide(0, 0, 2970, 2100);  // A4 landscape in tenths of a millimetre

// Rectangles (every third turned, every fourth with a shadow, every fifth blended) and
// pictures, spread over the side.
std::string SideText() {
  CXmlSheet sheet;
  for (int i = 0; i < kObjects; ++i) {
    const int x = (i * 137) % 2500, y = (i * 89) % 1700;
    const CRect frame(x, y, x + 150 + (i % 7) * 40, y + 120 + (i % 5) * 50);
    std::unique_ptr<CDrawObj> obj;
    if (i % 2 == 0) {
      auto rect = std::make_unique<CSampleRect>(frame);
      rect->SetFillColor(RGB(uint8_t(i), uint8_t(255 - i), 128));
      obj = std::move(rect);
    } else {
      auto picture = std::make_unique<CSamplePicture>(frame);
      picture->SetSeed(RGB(uint8_t(i * 3), 90, uint8_t(i)));
      obj = std::move(picture);
    }
    if (i % 3 == 0 && i % 2 == 0) obj->SetAngle(150 + i * 10);
    obj->SetShadowShow(i % 4 == 1);
    obj->SetBlendingEnable(i % 5 == 2);
    obj->SetBlendingMode(i % 3);
    obj->SetId(i);
    sheet.AddObject(std::move(obj), false);
  }
  XmlDocument doc;
  CreateXmlDocument(doc);
  InitXmlDocument(doc, "page", "");
  XmlElement root = GetRootElement(doc);
  XmlElement page = sheet.WriteXml(doc);
  AddChild(root, page, 0);
  size_t size = 0;
  kv::GlobalMemory memory = SaveXmlDocumentToMemory(doc, size);
  return std::string(memory.View().substr(0, size));
}

void LoadAndDrawSide(benchmark::State& state) {
  kv::test::SampleKindsInPlace kinds;
  const std::string text = SideText();
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, 1920, 1080);
  dc.SelectObject(&bitmap);
  // 100 %: one document unit is a tenth of a millimetre on a 96 dpi screen.
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt(254, 254);
  dc.SetViewportExt(96, 96);
  size_t drawn = 0;
  for (auto _ : state) {
    kv::GlobalMemory block = kv::GlobalMemory::CopyOf(text);
    XmlDocument doc = LoadXmlDocumentFromMemory(block, text.size());
    CXmlSheet sheet;
    sheet.ReadXml(GetChildItem(GetChildren(GetRootElement(doc)), 0));
    sheet.PrepareContent(nullptr);
    dc.FillSolidRect(&kSide, sheet.GetBackgroundColor());
    for (const auto& obj : sheet.GetObjectList()) obj->Draw(&dc, kSide, false);
    dc.Flush();
    drawn = sheet.GetObjectList().size();
  }
  state.counters["objects"] = double(drawn);
}

BENCHMARK(LoadAndDrawSide)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
