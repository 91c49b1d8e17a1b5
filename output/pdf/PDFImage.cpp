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
  file.Printf(
      "%u 0 obj\r<<\r/Type /XObject\r/Subtype /Image\r/ColorSpace /DeviceRGB\r/Width %d\r/Height %d\r"
      "/Length %d\r/BitsPerComponent 8\r/Filter /DCTDecode\r>>\r",
      m_number, m_width, m_height, m_size);
  if (!m_data.IsNull() && m_size != 0) {
    file.Write("stream\r\n");
    file.Write(document.EncryptedCopy(m_data.View().substr(0, size_t(m_size)), m_number));
    file.Write("\rendstream\r");
  }
  file.Write("endobj\r");
  return file.Good();
}

// --- Placement ---------------------------------------------------------------------------

CPDFImageObject::~CPDFImageObject() {
  if (m_image) m_image->Release();
}

bool CPDFImageObject::TakeImage(CPDFDocument* document, CPDFImageResource* image) {
  if (!image) return false;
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
  const std::string uri = document.EncryptedCopy(m_link, m_annotNumber);
  document.WriteEscapedString(file, uri.data(), unsigned(uri.size()));
  file.Write(")\r>>\r>>\rendobj\r");
}

// --- Units -------------------------------------------------------------------------------

double LogicalToPoints(double value, int mapMode, int pixelsPerInch) {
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
  auto p = [&](int v) { return int(std::lround(LogicalToPoints(v, mapMode, pixelsPerInch))); };
  return CRect(p(rect.left), p(rect.top), p(rect.right), p(rect.bottom));
}

}  // namespace PDF
