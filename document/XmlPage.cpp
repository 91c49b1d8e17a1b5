/*
 * Keeps the owned sides of a sheet of paper in order and answers for the paper as a whole by
 * asking them, front first. Questions stop at the side that settles the answer, counts are summed,
 * and changes go on to the last side. Size and contour are looked up through the project's
 * category by unit id, so project and unit id must be set before they mean anything. Sides join
 * through AddSheet, which makes the page their owner. The current side is an index into the list
 * and has to follow when the list shrinks.
 */
#include "document/XmlPage.h"

#include <string>

#include "document/BaseProject.h"
#include "document/ProgressCallbackInfo.h"
#include "document/ProjectCategory.h"

IMPLEMENT_DYNCREATE(CXmlPage, CObject)

CXmlPage::CXmlPage() = default;

// The sides are deleted while the page they point back to is still whole; in the automatic order
// m_note would be destroyed before them.
CXmlPage::~CXmlPage() { m_sheets.clear(); }

// ---- structure --------------------------------------------------------------------

std::unique_ptr<CXmlSheet> CXmlPage::CreateSheet() const { return std::make_unique<CXmlSheet>(); }

void CXmlPage::AddSheet(std::unique_ptr<CXmlSheet> sheet) {
  if (!sheet) return;
  // The owner is set before the side joins the list, so a side added here never stands in it
  // without its page. The current index does not move: on a new page it stays -1 until
  // SetCurrentSheet or ReadXml sets it.
  sheet->SetPage(this);
  m_sheets.push_back(std::move(sheet));
}

void CXmlPage::SetTwoSided(bool twoSided) {
  if (!twoSided) {
    while (m_sheets.size() > 1) m_sheets.pop_back();
    // If the back (index 1) was current, the one side left gives 1 - 1 = 0, the front. Pointers to
    // a removed side are invalid from here on.
    if (m_nCurrentSheet >= GetSheetCount()) m_nCurrentSheet = GetSheetCount() - 1;
  } else if (m_sheets.size() == 1) {
    // Only a single side gets a partner; a page without sides stays without.
    AddSheet(CreateSheet());
  }
}

CXmlSheet* CXmlPage::GetSheet(int index) const {
  if (index < 0 || index >= int(m_sheets.size())) return nullptr;
  return m_sheets[size_t(index)].get();
}

int CXmlPage::GetSheetIndex(const CXmlSheet* sheet) const {
  for (size_t i = 0; i < m_sheets.size(); ++i)
    if (m_sheets[i].get() == sheet) return int(i);
  return -1;
}

void CXmlPage::SetCurrentSheet(int index) {
  if (index >= 0 && index < int(m_sheets.size())) m_nCurrentSheet = index;
}

CSize CXmlPage::GetSize() const {
  // Asked anew on each call, so a changed unit id or category takes effect at once.
  const kv::ProjectCategory* category = m_pProject ? m_pProject->GetCategory() : nullptr;
  return category ? category->GetSize(m_nUnitId) : CSize(0, 0);
}

std::string CXmlPage::GetContourFullPath() const {
  const kv::ProjectCategory* category = m_pProject ? m_pProject->GetCategory() : nullptr;
  return category ? category->GetContourFullPath(m_nUnitId) : std::string();
}

// ---- copies and XML -----------------------------------------------------------------

std::unique_ptr<CXmlPage> CXmlPage::Clone(CBaseProject* project, const ProgressCallbackInfo* progress) const {
  auto copy = std::make_unique<CXmlPage>();
  copy->m_pProject = project;
  // Set directly, because SetCurrentSheet would refuse the index while the copy has no sides yet.
  copy->m_nCurrentSheet = m_nCurrentSheet;
  copy->m_nUnitId = m_nUnitId;
  copy->m_note = m_note;
  for (const auto& sheet : m_sheets) {
    if (!sheet) continue;
    copy->AddSheet(sheet->Clone(copy.get(), progress));
  }
  return copy;
}

