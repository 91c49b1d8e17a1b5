#pragma once
// Helpers of the table tests: pictures drawn by rule, archive round trips, pool handles.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "foundation/MemMgr.h"
#include "foundation/PictureInfo.h"
#include "platform/Archive.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/gfx/PaintTarget.h"

namespace kv::test {

// A memory bitmap of its own resolution, white, for a table to draw or print into.
struct TableCanvas {
  TableCanvas(int width, int height, int dpi = 96) {
    dc.AttachTarget(std::make_unique<kv::MemoryTarget>(dpi, dpi));
    bitmap.CreateCompatibleBitmap(&dc, width, height);
    dc.SelectObject(&bitmap);
    dc.FillSolidRect(0, 0, width, height, 0xFFFFFF);
  }
  COLORREF At(int x, int y) {
    dc.Flush();
    return bitmap.GetPixel(x, y);
  }
  int Count(const CRect& area, COLORREF colour) {
    dc.Flush();
    int n = 0;
    for (int y = area.top; y < area.bottom; ++y)
      for (int x = area.left; x < area.right; ++x)
        if (bitmap.GetPixel(x, y) == colour) ++n;
    return n;
  }
  CDC dc;
  CBitmap bitmap;
};

// The box of the ink (every pixel that is not white) on the bitmap of `dc` (`width` ×
// `height` pixels); empty without ink.
inline void InkBox(CDC& dc, CBitmap& bitmap, int width, int height, CRect& box) {
  dc.Flush();
  box.SetRectEmpty();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      if (bitmap.GetPixel(x, y) == 0xFFFFFF) continue;
      const CRect dot(x, y, x + 1, y + 1);
      if (box.IsRectEmpty())
        box = dot;
      else
        box.UnionRect(box, dot);
    }
}

// A 24-bit picture whose pixel (x, y), counted from the top, has the colour `at` gives.
inline std::unique_ptr<CPictureInfo> MakePicture(int width, int height,
                                                 const std::function<COLORREF(int, int)>& at) {
  const int stride = (width * 3 + 3) & ~3;
  const int size = int(sizeof(BITMAPINFOHEADER)) + stride * height;
  std::unique_ptr<uint8_t[]> block(new uint8_t[size_t(size)]());
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biSizeImage = uint32_t(stride * height);
  std::memcpy(block.get(), &header, sizeof header);
  for (int y = 0; y < height; ++y) {
    uint8_t* row = block.get() + sizeof header + size_t(stride) * size_t(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const COLORREF c = at(x, y);
      row[x * 3] = uint8_t(c >> 16);
      row[x * 3 + 1] = uint8_t(c >> 8);
      row[x * 3 + 2] = uint8_t(c);
    }
  }
  auto picture = std::make_unique<CPictureInfo>();
  EXPECT_TRUE(picture->SetBlock(std::move(block), size));
  return picture;
}

template <class Record>
std::string ArchiveBytes(Record& record) {
  std::string bytes;
  {
    CArchive out(&bytes);
    record.Serialize(out);
  }
  return bytes;
}

template <class Record>
bool LoadArchive(Record& record, const std::string& bytes) {
  try {
    CArchive in(bytes);
    record.Serialize(in);
    return true;
  } catch (const kv::ArchiveError&) {
    return false;
  }
}

inline int UsedHandles(CMemMgr& pool) {
  int used = 0;
  for (uint32_t h = 1; h < CMemMgr::kTableSize; ++h)
    if (pool.IsValidHandle(h)) ++used;
  return used;
}

}  // namespace kv::test
