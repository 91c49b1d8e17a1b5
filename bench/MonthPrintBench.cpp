// Month calendars on the printer: the January calendar of the shipped wall calendar
// (Bavaria, 2026, moon phases and holiday names shown) printed cell by cell onto a page of
// the PDF target's 254 dpi, as one sheet of the calendar goes out. A sheet should take a
// small part of a second here; the printed sheet in the running program takes seconds.
#include <benchmark/benchmark.h>

#include <memory>

#include "calendar/DrawMonth.h"
#include "calendar/HolidayManager.h"
#include "foundation/Xml.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/PaintTarget.h"
#include "tests/support/TestPaths.h"

namespace {

// The first month calendar in document order: the cover has none, so it is January's.
XmlElement FirstMonthObject(const XmlElement& element) {
  std::string type;
  if (GetAttribute(element, "type", type) && type == "monthobject") return element;
  const XmlCollection children = GetChildren(element);
  for (long i = 0; i < GetChildCount(children); ++i)
    if (XmlElement found = FirstMonthObject(GetChildItem(children, i))) return found;
  return XmlElement();
}

void BM_PrintWallCalendarJanuaryAt254(benchmark::State& bench) {
  CHolidayManager holidays;
  holidays.LoadAll();
  holidays.SetCurrentCountry(1, false);
  holidays.SetCurrentRegion(2, false);
  holidays.SetCurrentYear(2026, true);
  const XmlDocument doc = LoadXmlDocument((kv::test::SourceDir() / "data/Kalender/wandkalender/tpl0.kkt/index.xml").string());
  const XmlElement element = doc ? FirstMonthObject(GetRootElement(doc)) : XmlElement();
  if (!element) {
    bench.SkipWithError("the shipped wall calendar is missing");
    return;
  }
  CDrawMonth calendar;
  calendar.ReadXml(element);
  const CRect frame = calendar.GetRect();
  calendar.SetRect(CRect(0, 0, frame.Width(), frame.Height()));
  calendar.RebuildContent(false);
  const CRect target(0, 0, frame.Width(), frame.Height());  // 254 dpi: a pixel per unit
  CDC dc;
  dc.AttachTarget(std::make_unique<kv::MemoryTarget>(254, 254));
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, target.Width() + 2, target.Height() + 2);
  dc.SelectObject(&bitmap);
  for (auto _ : bench) {
    calendar.PrintContent(&dc, &target, 0, 0, 1, 1, CRect(), 0);
    dc.Flush();
  }
}
BENCHMARK(BM_PrintWallCalendarJanuaryAt254)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