void CXmlPage::CopyFrom(const CXmlPage* other) {
  if (!other) return;
  m_note = other->m_note;
  m_nUnitId = other->m_nUnitId;
  // With two sides here and one in `other`, the front is replaced and the back keeps its content.
  for (size_t i = 0; i < m_sheets.size() && i < other->m_sheets.size(); ++i) {
    if (!m_sheets[i] || !other->m_sheets[i]) break;
    m_sheets[i]->CopyFrom(other->m_sheets[i].get());
  }
}

XmlElement CXmlPage::WriteXml(const XmlDocument& doc) const {
  XmlElement sheet = CreateElement(doc, XMLELEMTYPE_ELEMENT, "SHEET");
  if (!sheet) return {};
  SetAttribute(sheet, "unitId", std::to_string(m_nUnitId));
  XmlElement pages = CreateElement(doc, XMLELEMTYPE_ELEMENT, "PAGES");
  long position = 0;
  for (const auto& side : m_sheets) {
    if (side) {
      if (XmlElement page = side->WriteXml(doc)) AddChild(pages, page, position);
    }
    ++position;
  }
  AddChild(sheet, pages, 0);
  return sheet;
}

// The unit id is an attribute of the parent "SHEET", which is not seen here, so it has to be set
// separately with SetUnitId. Sides already present stay in front of the new ones.
void CXmlPage::ReadXml(const XmlElement& pages) {
  if (!pages) return;
  XmlCollection children = GetChildren(pages);
  const long count = GetChildCount(children);
  for (long i = 0; i < count; ++i) {
    XmlElement child = GetChildItem(children, i);
    if (!child) continue;
    auto sheet = CreateSheet();
    // Keeps the side reachable once the list owns it. It is added before it is read, so it already
    // knows its page while its content loads.
    CXmlSheet* added = sheet.get();
    AddSheet(std::move(sheet));
    added->ReadXml(child);
  }
  if (!m_sheets.empty()) m_nCurrentSheet = 0;
}

// ---- operations over the sides ------------------------------------------------------

template <typename Op>
bool CXmlPage::ForSides(int index, Op op) {
  if (index != -1) {
    CXmlSheet* sheet = GetSheet(index);
    return sheet ? op(*sheet) : true;
  }
  bool result = true;
  // op stands before && so that it runs even after an earlier side failed; with the operands
  // swapped, a failing front would leave the back untouched. A page without sides answers true.
  for (const auto& sheet : m_sheets)
    if (sheet) result = op(*sheet) && result;
  return result;
}

bool CXmlPage::IsModified() const {
  for (const auto& sheet : m_sheets)
    if (sheet && sheet->IsModified()) return true;
  return false;
}

void CXmlPage::SetModified(bool modified) {
  // The page has no flag of its own: IsModified is derived from the sides, so a change has to be
  // marked on the side itself.
  if (modified) return;
  for (const auto& sheet : m_sheets)
    if (sheet) sheet->SetModified(false);
}

bool CXmlPage::IsEmpty() const {
  for (const auto& sheet : m_sheets)
    if (sheet && !sheet->IsEmpty()) return false;
  return true;
}

bool CXmlPage::HasGroup() const {
  for (const auto& sheet : m_sheets)
    if (sheet && sheet->HasGroup()) return true;
  return false;
}

bool CXmlPage::HasCounter() const {
  for (const auto& sheet : m_sheets)
    if (sheet && sheet->HasCounter()) return true;
  return false;
}

void CXmlPage::AdvanceCounters(int steps) {
  for (const auto& sheet : m_sheets)
    if (sheet) sheet->AdvanceCounters(steps);
}

void CXmlPage::ResetCounters() {
  for (const auto& sheet : m_sheets)
    if (sheet) sheet->ResetCounters();
}

bool CXmlPage::HasGuideObjects() const {
  for (const auto& sheet : m_sheets)
    if (sheet && sheet->HasGuideObjects()) return true;
  return false;
}

bool CXmlPage::SheetHasGuideObjects(int index) const {
  const CXmlSheet* sheet = GetSheet(index);
  return sheet && sheet->HasGuideObjects();
}

