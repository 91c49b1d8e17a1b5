/*
 * Builds a project from a category, inserts, copies and swaps out its pages, and searches its
 * texts. The category supplies the units a new project gets pages for, and also the empty project
 * that Clone fills. The pages do the work on their sides; the project handles their order, the
 * record of which pages are prepared, and the user it owns.
 */
#include "document/XmlProject.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "document/ProgressCallbackInfo.h"
#include "document/ProjectCategory.h"
#include "document/User.h"
#include "document/XmlPage.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawObj.h"
#include "platform/Text.h"

IMPLEMENT_DYNCREATE(CXmlProject, CBaseProject)

CXmlProject::CXmlProject() = default;

CXmlProject::CXmlProject(kv::ProjectCategory* category) {
  m_pCategory = category;
  if (category) {
    const int sides = category->IsVerso() ? 2 : 1;
    for (int unitId : category->GetUnitIds()) {
      auto page = CreatePage();
      // The sides come first, since SetCurrentSheet ignores an index that has no side yet; the
      // unit id is set before the page joins the project.
      for (int i = 0; i < sides; ++i) page->AddSheet(page->CreateSheet());
      page->SetCurrentSheet(0);
      page->SetUnitId(unitId);
      AddPage(std::move(page));
    }
    SetCurrentPage(0);
    m_previewExtension = category->GetPreviewExtension();
  }
  m_previewFileName = "thumb";
}

CXmlProject::~CXmlProject() = default;

void CXmlProject::SetUser(std::unique_ptr<CUser> user) { m_pUser = std::move(user); }

bool CXmlProject::CopyUser(const CUser* user) {
  if (!user) return false;
  // The clone is made before reset deletes the old user, so passing the project's own user works
  // too.
  m_pUser.reset(user->Clone());
  return true;
}

void CXmlProject::AddPage(std::unique_ptr<CXmlPage> page) { AppendPage(std::move(page)); }

void CXmlProject::InsertPageBefore(std::unique_ptr<CXmlPage> page, const CXmlPage* before) {
  if (!before) {
    AppendPage(std::move(page));
    return;
  }
  const int index = GetPageIndex(before);
  InsertPageBeforeIndex(std::move(page), index < 0 ? 0 : size_t(index));
}

void CXmlProject::DuplicatePage(int index, uint32_t count, const ProgressCallbackInfo* progress) {
  const CXmlPage* page = GetPage(index);
  if (!page || count < 2) return;
  // Multiplied in 64 bits and capped: 300 objects and 10,000,000 copies give 3,000,000,000, which
  // would not fit an int. The test above keeps count - 1 from wrapping when count is 0.
  if (!HasRoomForObjects(int(std::min<uint64_t>(uint64_t(page->CountPageObjects()) * (count - 1), INT_MAX)))) return;
  // Fixed before the loop: each copy goes in front of the same page, so the copies follow the
  // original. After the last page it is null and the copies are appended.
  const CXmlPage* next = GetPage(index + 1);
  for (uint32_t i = 1; i < count; ++i) {
    InsertPageBefore(page->Clone(this, nullptr), next);
    kv::StepProgress(progress);
  }
}

bool CXmlProject::SwapOutPages(int pageIndex, int sheetIndex) {
  if (pageIndex != -1) {
    CXmlPage* page = GetPage(pageIndex);
    if (!page) return false;
    const bool swapped = page->SwapOutData(sheetIndex);
    if (swapped) ForgetPageInitialized(page);
    return swapped;
  }
  bool result = true;
  for (const auto& page : m_pages) {
    const bool swapped = page->SwapOutData(sheetIndex);
    if (swapped) ForgetPageInitialized(page.get());
    // A failure does not stop the loop: if the second of three pages fails, the first and third
    // still lose their prepared state and the answer is false.
    result = swapped && result;
  }
  return result;
}

std::unique_ptr<CXmlProject> CXmlProject::Clone(const ProgressCallbackInfo* progress) const {
  if (!m_pCategory) return nullptr;
  std::unique_ptr<CXmlProject> copy = m_pCategory->CreateEmptyProject();
  if (!copy) return nullptr;
  copy->SetPathName(GetPathName());
  copy->SetOriginalPathName(GetOriginalPathName());
  copy->SetPreviewFileName(m_previewFileName);
  copy->SetPreviewExtension(m_previewExtension);
  copy->SetComments(m_comments);
  copy->SetKeywords(m_keywords);
  copy->SetAuthor(m_author);
  copy->SetTitle(m_title);
  copy->SetSubject(m_subject);
  copy->SetCompany(m_company);
  copy->SetCreatedTime(m_createdTime);
  copy->SetModifiedTime(m_modifiedTime);
  copy->m_nCurrentPage = m_nCurrentPage;
  copy->SetCategory(m_pCategory);
  if (m_pUser) copy->SetUser(std::unique_ptr<CUser>(m_pUser->Clone()));
  // The pages are cloned with the copy as their project, so they find their category through it
  // and not through this project.
  for (const auto& page : m_pages) copy->AddPage(page->Clone(copy.get(), progress));
  return copy;
}

bool CXmlProject::MatchesKeywords(const std::vector<std::string>& keywords, const KeywordSearch& where) const {
  // Folds keywords and properties alike: with `ignoreCase`, "Foto" finds the title "Meine Fotos"
  // as "foto" in "meine fotos". An empty keyword matches any chosen property.
  auto fold = [&](const std::string& text) { return where.ignoreCase ? kv::ToLower(text) : text; };
  std::vector<std::string> wanted;
  for (const std::string& keyword : keywords) wanted.push_back(fold(keyword));
  const std::pair<bool, const std::string*> properties[] = {
      {where.keywords, &m_keywords}, {where.comments, &m_comments}, {where.title, &m_title},
      {where.subject, &m_subject},   {where.author, &m_author},     {where.company, &m_company}};
  for (const auto& [chosen, text] : properties) {
    if (!chosen) continue;
    const std::string folded = fold(*text);
    for (const std::string& keyword : wanted)
      if (folded.find(keyword) != std::string::npos) return true;
  }
  if (!where.objectTexts && !where.resourcePaths) return false;
  for (int p = 0; p < GetPageCount(); ++p) {
    const CXmlPage* page = GetPage(p);
    for (int s = 0; page && s < page->GetSheetCount(); ++s) {
      const CXmlSheet* side = page->GetSheet(s);
      if (!side) continue;
      // Objects get the keywords unfolded, together with `ignoreCase`. The background is asked
      // separately from the object list.
      if (const CDrawObj* background = side->GetBackground())
        if (background->ContainsAnyKeyword(keywords, where.objectTexts, where.resourcePaths, where.ignoreCase))
          return true;
      for (const auto& object : side->GetObjectList())
        if (object && object->ContainsAnyKeyword(keywords, where.objectTexts, where.resourcePaths, where.ignoreCase))
          return true;
    }
  }
  return false;
}
