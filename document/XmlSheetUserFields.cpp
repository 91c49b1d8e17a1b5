// The user fields of a side, a sheet of paper and a project as a whole.
#include "document/BaseProject.h"
#include "document/ProjectCategory.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawUserData.h"

namespace {

// Calls `op` with every user field of the list, bottom to top.
template <typename Op>
void ForEachUserField(const CDrawObjList& objects, Op op) {
  // The cast picks the user fields out of the mixed object list and passes over the rest, so the
  // operations below need no type test.
  for (const auto& object : objects)
    if (auto* field = dynamic_cast<CDrawUserData*>(object.get())) op(*field);
}

}  // namespace

bool CXmlSheet::RemapUserFields(const std::vector<int>& from, const std::vector<int>& to) {
  bool changed = false;
  // RemapField stands before the ||, so a field is remapped even when an earlier one has already
  // set `changed`.
  ForEachUserField(m_objects, [&](CDrawUserData& field) { changed = field.RemapField(from, to) || changed; });
  return changed;
}

void CXmlSheet::FitUserDataObjects() {
  ForEachUserField(m_objects, [](CDrawUserData& field) {
    // A justified field keeps its rectangle; the others take the one computed from their text.
    if (!field.IsJustified()) field.SetRect(field.CalcTextRect());
  });
}

void CXmlSheet::AdjustUserDataObjects(const CSize& oldSize, const CSize& newSize) {
  if (oldSize == newSize) return;
  // Only the width counts: from 2100 to 2970 the sheet has grown by 870, so a field with alignment
  // 1 moves right by 435 and one with alignment 2 by 870. A narrower sheet gives a negative value
  // and moves them left.
  const int grown = newSize.cx - oldSize.cx;
  ForEachUserField(m_objects, [grown](CDrawUserData& field) {
    CRect rect = field.GetRect();
    if (field.GetHAlign() == 1) rect.OffsetRect(grown / 2, 0);
    if (field.GetHAlign() == 2) rect.OffsetRect(grown, 0);
    field.SetRect(rect);
  });
}

void CXmlSheet::SetUserDataFaceName(const std::string& face) {
  ForEachUserField(m_objects, [&face](CDrawUserData& field) { field.SetFaceName(face); });
}

void CXmlSheet::SetUserDataColor(COLORREF color) {
  ForEachUserField(m_objects, [color](CDrawUserData& field) { field.SetTextColor(color); });
}

// ---- the sides of a sheet of paper ----------------------------------------------------

bool CXmlPage::RemapUserFields(const std::vector<int>& from, const std::vector<int>& to) {
  bool changed = false;
  // A slot may hold no side. A change on one side does not keep the next from being remapped.
  for (const auto& sheet : m_sheets)
    if (sheet && sheet->RemapUserFields(from, to)) changed = true;
  return changed;
}

void CXmlPage::FitUserDataObjects() {
  for (const auto& sheet : m_sheets)
    if (sheet) sheet->FitUserDataObjects();
}

void CXmlPage::SetUserDataFaceName(const std::string& face) {
  for (const auto& sheet : m_sheets)
    if (sheet) sheet->SetUserDataFaceName(face);
}

void CXmlPage::SetUserDataColor(COLORREF color) {
  for (const auto& sheet : m_sheets)
    if (sheet) sheet->SetUserDataColor(color);
}

void CXmlPage::AdjustUserDataObjectsToSize(const CSize& newSize) {
  if (!m_pProject || !m_pProject->GetCategory()) return;
  // The old size is read from the page itself, so this must run before the page takes the new
  // size; afterwards both would be equal and no field would move.
  const CSize oldSize = GetSize();
  for (const auto& sheet : m_sheets)
    if (sheet) sheet->AdjustUserDataObjects(oldSize, newSize);
}

// ---- the pages of a project -----------------------------------------------------------

bool CBaseProject::RemapUserFields(const std::vector<int>& from, const std::vector<int>& to) {
  bool changed = false;
  // Entries of m_pages are used without a test and must not be null, unlike the sides of a page.
  for (const auto& page : m_pages)
    if (page->RemapUserFields(from, to)) changed = true;
  return changed;
}

void CBaseProject::FitUserDataObjects() {
  for (const auto& page : m_pages) page->FitUserDataObjects();
}

void CBaseProject::SetTextInfoFaceName(const std::string& face) {
  for (const auto& page : m_pages) page->SetUserDataFaceName(face);
}

void CBaseProject::SetTextInfoColor(COLORREF color) {
  for (const auto& page : m_pages) page->SetUserDataColor(color);
}
