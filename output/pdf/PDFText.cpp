/*
 * Builds the content-stream operators of text runs and lines, and manages the font a text refers
 * to. The ways to choose a font by name, file or resource all end in SetFont, which exchanges the
 * one reference the text holds. Content assembles the operators for both GetContent and Write;
 * only GetContent can ask for the link tag.
 */
#include "output/pdf/PDFText.h"

#include <unistd.h>

#include <cmath>

#include "output/pdf/PDFDocument.h"
#include "output/pdf/PDFFile.h"
#include "output/pdf/PDFStrings.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"
#include "platform/Text.h"

namespace PDF {

namespace {
// Resource fonts larger than this are no fonts of ours.
constexpr size_t kMaxResourceFontSize = size_t{64} << 20;
}  // namespace

CPDFText::~CPDFText() {
  if (m_font) m_font->Release();
}

bool CPDFText::SetFont(CPDFDocument* document, CPDFFont* font) {
  if (!font) return false;
  // The old reference goes first so that IsUnused can tell whether other texts still use the font.
  // When the same font is set again, the m_font != font test keeps it in the document.
  if (m_font) {
    m_font->Release();
    if (m_font->IsUnused() && m_font != font && document) document->RemoveFont(m_font);
  }
  m_font = font;
  return true;
}

bool CPDFText::SetFontByName(CPDFDocument* document, const std::string& faceName, bool embed) {
  return document && SetFont(document, document->AddFont(faceName, embed));
}

bool CPDFText::SetFontFile(CPDFDocument* document, const std::string& path) {
  return document && SetFont(document, document->AddFontFile(path, true));
}

bool CPDFText::SetFontResource(CPDFDocument* document, const char* resourceName, const char* resourceType) {
  if (!document || !resourceName || !resourceType) return false;
  const std::string name = resourceName;
  const std::string type = kv::ToLower(resourceType);
  // Slashes and ".." are refused so that the path stays inside the res folder.
  if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos ||
      type.find('/') != std::string::npos || type.find("..") != std::string::npos)
    return false;
  std::string bytes;
  const kv::fs::path source = kv::DataPathForReading(kv::fs::path("res") / (type.empty() ? name : name + "." + type));
  if (!kv::ReadWholeFile(source, bytes) || bytes.empty() || bytes.size() > kMaxResourceFontSize) return false;

  // Every resource font gets a file of its own, so two fonts never share a path.
  std::string path = (kv::TempFolder() / "ttfXXXXXX").string();
  // mkstemp creates the file and replaces the X characters in path, so path holds the real name
  // from here on.
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return false;
  bool written = true;
  // write may take fewer bytes than offered, so the loop goes on from done. An interrupted call is
  // repeated; another error or a result of 0 gives up.
  for (size_t done = 0; done < bytes.size() && written;) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0)
      done += size_t(n);
    else if (!(n < 0 && errno == EINTR))
      written = false;
  }
  if (::close(fd) != 0) written = false;
  if (!written) {
    ::unlink(path.c_str());
    return false;
  }
  // Registered before the font is read, so the document has the file on its list even if
  // SetFontFile fails.
  document->AddTemporaryFile(path);
  return SetFontFile(document, path);
}

bool CPDFText::IsEmpty() const { return m_text.empty() && m_font && m_font->IsEmpty() && m_fontSize != 0; }

void CPDFText::CollectResources(std::vector<CPDFResource*>& list) {
  if (!m_font) return;
  for (CPDFResource* r : list)
    if (r == m_font) return;
  list.push_back(m_font);
}

std::string CPDFText::Content(bool withLink) const {
  if (IsEmpty() || !m_font) return {};
  std::string content;
  if (withLink)
    content += "/Link <</MCID 0>>\rBDC\r";
  else if (m_marked)
    content += "/Article <</MCID 0 >>\rBDC\r";
  content += kv::Format("BT\r/%s %d Tf\r", m_font->GetName().c_str(), m_fontSize);
  if (m_rotation != 0) {
    // At 90 degrees the matrix is 0 1 -1 0 x y, so the baseline runs upwards. Tm also carries the
    // position, which is why Td is needed only without rotation.
    const double a = m_rotation * 3.1415926535 / 180;
    content += kv::Format("%f %f %f %f %f %f Tm\r", std::cos(a), std::sin(a), -std::sin(a), std::cos(a), double(m_x),
                          double(m_y));
  } else {
    content += kv::Format("%d %d Td\r", m_x, m_y);
  }
  content += kv::Format("%.2f Tc\r%.2f Tw\r%d Tz\r", double(m_charSpacing), double(m_wordSpacing), m_horizontalScaling);
  // Conversion to single-byte codes comes before escaping, because EscapeLiteral looks at bytes.
  content += ColorComponents(m_color) + " rg\r(" + EscapeLiteral(kv::Utf8ToCp1252(m_text)) + ") Tj\rET\r";
  if (withLink || m_marked) content += "EMC\r";
  return content;
}

std::string CPDFText::GetContent() const { return Content(!m_link.empty()); }

bool CPDFText::Write(CPDFFile& file, CPDFDocument& document) {
  if (IsEmpty()) return false;
  const std::string content = Content(false);
  // The position is taken before the object header is written, so the entry points at the header.
  document.AddXrefEntry(file.GetPosition(), m_number, true, true);
  file.Printf("%u 0 obj\r<< /Length %d >>\rstream\r\n", m_number, int(content.size()));
  file.Write(content);
  file.Write("\rendstream\rendobj\r");
  return file.Good();
}

std::string CPDFLine::GetContent() const {
  if (IsEmpty()) return {};
  std::string content = ColorComponents(m_color) + " RG\r";
  // With another kind, the dash pattern set earlier in the content stream stays in force.
  if (m_pen.dashKind == 1)
    content += "[] 0 d\r";
  else if (m_pen.dashKind == 2)
    content += kv::Format("[%d %d] %d d\r", m_pen.dashOn, m_pen.dashOff, m_pen.dashPhase);
  content += kv::Format("%d w\r%d %d m\r%d %d l\rS\r", m_pen.width, m_points.left, m_points.top, m_points.right,
                        m_points.bottom);
  return content;
}

}  // namespace PDF
