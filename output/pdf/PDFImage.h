#pragma once
// JPEG images: the resource that holds the bytes and becomes one image XObject with the
// DCTDecode filter, and the page element that places it in a rectangle.
#include <string>
#include <string_view>

#include "output/pdf/PDFElement.h"
#include "platform/GlobalMemory.h"

namespace PDF {

class CPDFImageResource : public CPDFResource {
 public:
  // Takes the block (the one held before is freed); size bytes of it are the image.
  void SetData(kv::GlobalMemory data, int size);
  const kv::GlobalMemory& GetData() const { return m_data; }
  int GetSize() const { return m_size; }
  void SetWidth(int width) { m_width = width; }
  int GetWidth() const { return m_width; }
  void SetHeight(int height) { m_height = height; }
  int GetHeight() const { return m_height; }
  // Reads the whole file into a new block; false (with the file-error message for a file
  // that cannot be read) otherwise.
  bool LoadFile(const std::string& path);
  // How the data is coded: a JPEG of 1 (grey), 3 (RGB) or 4 (CMYK) components, whose CMYK
  // values are stored inverted (as Adobe's CMYK JPEGs do) when `invertedCmyk` is set; or,
  // with `flate`, rows of RGB pixels compressed with zlib. A JPEG in RGB until told.
  void SetCoding(int components, bool invertedCmyk, bool flate) {
    m_components = components;
    m_invertedCmyk = invertedCmyk;
    m_flate = flate;
  }
  int GetComponents() const { return m_components; }

  bool Write(CPDFFile& file, CPDFDocument& document) override;
  bool IsEmpty() const override { return false; }
  void Number(unsigned short& next) override;
  void SetNameFromNumber(int number) override;

 private:
  kv::GlobalMemory m_data;
  int m_size = 0;
  int m_width = 0;
  int m_height = 0;
  int m_components = 3;
  bool m_invertedCmyk = false;
  bool m_flate = false;
};

// What a JPEG's frame header says; false when the bytes are no JPEG with a usable frame.
struct JpegFrame {
  int width = 0;
  int height = 0;
  int components = 0;
  bool adobe = false;  // an Adobe marker came before the frame
};
bool ReadJpegFrame(std::string_view bytes, JpegFrame& frame);

class CPDFImageObject : public CPDFElement {
 public:
  CPDFImageObject() = default;
  // Releases the image; the document keeps it until it is destroyed.
  ~CPDFImageObject() override;

  // Places the JPEG data (the document takes the block in every case). False, keeping
  // the previous image, when the document refuses the data; an image that no other
  // element uses any more leaves the document.
  bool SetImage(CPDFDocument* document, kv::GlobalMemory data, int size, int width, int height);
  bool SetImageFile(CPDFDocument* document, const std::string& path, int width, int height);

  // Points; the image's lower-left corner is (left, top), its size right - left by
  // bottom - top.
  void SetRect(const CRect& rect) { m_rect = rect; }
  void GetRect(CRect& rect) const { rect = m_rect; }
  // Degrees counter-clockwise.
  void SetRotation(short degrees) { m_rotation = degrees; }
  short GetRotation() const { return m_rotation; }
  void SetLink(const std::string& uri) { m_link = uri; }
  const std::string& GetLink() const { return m_link; }
  CPDFImageResource* GetImage() const { return m_image; }

  bool Write(CPDFFile& file, CPDFDocument& document) override;
  std::string GetContent() const override;
  bool IsEmpty() const override { return false; }
  void Number(unsigned short& next) override;
  void CollectResources(std::vector<CPDFResource*>& list) override;
  void CollectAnnotations(std::vector<CPDFElement*>& list) override;
  // The Link annotation of an image with a link; nothing without one.
  void WriteLinkAnnotation(CPDFFile& file, CPDFDocument& document) const;

 private:
  bool TakeImage(CPDFDocument* document, CPDFImageResource* image);

  CPDFImageResource* m_image = nullptr;  // holds one reference
  std::string m_link;
  short m_rotation = 0;
  CRect m_rect;
};

// Lengths in a device context's logical units as points, by its mapping mode.
double LogicalToPoints(double value, int mapMode, int pixelsPerInch);
CRect LogicalToPoints(const CRect& rect, int mapMode, int pixelsPerInch);

}  // namespace PDF
