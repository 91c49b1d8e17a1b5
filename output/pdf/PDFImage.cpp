/*
 * Stores image data as PDF image objects and places them on pages. The resource holds the coded
 * bytes and writes them once, while a placement element points to it, holds one reference and
 * draws it by name. Numbering must come before the page content is built, because the name in the
 * drawing operators derives from the object number. ReadJpegFrame finds the size and component
 * count of a JPEG without decoding it, and LogicalToPoints converts device-context lengths for
 * placement.
 */
#include "output/pdf/PDFImage.h"

#include <cmath>

#include "output/pdf/PDFDocument.h"
#include "output/pdf/PDFFile.h"
#include "platform/Text.h"
#include "platform/gfx/GdiDefs.h"

namespace PDF {

// --- Resource ----------------------------------------------------------------------------

void CPDFImageResource::SetData(kv::GlobalMemory data, int size) {
  m_data = std::move(data);
  m_size = size;
}

bool CPDFImageResource::LoadFile(const std::string& path) {
  std::string bytes;
  // The size is kept as an int, hence the upper limit. The old block is replaced only after the
  // new copy exists, and the width and height are left as they were.
  if (!ReadInputFile(path, bytes) || bytes.size() > size_t(INT32_MAX)) return false;
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(bytes);
  if (block.IsNull()) return false;
  SetData(std::move(block), int(bytes.size()));
  return true;
}

void CPDFImageResource::SetNameFromNumber(int number) { m_name = kv::Format("Im%d", number); }

void CPDFImageResource::Number(unsigned short& next) {
  m_number = next++;
  SetNameFromNumber(m_number);
}

bool CPDFImageResource::Write(CPDFFile& file, CPDFDocument& document) {
  document.AddXrefEntry(file.GetPosition(), m_number, true, true);
  // Any component count other than 1 or 4 is written as RGB.
  const char* space = m_components == 1 ? "DeviceGray" : m_components == 4 ? "DeviceCMYK" : "DeviceRGB";
  file.Printf(
      "%u 0 obj\r<<\r/Type /XObject\r/Subtype /Image\r/ColorSpace /%s\r/Width %d\r/Height %d\r"
      "/Length %d\r/BitsPerComponent 8\r/Filter /%s\r%s>>\r",
      m_number, space, m_width, m_height, m_size, m_flate ? "FlateDecode" : "DCTDecode",
      m_components == 4 && m_invertedCmyk ? "/Decode [1 0 1 0 1 0 1 0]\r" : "");
  if (!m_data.IsNull() && m_size != 0) {
    file.Write("stream\r\n");
    // The block may be larger than the image, so only the first m_size bytes are taken, matching
    // the /Length printed above. Encryption must keep that count.
    file.Write(document.EncryptedCopy(m_data.View().substr(0, size_t(m_size)), m_number));
    file.Write("\rendstream\r");
  }
  file.Write("endobj\r");
  return file.Good();
}

// Walks the markers up to the first start-of-frame (baseline, extended, progressive or
// lossless, Huffman or arithmetic coded).
bool ReadJpegFrame(std::string_view bytes, JpegFrame& frame) {
  const auto byte = [&](size_t at) { return static_cast<unsigned char>(bytes[at]); };
  if (bytes.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8) return false;
  // Bytes without the JPEG start marker leave the caller's frame untouched; after this point a
  // failed call may leave it partly filled.
  frame = JpegFrame{};
  size_t at = 2;
  while (at + 4 <= bytes.size()) {
    if (byte(at) != 0xFF) return false;
    const unsigned marker = byte(at + 1);
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // markers without a length
      at += 2;
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA) return false;  // image data before any frame
    // The length counts its own two bytes but not the marker. A length of 17 means 15 bytes of
    // content from at + 4, and the next marker is at at + 19.
    const size_t length = size_t(byte(at + 2)) << 8 | byte(at + 3);
    if (length < 2 || at + 2 + length > bytes.size()) return false;
    const std::string_view segment = bytes.substr(at + 4, length - 2);
    if (marker == 0xEE && segment.substr(0, 5) == "Adobe") frame.adobe = true;
    // C4, C8 and CC lie within the frame range but do not start a frame: they are Huffman tables,
    // a reserved marker and arithmetic-coding settings.
    const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (startOfFrame) {
      if (segment.size() < 6) return false;
      // The segment holds the sample precision, then height before width, each high byte first:
      // 0x02 0x58 is 600. Only 8-bit samples are accepted.
      frame.height = int(static_cast<unsigned char>(segment[1])) << 8 | static_cast<unsigned char>(segment[2]);
      frame.width = int(static_cast<unsigned char>(segment[3])) << 8 | static_cast<unsigned char>(segment[4]);
      frame.components = static_cast<unsigned char>(segment[5]);
      return static_cast<unsigned char>(segment[0]) == 8 && frame.width > 0 && frame.height > 0 &&
             (frame.components == 1 || frame.components == 3 || frame.components == 4);
    }
    at += 2 + length;
  }
  return false;
}

// --- Placement ---------------------------------------------------------------------------

CPDFImageObject::~CPDFImageObject() {
  if (m_image) m_image->Release();
}

