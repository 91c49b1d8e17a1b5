#pragma once
// A vector picture from a Windows metafile (placeable or plain) or an enhanced metafile,
// drawn into a rectangle by one of eleven fit modes and rendered into 24-bit pictures
// and masks. The program and the metafile plug-in share this class; they differ only in
// how a path is read (LoadRule).
//
// Natural size: a metafile with a placeable header knows its size, (right - left) * 254
// / units per inch by (bottom - top) * 254 / units per inch tenths of a millimetre; one
// without (and an enhanced metafile) is always drawn stretched.
#include <cstdint>
#include <istream>
#include <memory>
#include <string>

#include "platform/Archive.h"
#include "foundation/PlaceableMetafile.h"
#include "platform/GdiTypes.h"
#include "platform/GlobalMemory.h"

class CDC;
class CPictureInfo;

namespace kv {
class MetafileImage;
}

class CMetafile : public CObject {
  DECLARE_SERIAL(CMetafile)

 public:
  // How LoadFile reads a path: the program reads every path as a Windows metafile; the
  // plug-in chooses by the extension ("wmf" or "emf", any other fails).
  enum class LoadRule { WindowsMetafile, ByExtension };

  // The fit modes of Draw and FitRect: 1 to 9 place the natural size in a 3 x 3 grid
  // (top-left ... bottom-right), shrunk to the rectangle where larger; 0 and 10 stretch;
  // 11 fits with the proportions kept and centres.
  enum FitMode : int {
    kFitStretchDefault = 0,
    kFitTopLeft = 1,
    kFitTopCenter = 2,
    kFitTopRight = 3,
    kFitMiddleLeft = 4,
    kFitCenter = 5,
    kFitMiddleRight = 6,
    kFitBottomLeft = 7,
    kFitBottomCenter = 8,
    kFitBottomRight = 9,
    kFitStretch = 10,
    kFitProportional = 11,
  };

  // The 24 header bytes: a copy of the file's 22-byte placeable header and two unused
  // bytes, all zero when the metafile has none.
  using PlaceableHeader = kv::PlaceableMetafileHeader;

  CMetafile();
  // Stores the path and loads it (Reload).
  explicit CMetafile(const std::string& path, LoadRule rule = LoadRule::WindowsMetafile);
  ~CMetafile() override;
  CMetafile(const CMetafile&) = delete;
  CMetafile& operator=(const CMetafile&) = delete;

  // A Windows metafile from the start of an open file; true when a picture resulted.
  bool ReadFromFile(std::istream* file);
  bool LoadFile(const std::string& path);
  bool Reload();
  // A Windows metafile from the first `size` bytes of a memory block.
  bool LoadFromMemory(const kv::GlobalMemory* memory, unsigned long size);

  void Draw(CDC* dc, const CRect& rect, int fitMode) const;
  void DrawAt(CDC* dc, int left, int top, int right, int bottom) const;
  static void FitRect(CRect& rect, const CSize& size, int fitMode);

  // A picture of |width| x |height| on the background; a negative width mirrors it
  // left-right, a negative height top-bottom.
  std::unique_ptr<CPictureInfo> CreateDib(const CSize& size, COLORREF background) const;
  // A picture of the rectangle's size with the metafile stretched over the background.
  std::unique_ptr<CPictureInfo> CreateDib(const CRect& rect, COLORREF background) const;
  // A picture of the box's size in the background colour with the metafile in `rect`.
  std::unique_ptr<CPictureInfo> CreateDibInRect(const CRect& box, const CRect& rect, COLORREF background) const;
  // White wherever the metafile draws, black elsewhere.
  std::unique_ptr<CPictureInfo> CreateMaskDib(const CRect& rect) const;

  // A 32-bit flag (1: a picture is loaded) and then the path; the picture is read again
  // from the path when loading.
  void Serialize(CArchive& ar) override;
  std::unique_ptr<CMetafile> Clone() const;
  void Clear();
  bool IsEmpty() const { return !m_image; }
  bool IsValid() const { return m_image != nullptr; }
  std::string GetPath() const { return m_strPath; }
  const PlaceableHeader& GetHeader() const { return m_header; }
  // In tenths of a millimetre; (0, 0) when the metafile has no natural size.
  CSize GetNaturalSize() const;
  const kv::MetafileImage* GetImage() const { return m_image.get(); }

  // True when the file starts with a Windows metafile header of type 1 or 2, behind an
  // optional placeable header.
  static bool IsMetafileFile(std::istream* file);

 private:
  bool ReadWindowsMetafile(std::istream& file);
  bool TakeWindowsMetafile(const char* data, size_t size);
  std::unique_ptr<CPictureInfo> Render(int width, int height, const CRect& fill, const CRect& drawRect,
                                       COLORREF background) const;

  std::string m_strPath;
  PlaceableHeader m_header;
  std::unique_ptr<kv::MetafileImage> m_image;
  LoadRule m_loadRule = LoadRule::WindowsMetafile;
};