bool CXmlPage::HasPlaceholders() const {
  for (const auto& sheet : m_sheets)
    if (sheet && sheet->HasPlaceholders()) return true;
  return false;
}

bool CXmlPage::HasDesignPaperBackground() const {
  for (const auto& sheet : m_sheets)
    if (sheet && sheet->HasDesignPaperBackground()) return true;
  return false;
}

bool CXmlPage::ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool searchTitles,
                                  bool ignoreCase) const {
  for (const auto& sheet : m_sheets)
    if (sheet && sheet->ContainsAnyKeyword(keywords, searchTexts, searchTitles, ignoreCase)) return true;
  return false;
}

bool CXmlPage::GetText(std::string& text) const {
  bool any = false;
  // No early return: each side gets the same string, and one side with text is enough for true.
  for (const auto& sheet : m_sheets)
    if (sheet && sheet->GetText(text)) any = true;
  return any;
}

int CXmlPage::CountPageObjects() const {
  int count = 0;
  for (const auto& sheet : m_sheets)
    if (sheet) count += sheet->CountPageObjects();
  return count;
}

int CXmlPage::CountObjectsOfClass(const CRuntimeClass* cls) const {
  int count = 0;
  for (const auto& sheet : m_sheets)
    if (sheet) count += sheet->CountObjectsOfClass(cls);
  return count;
}

int CXmlPage::CountPlaceholdersOfClass(const CRuntimeClass* cls) const {
  int count = 0;
  for (const auto& sheet : m_sheets)
    if (sheet) count += sheet->CountPlaceholdersOfClass(cls);
  return count;
}

int CXmlPage::GetClassRank(const CDrawObj* object) const {
  if (!object) return 0;
  int rank = 0;
  for (const auto& sheet : m_sheets) {
    if (!sheet) continue;
    rank += sheet->GetClassRank(object);
    // Sides behind the object's own do not count, so for an object on the front the back is never
    // asked. The test comes after the addition because the object's own side still contributes.
    if (CXmlSheet::FromOwner(object->GetSheet()) == sheet.get()) break;
  }
  return rank;
}

CDrawObj* CXmlPage::FindObjectById(int id) const {
  // If both sides hold the id, the object on the front wins.
  for (const auto& sheet : m_sheets)
    if (sheet)
      if (CDrawObj* object = sheet->FindObjectByIdFromTop(id)) return object;
  return nullptr;
}

uint64_t CXmlPage::GetDataSize() const {
  uint64_t size = 0;
  for (const auto& sheet : m_sheets)
    if (sheet) size += sheet->GetDataSize();
  return size;
}

int CXmlPage::GetItemCount() const {
  int count = 0;
  for (const auto& sheet : m_sheets)
    if (sheet) count += sheet->GetItemCount();
  return count;
}

bool CXmlPage::ReplaceText(const StringList& find, const StringList& replace, bool ignoreCase) {
  bool changed = false;
  // The call does not depend on `changed`, so the back is worked on even when the front has
  // already changed.
  for (const auto& sheet : m_sheets)
    if (sheet && sheet->ReplaceText(find, replace, ignoreCase)) changed = true;
  return changed;
}

bool CXmlPage::ReplaceFontNames(const StringList& from, const StringList& to,
                                const std::vector<const CRuntimeClass*>& classes) {
  bool changed = false;
  for (const auto& sheet : m_sheets)
    if (sheet && sheet->ReplaceFontNames(from, to, classes)) changed = true;
  return changed;
}

bool CXmlPage::PrepareContent(int index, const ProgressCallbackInfo* progress) {
  return ForSides(index, [progress](CXmlSheet& sheet) { return sheet.PrepareContent(progress); });
}

// An index without a side answers true, which CXmlProject::SwapOutPages takes as swapped.
bool CXmlPage::SwapOutData(int index) {
  return ForSides(index, [](CXmlSheet& sheet) { return sheet.SwapOutData(); });
}

bool CXmlPage::PrepareGuides(int index) {
  return ForSides(index, [](CXmlSheet& sheet) { return sheet.PrepareGuides(); });
}
