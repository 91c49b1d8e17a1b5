#ifndef KV_TESTS_SAMPLE_KINDS_H
#define KV_TESTS_SAMPLE_KINDS_H
// Two small page-object kinds for the tests and the side benchmark, standing in for the
// real rectangle and picture objects until those exist: a filled turned rectangle and a
// generated picture stretched into the frame. Both draw through the base drawing chain
// (shadow, blending, DrawContent) and build their shape mask as kinds do.
//
// Include this header from exactly one source file of a program, with
// KV_SAMPLE_KINDS_IMPLEMENTATION defined there, and from any number without it.
#include <cstring>
#include <memory>
#include <string>

#include "foundation/Dib.h"
#include "foundation/GraphicsHelpers.h"
#include "foundation/PictureInfo.h"
#include "foundation/Xml.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/Geometry.h"
#include "pageobjects/ObjectFactory.h"
#include "platform/gfx/DeviceContext.h"

namespace kv::test {

// An 8-bit mask (0xFF inside) of the frame turned by `angle`, one pixel per document
// unit of the turned frame's bounding box.
inline std::unique_ptr<CPictureInfo> TurnedRectMask(const CRect& frame, int angle) {
  CRect normal = frame;
  normal.NormalizeRect();
  const CRect box = angle ? GetRotatedBoundingRect(normal, angle) : normal;
  if (box.IsRectEmpty()) return nullptr;
  CDC dc;
  dc.CreateCompatibleDC(nullptr);
  CBitmap bitmap;
  bitmap.CreateCompatibleBitmap(&dc, box.Width(), box.Height());
  CBitmap* old = dc.SelectObject(&bitmap);
  POINT corners[4];
  kv::GetRotatedCorners(normal, angle, corners);
  for (POINT& p : corners) {
    p.x -= box.left;
    p.y -= box.top;
  }
  CBrush white(0xFFFFFF);
  dc.SelectObject(&white);
  dc.SelectStockObject(NULL_PEN);
  dc.Polygon(corners, 4);
  dc.Flush();
  dc.SelectObject(old);
  // 24-bit rows read back and folded into 8 bits.
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = box.Width();
  h.biHeight = box.Height();
  h.biPlanes = 1;
  h.biBitCount = 24;
  std::vector<uint8_t> rows(size_t(DibLineBytes(box.Width(), 24)) * size_t(box.Height()));
  bitmap.GetDIBits(0, box.Height(), rows.data(), h);
  auto mask = CPictureInfo::CreateFilled(CSize(box.Width(), box.Height()), 0, 8);
  if (!mask) return nullptr;
  mask->NormalizeGrayPalette();
  for (int y = 0; y < box.Height(); ++y) {
    const uint8_t* src = rows.data() + size_t(y) * DibLineBytes(box.Width(), 24);
    uint8_t* dst = mask->GetBits() + size_t(y) * mask->GetBytesPerLine();
    for (int x = 0; x < box.Width(); ++x) dst[x] = src[3 * x] ? 0xFF : 0;
  }
  return mask;
}

}  // namespace kv::test

// A filled rectangle turned by the object's angle, written as "rectangle".
class CSampleRect : public CDrawObj {
  DECLARE_SERIAL(CSampleRect)

 public:
  CSampleRect() = default;
  explicit CSampleRect(const CRect& rect) : CDrawObj(rect) {}

  void DrawContent(CDC* dc, bool, const CRect& rect, const CRect&, bool) override {
    POINT corners[4];
    kv::GetRotatedCorners(rect, m_nAngle, corners);
    CBrush brush(m_logbrush.lbColor);
    CBrush* oldBrush = dc->SelectObject(&brush);
    CGdiObject* oldPen = dc->SelectStockObject(NULL_PEN);
    dc->Polygon(corners, 4);
    dc->SelectObject(static_cast<CPen*>(oldPen));
    dc->SelectObject(oldBrush);
  }
  std::unique_ptr<CPictureInfo> CreateMaskForRect(bool, const CRect& rect) override {
    return kv::test::TurnedRectMask(rect, m_nAngle);
  }
  XmlElement WriteXml(const XmlDocument& doc) override {
    XmlElement element = CDrawObj::WriteXml(doc);
    SetAttribute(element, "type", "rectangle");
    return element;
  }
  void ReadXml(const XmlElement& element) override {
    CDrawObj::ReadXml(element);
    UpdateMask();
  }
  std::unique_ptr<CDrawObj> Clone() const override {
    auto copy = std::make_unique<CSampleRect>(m_rect);
    CloneInto(*copy, true);
    return copy;
  }
};

