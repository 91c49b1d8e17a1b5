#pragma once
// A device-independent bitmap in two memory blocks (header with colour table, pixel
// rows) with a palette built from its colour table; saved and read as a .bmp file
// image through bytes, a memory block or an archive. Run-length compressed bitmaps are
// kept as they are.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Archive.h"
#include "platform/DibFormat.h"
#include "platform/GdiTypes.h"
#include "platform/GlobalMemory.h"

class CDC;

class CDib : public CObject {
  DECLARE_SERIAL(CDib)

 public:
  CDib() = default;
  ~CDib() override;

  void Release();
  int GetWidth() const;
  int GetHeight() const;
  int GetColorCount() const;
  int GetColorTableSize() const { return 4 * GetColorCount(); }
  // The palette of the colour table (replacing the old one); true also for bitmaps
  // without a table, which get none. False without a bitmap.
  bool BuildPalette();
  const kv::LogPalette* GetPalette() const { return m_pPalette.get(); }
  const BITMAPINFOHEADER* GetInfo() const;
  const uint8_t* GetBits() const { return m_bits.IsNull() ? nullptr : m_bits.Data(); }

  // Appends the .bmp file image to `out`; the bytes written, 0 without a bitmap.
  size_t SaveFile(std::string& out) const;
  // Reads a .bmp file image; the bytes read, 0 (and an empty bitmap) on failure.
  size_t LoadFile(std::string_view file);
  // Draws the source part of the bitmap into the destination rectangle: an unscaled
  // copy when both have the same size, else a stretch (colour on colour). The
  // transfer's result; 0 without a bitmap.
  int Draw(CDC* dc, const RECT& dest, const RECT& src) const;
  kv::GlobalMemory SaveToMemory() const;
  size_t LoadFromMemory(const kv::GlobalMemory& memory);
  void Serialize(CArchive& ar) override;

 private:
  // Bytes of the header region in the file: header, colour table and bit masks.
  size_t HeaderRegionSize() const;

  kv::GlobalMemory m_info;
  kv::GlobalMemory m_bits;
  std::unique_ptr<kv::LogPalette> m_pPalette;
};
