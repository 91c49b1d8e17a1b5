// Feeds random bytes to the readers of the shape objects and the integer counter: the
// first byte chooses the side's XML (a "page" element read through the object factory
// into a side) or an archive of a rectangle kind, a polygon or a counter. Damaged input
// must be skipped or end in kv::ArchiveError, never crash; what was read is measured,
// hit-tested, dragged, drawn on screen, scaled and printed, and must write and read
// back alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>

#include "document/XmlSheet.h"
#include "editor/LoadingVersion.h"
#include "foundation/Xml.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/IntCounter.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "platform/gfx/DeviceContext.h"

namespace {

bool SmallBox(const CRect& box) {
  return int64_t(box.Width()) * box.Height() <= (int64_t(1) << 18) && box.Width() <= 4096 && box.Height() <= 4096;
}

// Objects whose boxes are this large build large pictures and regions. A polygon read
// from an archive keeps its points apart from its frame: they count too.
bool SmallEnough(const CDrawObj& object) {
  if (!SmallBox(object.GetExtentWithShadow())) return false;
  const auto* poly = dynamic_cast<const CDrawPoly*>(&object);
  return !poly || (SmallBox(poly->GetPoints().GetBoundingRect()) && SmallBox(poly->GetTrackPoints().GetBoundingRect()));
}

class NullView : public kv::DrawObjView {
 public:
  explicit NullView(CDC* dc) : dc_(dc) {}
  CPoint GetPageOrigin() const override { return CPoint(3, 4); }
  CPoint& DragStart() override { return start_; }
  bool IsTracking() const override { return true; }
  CDC* GetTrackerDC() override { return dc_; }
  void ReleaseTrackerDC(CDC*) override {}
  void InvalidateDrawObj(CDrawObj*) override {}

 private:
  CDC* dc_;
  CPoint start_{kv::kNoDragStart, kv::kNoDragStart};
};

void Exercise(CDrawObj& object, CDC& dc) {
  for (int handle = 0; handle <= 11; ++handle) {
    object.GetHandle(handle);
    object.GetHandleCursor(handle);
  }
  object.HitTestHandles(CPoint(10, 10), true);
  object.GetDiagonalAngle();
  const bool small = SmallEnough(object);
  object.HitTestPoint(CPoint(10, 10));
  object.Intersects(CRect(0, 0, 50, 0));
  object.Intersects(CRect(-3, 5, 20, 9));
  // Regions and pictures of huge shapes are correct but slow to build: they tell the
  // fuzzer nothing.
  if (!small) return;
  object.PrepareContent();
  object.DrawInClip(CRect(0, 0, 64, 64), &dc);
  object.Scale(&dc, 0.5f, 0.25f);
  if (auto* rect = dynamic_cast<CDrawRect*>(&object)) rect->PrintShape(&dc, CRect(1, 2, 40, 30));
  if (auto* poly = dynamic_cast<CDrawPoly*>(&object)) poly->PrintShape(&dc, CPoint(1, 2), CSize(3, 3));
  NullView view(&dc);
  const CRect frame = object.GetRect();
  object.MoveHandleTo(10, CPoint(frame.left + 3, frame.top + 5), &view, false);
  // The base's proportional drag of turned frames is not this target's business.
  const auto* rect = dynamic_cast<const CDrawRect*>(&object);
  object.MoveHandleTo(1, CPoint(frame.left - 7, frame.top + 2), &view, rect && rect->IsLine());
  object.TrackResize(CRect(frame.left, frame.top, frame.right + 9, frame.bottom + 4));
  object.DrawTracker(&view);
  // A drag that ended far away would make the committed shape's pictures huge.
  const CRect track = object.GetTrackRect();
  if (std::abs(int64_t(track.Width())) <= 512 && std::abs(int64_t(track.Height())) <= 512) object.CommitTrackRect();
}

std::string TextOf(const CXmlSheet& sheet) {
  XmlDocument doc;
  CreateXmlDocument(doc);
  InitXmlDocument(doc, "PAGES", "");
  AddChild(GetRootElement(doc), sheet.WriteXml(doc), 0);
  size_t size = 0;
  kv::GlobalMemory memory = SaveXmlDocumentToMemory(doc, size);
  return std::string(memory.View().substr(0, size));
}

void ReadSide(const uint8_t* data, size_t size, CDC& dc) {
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(data, size);
  XmlDocument doc = LoadXmlDocumentFromMemory(block, size);
  if (!doc) return;
  CXmlSheet sheet;
  sheet.ReadXml(GetRootElement(doc));
  const std::string first = TextOf(sheet);
  for (const auto& object : sheet.GetObjectList())
    if (object) Exercise(*object, dc);

  // What was read writes the same after reading it back.
  kv::GlobalMemory again = kv::GlobalMemory::CopyOf(first);
  XmlDocument reread = LoadXmlDocumentFromMemory(again, first.size());
  if (!reread) __builtin_trap();
  CXmlSheet copy;
  copy.ReadXml(GetChildItem(GetChildren(GetRootElement(reread)), 0));
  if (TextOf(copy) != first) __builtin_trap();
}

template <typename T>
void RoundTrip(CArchive& in, CDC& dc) {
  T object;
  object.Serialize(in);
  std::string stored;
  {
    CArchive out(&stored);
    object.Serialize(out);
  }
  T again;
  CArchive back(stored);
  again.Serialize(back);
  std::string restored;
  {
    CArchive out(&restored);
    again.Serialize(out);
  }
  if (restored != stored) __builtin_trap();
  if constexpr (std::is_base_of_v<CDrawObj, T>) Exercise(again, dc);
}

void ReadArchive(const uint8_t* data, size_t size, uint8_t choice, CDC& dc) {
  static const char* const versions[] = {"1.0", "2.0", "4.0", "10.0"};
  kv::SetLoadingVersion(versions[(choice >> 4) & 3]);
  CArchive in(data, size);
  try {
    switch ((choice >> 1) & 3) {
      case 0:
        RoundTrip<CDrawRect>(in, dc);
        break;
      case 1:
        RoundTrip<CDrawPoly>(in, dc);
        break;
      case 2: {
        CIntCounter counter;
        counter.Serialize(in);
        counter.Advance(int32_t(choice) - 128);
        counter.GetText();
        break;
      }
      default: {
        std::unique_ptr<CObject> object(in.ReadObject(nullptr));
        if (auto* shape = dynamic_cast<CDrawObj*>(object.get())) Exercise(*shape, dc);
        break;
      }
    }
  } catch (const kv::ArchiveError&) {
  }
  kv::SetLoadingVersion(kv::kFileFormatVersion);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kv::MessageRecorder* quiet = new kv::MessageRecorder();
  static CDC* canvas = [] {
    auto* dc = new CDC();
    dc->CreateCompatibleDC(nullptr);
    static CBitmap bitmap;
    bitmap.CreateCompatibleBitmap(dc, 64, 64);
    dc->SelectObject(&bitmap);
    return dc;
  }();
  quiet->Clear();
  if (size < 1) return 0;
  if (data[0] & 1)
    ReadArchive(data + 1, size - 1, data[0], *canvas);
  else
    ReadSide(data + 1, size - 1, *canvas);
  return 0;
}