// A generated gradient picture stretched into the (unturned) frame, written as "picture"
// with its seed colour in "properties". The picture is made when the object is prepared.
class CSamplePicture : public CDrawObj {
  DECLARE_SERIAL(CSamplePicture)

 public:
  CSamplePicture() = default;
  explicit CSamplePicture(const CRect& rect) : CDrawObj(rect) {}

  bool PrepareContent() override {
    if (m_picture) return true;
    constexpr int kSide = 64;
    m_picture = CPictureInfo::CreateFilled(CSize(kSide, kSide), m_seed, 24);
    if (!m_picture) return false;
    for (int y = 0; y < kSide; ++y) {
      uint8_t* row = m_picture->GetBits() + size_t(y) * m_picture->GetBytesPerLine();
      for (int x = 0; x < kSide; ++x) row[3 * x] = uint8_t(x * 4);
    }
    return true;
  }
  bool SwapOutData() override {
    ++swapOuts;
    m_picture.reset();
    return true;
  }
  uint64_t GetDataSize() const override { return m_picture ? uint64_t(m_picture->GetSize()) : 0; }
  void DrawContent(CDC* dc, bool, const CRect& rect, const CRect&, bool) override {
    if (!m_picture) return;
    const auto* info = reinterpret_cast<const BITMAPINFO*>(m_picture->GetInfoHeader());
    dc->StretchDIBits(rect.left, rect.top, rect.Width(), rect.Height(), 0, 0, m_picture->GetWidth(),
                      m_picture->GetHeight(), m_picture->GetBits(), info, DIB_RGB_COLORS, SRCCOPY);
  }
  std::unique_ptr<CPictureInfo> CreateMaskForRect(bool, const CRect& rect) override {
    return kv::test::TurnedRectMask(rect, 0);
  }
  XmlElement WriteXml(const XmlDocument& doc) override {
    XmlElement element = CDrawObj::WriteXml(doc);
    SetAttribute(element, "type", "picture");
    XmlElement properties = CreateElement(doc, XMLELEMTYPE_ELEMENT, "properties");
    SetAttribute(properties, "seed", std::to_string(int32_t(m_seed)));
    AddChild(element, properties, 4);
    return element;
  }
  void ReadXml(const XmlElement& element) override {
    CDrawObj::ReadXml(element);
    int seed = 0;
    if (GetAttributeInt(GetChildItemByName(GetChildren(element), "properties"), "seed", seed))
      m_seed = COLORREF(uint32_t(seed));
    UpdateMask();
  }
  std::unique_ptr<CDrawObj> Clone() const override {
    auto copy = std::make_unique<CSamplePicture>(m_rect);
    CloneInto(*copy, true);
    copy->m_seed = m_seed;
    return copy;
  }
  void SetSeed(COLORREF seed) { m_seed = seed; }

  int swapOuts = 0;

 private:
  COLORREF m_seed = 0x336699;
  std::unique_ptr<CPictureInfo> m_picture;
};

namespace kv::test {

// Makes the sample kinds the ones read for "rectangle" and "picture" while it lives.
class SampleKindsInPlace {
 public:
  SampleKindsInPlace()
      : rect_(kv::SetObjectKindClass("rectangle", RUNTIME_CLASS(CSampleRect))),
        picture_(kv::SetObjectKindClass("picture", RUNTIME_CLASS(CSamplePicture))) {}
  ~SampleKindsInPlace() {
    kv::SetObjectKindClass("rectangle", nullptr);
    kv::SetObjectKindClass("picture", nullptr);
  }

 private:
  const CRuntimeClass* rect_;
  const CRuntimeClass* picture_;
};

}  // namespace kv::test

#endif  // KV_TESTS_SAMPLE_KINDS_H

// Outside the guard: in a batch of files compiled together, the file that asks for the
// implementation may come after one that included the declarations.
#if defined(KV_SAMPLE_KINDS_IMPLEMENTATION) && !defined(KV_SAMPLE_KINDS_IMPLEMENTED)
#define KV_SAMPLE_KINDS_IMPLEMENTED
IMPLEMENT_SERIAL(CSampleRect, CDrawObj, 0)
IMPLEMENT_SERIAL(CSamplePicture, CDrawObj, 0)
#endif