bool CPDFImageObject::TakeImage(CPDFDocument* document, CPDFImageResource* image) {
  if (!image) return false;
  // No reference is added here, so the image must arrive with one already counted for this
  // element. The old image's reference is dropped first, and the comparison keeps a resource that
  // is set again from being removed from the document.
  if (m_image) {
    m_image->Release();
    if (m_image->IsUnused() && m_image != image) document->RemoveImage(m_image);
  }
  m_image = image;
  return true;
}

bool CPDFImageObject::SetImage(CPDFDocument* document, kv::GlobalMemory data, int size, int width, int height) {
  if (!document) return false;
  return TakeImage(document, document->AddImageData(std::move(data), size, width, height));
}

bool CPDFImageObject::SetImageFile(CPDFDocument* document, const std::string& path, int width, int height) {
  if (!document) return false;
  return TakeImage(document, document->AddImageFile(path, width, height));
}

void CPDFImageObject::Number(unsigned short& next) {
  // The reset keeps an old number from surviving after the link was cleared, since
  // WriteLinkAnnotation takes 0 to mean that there is no annotation.
  m_annotNumber = 0;
  if (!m_link.empty()) m_annotNumber = next++;
}

void CPDFImageObject::CollectResources(std::vector<CPDFResource*>& list) {
  if (!m_image) return;
  for (CPDFResource* r : list)
    if (r == m_image) return;
  list.push_back(m_image);
}

void CPDFImageObject::CollectAnnotations(std::vector<CPDFElement*>& list) {
  if (!m_link.empty()) list.push_back(this);
}

std::string CPDFImageObject::GetContent() const {
  if (!m_image) return {};
  // Each cm applies before the ones already in force, so the unit square of the image is scaled,
  // then rotated, then moved. The rotation therefore turns about the corner at (left, top). A
  // rectangle of 100, 200, 300, 350 moves by 100 200 and scales by 200 150.
  std::string content = kv::Format("q\r1 0 0 1 %d %d cm\r", m_rect.left, m_rect.top);
  if (m_rotation != 0) {
    const double a = m_rotation * 3.1415926535 / 180;
    content += kv::Format("%f %f %f %f 0 0 cm\r", std::cos(a), std::sin(a), -std::sin(a), std::cos(a));
  }
  content += kv::Format("%d 0 0 %d 0 0 cm\r/%s Do\rQ\r", m_rect.Width(), m_rect.Height(), m_image->GetName().c_str());
  return content;
}

bool CPDFImageObject::Write(CPDFFile& file, CPDFDocument& document) {
  const std::string content = GetContent();
  document.AddXrefEntry(file.GetPosition(), m_number, true, true);
  file.Printf("%u 0 obj\r<<\r/Length %d\r>>\rstream\r\n", m_number, int(content.size()));
  file.Write(content);
  file.Write("\rendstream\rendobj\r");
  return file.Good();
}

void CPDFImageObject::WriteLinkAnnotation(CPDFFile& file, CPDFDocument& document) const {
  if (m_annotNumber == 0) return;
  document.AddXrefEntry(file.GetPosition(), m_annotNumber, true, true);
  file.Printf(
      "%u 0 obj\r<<\r/Type /Annot\r/Subtype /Link\r/Rect [%d %d %d %d]\r/Border [0 0 0]\r"
      "/A\r<<\r/Type /Action\r/S /URI\r/URI (",
      m_annotNumber, m_rect.left, m_rect.top, m_rect.right, m_rect.bottom);
  // Encryption comes before escaping, because the encrypted bytes may themselves contain
  // parentheses or backslashes. The size is passed along since they may also contain zero bytes.
  const std::string uri = document.EncryptedCopy(m_link, m_annotNumber);
  document.WriteEscapedString(file, uri.data(), unsigned(uri.size()));
  file.Write(")\r>>\r>>\rendobj\r");
}

// --- Units -------------------------------------------------------------------------------

double LogicalToPoints(double value, int mapMode, int pixelsPerInch) {
  // Each case divides by the units in an inch and multiplies by 72, so 254 tenths of a millimetre
  // give 72 points, as do 96 pixels at 96 per inch. Without a positive resolution, pixels pass
  // unchanged, as do values in other modes.
  switch (mapMode) {
    case MM_TEXT:
      return pixelsPerInch > 0 ? value * 72 / pixelsPerInch : value;
    case MM_LOMETRIC:
      return value * 72 / 254;
    case MM_HIMETRIC:
      return value * 72 / 2540;
    case MM_LOENGLISH:
      return value * 0.01 * 72;
    case MM_HIENGLISH:
      return value * 0.001 * 72;
    case MM_TWIPS:
      return value / 20;
    default:
      return value;
  }
}

CRect LogicalToPoints(const CRect& rect, int mapMode, int pixelsPerInch) {
  // Edges are rounded one by one, so rectangles that share an edge still meet. At 96 pixels per
  // inch, 10 and 21 become 8 and 16, although 11 pixels alone are 8.25 points.
  auto p = [&](int v) { return int(std::lround(LogicalToPoints(v, mapMode, pixelsPerInch))); };
  return CRect(p(rect.left), p(rect.top), p(rect.right), p(rect.bottom));
}

}  // namespace PDF
