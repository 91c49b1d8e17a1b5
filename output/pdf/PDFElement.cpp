/*
 * Implements the page side of the PDF output: the page tree, its pages and the elements they own.
 * Saving takes two passes. Number walks the tree and gives out object numbers, then Write goes
 * through it in the same order and records each object's offset with the document. The two walks
 * must stay in step, because the cross-reference entries are appended and found by position.
 */
#include "output/pdf/PDFElement.h"

#include <algorithm>

#include "output/pdf/PDFDocument.h"
#include "output/pdf/PDFFile.h"
#include "output/pdf/PDFFont.h"
#include "output/pdf/PDFImage.h"
#include "output/pdf/PDFText.h"
#include "platform/Text.h"

namespace PDF {

// Only counts and deletes nothing. The step from 1 to 0 still answers true; false means the count
// was already 0.
bool CPDFResource::Release() {
  if (m_refCount > 0) {
    --m_refCount;
    return true;
  }
  m_refCount = 0;
  return false;
}

// The lowest byte is red and the third one blue, each scaled to 0 to 1: 0x0000FF gives 1 0 0 and
// 0xFF0000 gives 0 0 1.
std::string ColorComponents(uint32_t color) {
  return kv::Format("%f %f %f", (color & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, ((color >> 16) & 0xFF) / 255.0);
}

// --- Page --------------------------------------------------------------------------------

CPDFPage::~CPDFPage() = default;

// The page owns the element only when an index comes back; after -1 it stays with the caller. An
// index outside the list appends.
int CPDFPage::AddElement(CPDFElement* element, int index) {
  if (!element) return -1;
  if (auto* text = dynamic_cast<CPDFText*>(element); text && !text->HasFont()) return -1;
  // Adding the same pointer twice would leave two owners that both delete it.
  for (const auto& e : m_elements)
    if (e.get() == element) return -1;
  if (index < 0 || index >= int(m_elements.size())) {
    m_elements.emplace_back(element);
    return int(m_elements.size()) - 1;
  }
  m_elements.emplace(m_elements.begin() + index, element);
  return index;
}

CPDFElement* CPDFPage::GetElement(int index) const {
  if (index < 0 || index >= int(m_elements.size())) return nullptr;
  return m_elements[size_t(index)].get();
}

// Answers the old index, or -1 for an element not on this page. The new index counts in the list
// without the element: in A, B, C, moving A to 1 gives B, A, C, and moving it to 2 puts it last.
int CPDFPage::MoveElement(CPDFElement* element, int index) {
  auto it = std::find_if(m_elements.begin(), m_elements.end(), [&](const auto& e) { return e.get() == element; });
  if (it == m_elements.end()) return -1;
  const int old = int(it - m_elements.begin());
  std::unique_ptr<CPDFElement> moved = std::move(*it);
  m_elements.erase(it);
  if (index < 0 || index >= int(m_elements.size()))
    m_elements.push_back(std::move(moved));
  else
    m_elements.insert(m_elements.begin() + index, std::move(moved));
  return old;
}

bool CPDFPage::IsEmpty() const {
  return std::all_of(m_elements.begin(), m_elements.end(), [](const auto& e) { return e->IsEmpty(); });
}

// Starting at 10, the page takes 10, its resources 11 and its contents 12. With annotations, their
// array takes 13 and the elements number from 14; without any, they start at 13.
void CPDFPage::Number(unsigned short& next) {
  m_number = next;
  m_resourcesNumber = uint16_t(next + 1);
  m_contentsNumber = uint16_t(next + 2);
  next = uint16_t(next + 3);
  std::vector<CPDFElement*> annotations;
  for (const auto& e : m_elements) e->CollectAnnotations(annotations);
  m_annotationsNumber = 0;
  if (!annotations.empty()) m_annotationsNumber = next++;
  for (const auto& e : m_elements) e->Number(next);
}

// Has to agree with Number, since WritePages uses it to check the 16-bit limit beforehand. Two
// annotations make 3 + 1 + 2 = 6.
int CPDFPage::CountObjectNumbers() {
  std::vector<CPDFElement*> annotations;
  for (const auto& e : m_elements) e->CollectAnnotations(annotations);
  return 3 + (annotations.empty() ? 0 : 1 + int(annotations.size()));
}

std::string CPDFPage::GetContent() const {
  std::string content;
  // A value above 0xFFFFFF means no background. The filled rectangle comes first so that the
  // elements are painted over it.
  if (m_backgroundColor <= 0xFFFFFF) {
    const CRect& r = m_mediaBox;
    content += ColorComponents(m_backgroundColor) + " rg\r";
    content += kv::Format("%d %d m\r%d %d l\r%d %d l\r%d %d l\rh\rf\r", r.left, r.top, r.left, r.bottom, r.right,
                          r.bottom, r.right, r.top);
  }
  for (const auto& e : m_elements) content += e->GetContent();
  return content;
}

bool CPDFPage::Write(CPDFFile& file, CPDFDocument& document) {
  document.AddXrefEntry(file.GetPosition(), m_number, true, true);
  file.Printf("%u 0 obj\r<<\r/Type /Page\r/Parent %u 0 R\r", m_number, m_parentNumber);
  if (m_mediaBox.Width() > 0 && m_mediaBox.Height() > 0)
    file.Printf("/MediaBox [%d %d %d %d]\r", m_mediaBox.left, m_mediaBox.top, m_mediaBox.right, m_mediaBox.bottom);
  // An empty page only leaves out this reference; the contents object is still written below, so
  // its number keeps an entry in the table.
  if (!IsEmpty()) file.Printf("/Contents %u 0 R\r", m_contentsNumber);
  file.Printf("/Resources %u 0 R\r", m_resourcesNumber);
  if (m_annotationsNumber != 0) file.Printf("/Annots %u 0 R\r", m_annotationsNumber);
  file.Write(">>\rendobj\r");

  std::vector<CPDFResource*> resources;
  std::vector<CPDFElement*> annotations;
  for (const auto& e : m_elements) {
    e->CollectResources(resources);
    e->CollectAnnotations(annotations);
  }

  // Resources
  document.AddXrefEntry(file.GetPosition(), m_resourcesNumber, true, true);
  file.Printf("%u 0 obj\r<<\r/ProcSet [ /PDF", m_resourcesNumber);
  bool hasFont = false, hasImage = false;
  for (CPDFResource* r : resources) {
    if (!hasFont && dynamic_cast<CPDFFont*>(r)) {
      hasFont = true;
      file.Write(" /Text");
    } else if (!hasImage && dynamic_cast<CPDFImageResource*>(r)) {
      hasImage = true;
      file.Write(" /ImageC");
    }
  }
  file.Write(" ]\r");
  if (hasFont) {
    file.Write("/Font\r<<\r");
    for (CPDFResource* r : resources)
      if (dynamic_cast<CPDFFont*>(r)) file.Printf("/%s %u 0 R\r", r->GetName().c_str(), r->GetNumber());
    file.Write(">>\r");
  }
  if (hasImage) {
    file.Write("/XObject\r<<\r");
    for (CPDFResource* r : resources)
      if (dynamic_cast<CPDFImageResource*>(r)) file.Printf("/%s %u 0 R\r", r->GetName().c_str(), r->GetNumber());
    file.Write(">>\r");
  }
  file.Write(">>\rendobj\r");

  // Contents
  document.AddXrefEntry(file.GetPosition(), m_contentsNumber, true, true);
  // The stream is encrypted as a whole under its own object number, and the length is taken from
  // that copy. The CR before endstream is not counted.
  const std::string content = document.EncryptedCopy(GetContent(), m_contentsNumber);
  file.Printf("%u 0 obj\r<< /Length %d >>\rstream\r\n", m_contentsNumber, int(content.size()));
  file.Write(content);
  file.Write("\rendstream\rendobj\r");

  if (m_annotationsNumber != 0) {
    document.AddXrefEntry(file.GetPosition(), m_annotationsNumber, true, true);
    file.Printf("%u 0 obj\r[", m_annotationsNumber);
    for (CPDFElement* e : annotations)
      if (e->GetAnnotNumber() != 0) file.Printf(" %u 0 R ", e->GetAnnotNumber());
    file.Write("]\rendobj\r");
  }
  // Written after the array because Number gives the elements their numbers after it.
  for (const auto& e : m_elements)
    if (auto* image = dynamic_cast<CPDFImageObject*>(e.get())) image->WriteLinkAnnotation(file, document);
  return file.Good();
}

// --- Page tree ---------------------------------------------------------------------------

void CPDFPageTree::AddPage(std::unique_ptr<CPDFPage> page) {
  if (!page) return;
  page->SetParentNumber(m_number);
  m_pages.push_back(std::move(page));
}

CPDFPage* CPDFPageTree::GetPage(int index) const {
  if (index < 0 || index >= int(m_pages.size())) return nullptr;
  return m_pages[size_t(index)].get();
}

void CPDFPageTree::Number(unsigned short& next) {
  m_number = next++;
  for (const auto& page : m_pages) page->Number(next);
}

bool CPDFPageTree::Write(CPDFFile& file, CPDFDocument& document) {
  // A document without pages fails here, which makes Save give up before the target is replaced.
  if (m_pages.empty()) return false;
  document.AddXrefEntry(file.GetPosition(), m_number, true, true);
  file.Printf("%u 0 obj\r<<\r/Type /Pages\r/Kids [", m_number);
  for (const auto& page : m_pages) file.Printf(" %u 0 R ", page->GetNumber());
  file.Printf("]\r/Count %u\r>>\rendobj\r", unsigned(m_pages.size()));
  for (const auto& page : m_pages) {
    // AddPage stored the tree's number of that time; Number may have changed it since, so it is
    // set again before the page prints its Parent entry.
    page->SetParentNumber(m_number);
    if (!page->Write(file, document)) return false;
  }
  return file.Good();
}

}  // namespace PDF
