#pragma once
// The memory device context of a side being printed: the page size, the rectangles that go
// to the printer as raster bands, copies of the objects that go to it as vectors, and the
// rendered band images. The side fills the lists (CXmlSheet::CreatePrintMemDC); the print
// manager sends the result to the printer.
//
// The copies are attached to the side they came from (they find its gradient fills and
// user data through it), so the plan must not outlive the side.
#include <memory>
#include <vector>

#include "foundation/PictureInfo.h"
#include "pageobjects/DrawObj.h"
#include "platform/GdiTypes.h"

class CDC;

class CPrnSheetMemDC {
 public:
  // `size`: the page in tenths of a millimetre.
  explicit CPrnSheetMemDC(const CSize& size) : m_size(size) {}
  // Detaches the copies, which gives their gradient fills back to the side.
  ~CPrnSheetMemDC();
  CPrnSheetMemDC(const CPrnSheetMemDC&) = delete;
  CPrnSheetMemDC& operator=(const CPrnSheetMemDC&) = delete;

  const CSize& GetSize() const { return m_size; }
  CRect GetPageRect() const { return CRect(0, 0, m_size.cx, m_size.cy); }

  void AddBand(const CRect& rect) { m_bands.push_back(rect); }
  const std::vector<CRect>& GetBands() const { return m_bands; }
  void AddObject(std::unique_ptr<CDrawObj> copy) { m_objects.push_back(std::move(copy)); }
  const std::vector<std::unique_ptr<CDrawObj>>& GetObjects() const { return m_objects; }

  // One 24-bit image per band rectangle, copied from the pixels of `bandSource`, the
  // context the side was drawn into (its mapping turns the side's units into its pixels).
  // A band is cut to the page and to the source's pixels; a band with nothing left, or a
  // source whose pixels cannot be read, gets no image (a null entry).
  void RenderBands(CDC* bandSource);
  // The image as last put on a printer: for a place of `size` device pixels showing its
  // part `visible` (relative to the place's corner), turned and mirrored as `flags` say.
  // The cards of a sheet print one rendering alike and take it again.
  struct PrintedImage {
    bool prepared = false;
    CSize size;
    CRect visible;
    uint32_t flags = 0;
    std::unique_ptr<CPictureInfo> copy;
    const CPictureInfo* picture = nullptr;  // the image itself, `copy`, or null: nothing to print
  };
  struct BandImage {
    CRect deviceRect;  // where the image lies in the source's pixels
    std::unique_ptr<CPictureInfo> image;
    PrintedImage printed = {};
  };
  const std::vector<BandImage>& GetBandImages() const { return m_images; }
  std::vector<BandImage>& GetBandImages() { return m_images; }

  // One picture per band rectangle, cut from `bits`: the side rendered at one pixel per
  // unit, 24 bits, rows bottom-up and padded to 4 bytes. A rectangle covering the whole
  // side replaces all others. A rectangle whose picture cannot be made is dropped with
  // it, so rectangles and pictures stay paired. Always true.
  bool CutPictures(const uint8_t* bits);
  // The picture of one rectangle of the side; null when the rectangle does not lie
  // within the side or the memory runs out.
  std::unique_ptr<CPictureInfo> CutPicture(const uint8_t* bits, const CRect& rect) const;
  void DeletePictures() { m_images.clear(); }
  void RemoveRects() { m_bands.clear(); }
  void DeleteObjects() { m_objects.clear(); }

 private:
  CSize m_size;
  std::vector<CRect> m_bands;
  std::vector<std::unique_ptr<CDrawObj>> m_objects;
  std::vector<BandImage> m_images;
};
