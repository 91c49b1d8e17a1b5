#pragma once
// Our own player of Windows metafiles (16-bit records, placeable or plain) and enhanced
// metafiles (32-bit records) onto a device context; Linux has none. A metafile is checked
// when it is read (header, record chain) and once more, record by record, while it plays:
// every size, count and object index is held against the bytes that are really there, so
// a damaged file draws what is sound up to the damage and stops there.
//
// The picture is fitted into a rectangle the way the old interface did: a Windows
// metafile maps the window it sets (or, when it sets none, its placeable bounding box or
// else the area its drawing covers) onto the rectangle; an enhanced metafile maps its
// frame onto it. Records the program's pictures do not use are skipped.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/GdiTypes.h"

class CDC;

namespace kv {

class MetafileImage {
 public:
  enum class Kind { Wmf, Emf };

  // `bytes` start with the 18-byte header of a Windows metafile (behind any placeable
  // header, whose bounding box `placeableBox` is then). Null when the header is not one of
  // type 1 or 2.
  static std::unique_ptr<MetafileImage> FromWmf(std::string_view bytes, const CRect* placeableBox = nullptr);
  // `bytes` start with the header record of an enhanced metafile. Null when it is not one.
  static std::unique_ptr<MetafileImage> FromEmf(std::string_view bytes);
  // Either kind, told apart by the content (a placeable header is understood).
  static std::unique_ptr<MetafileImage> FromBytes(std::string_view bytes);

  Kind GetKind() const { return m_kind; }
  const std::string& GetBytes() const { return m_bytes; }

  // The area that is fitted into the target rectangle: logical units of a Windows
  // metafile; pixels of the device an enhanced metafile was made on.
  struct Frame {
    double left = 0, top = 0, right = 0, bottom = 0;
    double Width() const { return right - left; }
    double Height() const { return bottom - top; }
  };
  const Frame& GetFrame() const { return m_frame; }
  // The picture's size in pixels: the placeable bounding box or the extent of the frame
  // of a Windows metafile in its own units, the frame of an enhanced metafile in pixels of
  // its device. (0, 0) when nothing tells.
  CSize GetSizePx() const { return m_sizePx; }

  // Reference device of an enhanced metafile: pixels and millimetres (0 when unknown).
  CSize GetDevicePx() const { return m_devicePx; }
  CSize GetDeviceMm() const { return m_deviceMm; }
  int GetHandleCount() const { return m_handles; }

 private:
  MetafileImage() = default;

  Kind m_kind = Kind::Wmf;
  std::string m_bytes;
  Frame m_frame;
  CSize m_sizePx;
  CSize m_devicePx;
  CSize m_deviceMm;
  int m_handles = 0;
};

// The work of playing the picture onto `targetPx` pixels: every record may cover the whole
// target, and costs at least as much as filling 65,536 pixels however small the target (the
// drawing machinery's own work per record); a long record (a polygon of many points, a
// picture) counts as one record per 64 bytes. A program plays a metafile only while this
// stays within kMetafilePlaybackWork, so that no file of a few megabytes keeps it busy for
// long.
uint64_t MetafilePlaybackWork(const MetafileImage& image, const CSize& targetPx);
inline constexpr uint64_t kMetafileRecordWork = 65'536;
// About 4,500 records that each fill a picture of 800 x 800 pixels; about 48,000 on a
// thumbnail.
inline constexpr uint64_t kMetafilePlaybackWork = 3'200'000'000;
inline bool MetafilePlaybackAffordable(const MetafileImage& image, const CSize& targetPx) {
  return MetafilePlaybackWork(image, targetPx) <= kMetafilePlaybackWork;
}

// Plays the picture into `rect` (logical units of `dc`). The context's own state (mapping,
// objects, colours, clip region) is the same afterwards; drawing stays inside the
// context's clip region. False when nothing could be played (no target, empty rectangle).
bool PlayMetafile(CDC& dc, const MetafileImage& image, const CRect& rect);

}  // namespace kv
