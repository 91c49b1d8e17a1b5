/*
 * Turns stored metafile bytes into an image object and plays it into a device context. FromBytes
 * picks the format and hands over to FromWmf or FromEmf, which validate the header, copy the bytes
 * and settle two things: the frame, meaning the source area to show, and a suggested pixel size.
 * PlayMetafile later maps that frame onto a target rectangle through a canvas and runs the
 * matching record player. MetafilePlaybackWork estimates the cost beforehand from record sizes
 * alone, without drawing.
 */
#include "foundation/MetafilePlayer.h"

#include <algorithm>
#include <cmath>

#include "foundation/MetafileCanvas.h"
#include "foundation/PlaceableMetafile.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/LittleEndian.h"

namespace kv {

namespace {

constexpr uint32_t kEmfSignature = 0x464D4520u;  // " EMF"
constexpr size_t kWmfHeaderBytes = 18;
constexpr size_t kEmfHeaderBytes = 88;


// Rounds the magnitude to the nearest whole pixel and caps it at 1048576, so mirrored (negative)
// extents still give a positive size: -2.5 becomes 3.
int SizeFrom(double v) { return int(std::clamp(std::floor(std::fabs(v) + 0.5), 0.0, double(1 << 20))); }

}  // namespace

std::unique_ptr<MetafileImage> MetafileImage::FromWmf(std::string_view bytes, const CRect* placeableBox) {
  if (bytes.size() < kWmfHeaderBytes) return nullptr;
  const uint16_t type = Le16(bytes.data());
  if (type != 1 && type != 2) return nullptr;
  std::unique_ptr<MetafileImage> image(new MetafileImage);
  image->m_kind = Kind::Wmf;
  image->m_bytes.assign(bytes);

  const meta::WmfExtent extent = meta::ScanWmf(image->m_bytes);
  Frame& f = image->m_frame;
  // The window extent wins because playback maps that window onto the target. The corners keep the
  // extent's sign, so an upward y axis leaves bottom below top numerically.
  if (extent.hasWindowExt) {
    f = Frame{extent.windowOrg.x, extent.windowOrg.y, extent.windowOrg.x + extent.windowExt.x,
              extent.windowOrg.y + extent.windowExt.y};
  } else if (placeableBox && placeableBox->Width() != 0 && placeableBox->Height() != 0) {
    f = Frame{double(placeableBox->left), double(placeableBox->top), double(placeableBox->right),
              double(placeableBox->bottom)};
  } else if (extent.hasDrawing && extent.right > extent.left && extent.bottom > extent.top) {
    f = Frame{extent.left, extent.top, extent.right, extent.bottom};
  } else {
    f = Frame{0, 0, 1, 1};
  }
  // A placeable box decides the size even when the frame came from the window extent.
  if (placeableBox)
    image->m_sizePx = CSize(std::abs(placeableBox->Width()), std::abs(placeableBox->Height()));
  else
    image->m_sizePx = CSize(SizeFrom(f.Width()), SizeFrom(f.Height()));
  return image;
}

std::unique_ptr<MetafileImage> MetafileImage::FromEmf(std::string_view bytes) {
  if (bytes.size() < kEmfHeaderBytes) return nullptr;
  const char* h = bytes.data();
  const uint32_t headerSize = Le32(h + 4);
  if (Le32(h) != 1 || Le32(h + 40) != kEmfSignature || headerSize < kEmfHeaderBytes || headerSize > bytes.size() ||
      headerSize % 4 != 0)
    return nullptr;
  std::unique_ptr<MetafileImage> image(new MetafileImage);
  image->m_kind = Kind::Emf;
  image->m_bytes.assign(bytes);
  // Becomes the size of the object table during playback.
  image->m_handles = Le16(h + 56);
  image->m_devicePx = CSize(LeI32(h + 72), LeI32(h + 76));
  image->m_deviceMm = CSize(LeI32(h + 80), LeI32(h + 84));

  // The frame is kept in hundredths of a millimetre; the records draw in pixels of the
  // device the file was made on.
  const CSize px = image->m_devicePx, mm = image->m_deviceMm;
  const bool known = px.cx > 0 && px.cy > 0 && mm.cx > 0 && mm.cy > 0;
  // Pixels per hundredth of a millimetre. With 1920 px across 508 mm, a frame edge at 2540 lands
  // on pixel 96; without usable device sizes, 96 pixels per inch is assumed.
  const double sx = known ? double(px.cx) / (mm.cx * 100.0) : 96 / 2540.0;
  const double sy = known ? double(px.cy) / (mm.cy * 100.0) : 96 / 2540.0;
  Frame f{LeI32(h + 24) * sx, LeI32(h + 28) * sy, LeI32(h + 32) * sx, LeI32(h + 36) * sy};
  if (!(f.Width() > 0) || !(f.Height() > 0)) {
    // No usable frame: the bounds the drawing reaches, which are inclusive.
    f = Frame{double(LeI32(h + 8)), double(LeI32(h + 12)), double(LeI32(h + 16)) + 1, double(LeI32(h + 20)) + 1};
    // Bounds of 0 to -1 come out zero wide after the added 1, so a unit frame keeps later
    // divisions valid.
    if (!(f.Width() > 0) || !(f.Height() > 0)) f = Frame{0, 0, 1, 1};
  }
  image->m_frame = f;
  image->m_sizePx = CSize(SizeFrom(f.Width()), SizeFrom(f.Height()));
  return image;
}

std::unique_ptr<MetafileImage> MetafileImage::FromBytes(std::string_view bytes) {
  // Once both marks match, a bad header fails in FromEmf; the bytes are not retried as a Windows
  // metafile.
  if (bytes.size() >= kEmfHeaderBytes && Le32(bytes.data()) == 1 && Le32(bytes.data() + 40) == kEmfSignature)
    return FromEmf(bytes);
  if (StartsWithPlaceableKey(bytes.data(), bytes.size())) {
    PlaceableMetafileHeader header;
    if (!ReadPlaceableMetafileHeader(bytes.data(), bytes.size(), header)) return nullptr;
    const CRect box = header.Box();
    return FromWmf(bytes.substr(kPlaceableMetafileHeaderSize), &box);
  }
  return FromWmf(bytes);
}

uint64_t MetafilePlaybackWork(const MetafileImage& image, const CSize& targetPx) {
  const std::string& bytes = image.GetBytes();
  const bool wmf = image.GetKind() == MetafileImage::Kind::Wmf;
  uint64_t records = 0;
  // An enhanced header is itself a record, so that walk starts at 0.
  size_t at = wmf ? kWmfHeaderBytes : 0;
  while (at + 8 <= bytes.size()) {
    // Windows records give their size first, in 16-bit words; enhanced ones give it in bytes after
    // the type.
    const uint64_t size = wmf ? uint64_t(Le32(bytes.data() + at)) * 2 : Le32(bytes.data() + at + 4);
    // The minimum size guarantees progress, and a record running past the end stops the count.
    if (size < (wmf ? 6u : 8u) || size > bytes.size() - at) break;
    // Long records weigh more: 200 bytes count as 4.
    records += 1 + size / 64;
    at += size_t(size);
  }
  const uint64_t area = uint64_t(std::max(targetPx.cx, 0)) * uint64_t(std::max(targetPx.cy, 0)) + kMetafileRecordWork;
  // Dividing first detects overflow, so huge estimates saturate instead of wrapping to a small
  // number.
  return records > UINT64_MAX / area ? UINT64_MAX : records * area;
}

bool PlayMetafile(CDC& dc, const MetafileImage& image, const CRect& rect) {
  if (!dc.IsValid()) return false;
  POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
  // The canvas works in device pixels, so the caller's mapping is applied here, once. Width or
  // height may turn negative, which mirrors the picture.
  dc.LPtoDP(corners, 2);
  const double left = corners[0].x, top = corners[0].y;
  const double width = double(corners[1].x) - left, height = double(corners[1].y) - top;
  const MetafileImage::Frame& f = image.GetFrame();
  if (width == 0 || height == 0 || f.Width() == 0 || f.Height() == 0) return false;

  if (image.GetKind() == MetafileImage::Kind::Wmf) {
    // The window the metafile sets maps onto the target rectangle.
    meta::Canvas canvas(dc, meta::Affine{}, true);
    canvas.SetViewportOrg(left, top);
    canvas.SetViewportExt(width, height);
    canvas.SetWindowOrg(f.left, f.top);
    canvas.SetWindowExt(f.Width(), f.Height());
    meta::PlayWmfRecords(canvas, image.GetBytes());
    return true;
  }
  const double sx = width / f.Width(), sy = height / f.Height();
  // Places the frame's corner on the target's corner. A frame from 10 to 210 on a target from 50
  // to 450 gives scale 2 and offset 30, so 10 maps to 50 and 210 to 450.
  const meta::Affine output{sx, 0, 0, sy, left - f.left * sx, top - f.top * sy};
  if (!output.IsUsable()) return false;
  meta::Canvas canvas(dc, output, false);
  canvas.SetReferenceDevice(image.GetDevicePx(), image.GetDeviceMm());
  meta::PlayEmfRecords(canvas, image.GetBytes(), image.GetHandleCount());
  // True means the records were handed to the player, which reports no result of its own.
  return true;
}

}  // namespace kv
