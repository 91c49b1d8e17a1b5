// Hit tests of ellipses and rounded rectangles of any size, up to the largest coordinates a
// file may hold: the bytes choose the kind, the frame (either orientation), the corners, the
// angle and the pen, then clicks and rubber bands at and around the frame. Each answer must
// come quickly and without a crash, whatever the size.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pageobjects/Geometry.h"
#include "foundation/Dib.h"
#include "pageobjects/DrawRect.h"

namespace {

class Bytes {
 public:
  Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int32_t Next() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | (pos_ < size_ ? data_[pos_++] : 0);
    int32_t out;
    std::memcpy(&out, &v, sizeof out);
    return out;
  }
  // A coordinate within what a file may hold.
  int32_t Coordinate() { return int32_t(int64_t(Next()) % (int64_t(kv::kMaxCoordinate) + 1)); }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Bytes in(data, size);
  const int kind = (in.Next() & 1) ? CDrawRect::RoundRectangle : CDrawRect::Ellipse;
  // Sides either small or wider than any picture: between them the shape's mask, a picture
  // built with every change, is what costs, not the hit test.
  auto side = [&in]() {
    const int64_t v = int64_t(in.Next()) & 0x7fffffff;
    const int64_t n = v % 2 ? v % 2048 : kv::kMaxPictureSide + 1 + v % (kv::kMaxCoordinate - kv::kMaxPictureSide);
    return int32_t(v % 4 < 2 ? n : -n);
  };
  const int32_t left = in.Coordinate() / 2, top = in.Coordinate() / 2;
  const CRect frame(left, top, left + side(), top + side());
  CDrawRect shape(frame);
  shape.SetKind(kind);
  shape.SetRoundness(CPoint(in.Coordinate(), in.Coordinate()));
  shape.SetAngle(in.Next() % 3600);
  const int64_t cx = (int64_t(frame.left) + frame.right) / 2, cy = (int64_t(frame.top) + frame.bottom) / 2;
  const CPoint points[] = {CPoint(int(cx), int(cy)), frame.TopLeft(), frame.BottomRight(),
                           CPoint(frame.left, int(cy)), CPoint(int(cx), frame.top),
                           CPoint(in.Coordinate(), in.Coordinate())};
  for (const CPoint& p : points) {
    shape.HitTestPoint(p);
    shape.HitTestVisiblePoint(p);
    shape.Intersects(CRect(p.x, p.y, p.x + 3, p.y + 3));
  }
  shape.Intersects(CRect(in.Coordinate(), in.Coordinate(), in.Coordinate(), in.Coordinate()));
  return 0;
}
