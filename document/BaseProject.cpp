/*
 * Owns a project's pages in order and answers project-wide questions by going through them and
 * combining their results. Sheets are also numbered across all pages, and GetSheet and
 * GetSheetIndex translate between that running number and a page's own. Initialize prepares page
 * contents, while a bounded list of prepared pages decides which one is swapped out to make room.
 * Object ids come from a rising counter, and objects without an id wait while a file is being read
 * until EndReadingFile numbers them. Whether the project is modified depends on its own flag and
 * on those of its pages.
 */
#include "document/BaseProject.h"

#include <algorithm>
#include <chrono>

#include "document/ProgressCallbackInfo.h"
#include "document/ProjectCategory.h"
#include "document/XmlSheet.h"
#include "pageobjects/DrawObj.h"
#include "foundation/Log.h"
#include "platform/MessageBox.h"
#include "platform/Text.h"

IMPLEMENT_DYNAMIC(CBaseProject, CObject)

CBaseProject::CBaseProject() = default;

CBaseProject::~CBaseProject() {
  // The list holds plain pointers to pages that m_pages owns, so it is emptied first and no entry
  // outlives its page.
  m_initializedPages.clear();
  m_pages.clear();
}

// ---- shared album items ------------------------------------------------------------

kv::AlbumItem* CBaseProject::AddTo(std::unique_ptr<kv::ItemRegistry>& registry, kv::AlbumItem* item) {
  if (!item) return nullptr;
  // The registry is created with its first item. Until then the pointer is empty, which is why the
  // used and unused notifications below test it.
  if (!registry) registry = kv::CreateItemRegistry();
  return registry ? registry->Add(item) : nullptr;
}

void CBaseProject::NotifyResourceUsed(kv::AlbumItem* item) {
  if (m_imageItems) m_imageItems->OnItemUsed(item);
}

void CBaseProject::NotifyResourceUnused(kv::AlbumItem* item) {
  if (m_imageItems) m_imageItems->OnItemUnused(item);
}

void CBaseProject::OnBackgroundItemUsed(kv::AlbumItem* item) {
  if (m_backgroundItems) m_backgroundItems->OnItemUsed(item);
}

void CBaseProject::OnBackgroundItemUnused(kv::AlbumItem* item) {
  if (m_backgroundItems) m_backgroundItems->OnItemUnused(item);
}

// ---- pages and sides --------------------------------------------------------------

CXmlPage* CBaseProject::GetPage(int index) const {
  if (index < 0 || index >= int(m_pages.size())) return nullptr;
  return m_pages[size_t(index)].get();
}

CXmlSheet* CBaseProject::GetCurrentSheet() const {
  const CXmlPage* page = GetCurrentPage();
  return page ? page->GetCurrentSheet() : nullptr;
}

void CBaseProject::SetCurrentPage(int index) {
  // An index out of range leaves the current page as it was.
  if (index < 0 || index > GetPageCount() - 1) return;
  // Set before preparing, because MarkPageInitialized spares the page at m_nCurrentPage when it
  // swaps one out. Set afterwards, it would spare the page being left instead.
  m_nCurrentPage = index;
  if (NeedsInitialize(GetPage(index))) Initialize(index, -1, nullptr);
}

int CBaseProject::GetSheetCount() const {
  int count = 0;
  for (const auto& page : m_pages) count += page->GetSheetCount();
  return count;
}

// Subtracts the sheet counts of the pages passed until the index falls within one. With pages of 2
// and 3 sheets, index 3 becomes 3 - 2 = 1, the second sheet of the second page.
CXmlSheet* CBaseProject::GetSheet(int index) const {
  if (index < 0) return nullptr;
  for (const auto& page : m_pages) {
    const int count = page->GetSheetCount();
    if (index < count) return page->GetSheet(index);
    index -= count;
  }
  return nullptr;
}

int CBaseProject::GetCurrentSheetIndex() const {
  int index = 0;
  // Adds up the sheets of the pages before the current one. The second bound keeps the loop within
  // m_pages when the current index lies beyond the last page.
  for (int i = 0; i < m_nCurrentPage && i < GetPageCount(); ++i) index += m_pages[size_t(i)]->GetSheetCount();
  const CXmlPage* page = GetCurrentPage();
  return index + (page ? page->GetCurrentSheetIndex() : 0);
}

int CBaseProject::GetPageIndex(const CXmlPage* page) const {
  for (size_t i = 0; i < m_pages.size(); ++i)
    if (m_pages[i].get() == page) return int(i);
  return -1;
}

// The reverse of GetSheet. It goes by the sheet's own page pointer and answers -1 for a null
// sheet, a sheet without a page or one whose page is not in this project.
int CBaseProject::GetSheetIndex(const CXmlSheet* sheet) const {
  if (!sheet || !sheet->GetPage()) return -1;
  const CXmlPage* own = sheet->GetPage();
  int index = 0;
  for (const auto& page : m_pages) {
    if (page.get() == own) return index + own->GetSheetIndex(sheet);
    index += page->GetSheetCount();
  }
  return -1;
}

// Asks the pages themselves whether they hold the sheet, so unlike GetSheetIndex it does not
// depend on the sheet's page pointer.
CXmlPage* CBaseProject::FindPageOfSheet(const CXmlSheet* sheet) const {
  for (const auto& page : m_pages)
    if (page->GetSheetIndex(sheet) >= 0) return page.get();
  return nullptr;
}

CSize CBaseProject::GetPageSize(int index) const {
  const CXmlPage* page = GetPage(index);
  return page ? page->GetSize() : CSize(0, 0);
}

void CBaseProject::AppendPage(std::unique_ptr<CXmlPage> page) {
  if (!page) return;
  page->SetProject(this);
  m_pages.push_back(std::move(page));
}

void CBaseProject::InsertPageBeforeIndex(std::unique_ptr<CXmlPage> page, size_t index) {
  if (!page) return;
  page->SetProject(this);
  // An index past the end appends. InsertPageAt relies on this method too, turning a negative
  // index into the page count.
  index = std::min(index, m_pages.size());
  m_pages.insert(m_pages.begin() + ptrdiff_t(index), std::move(page));
}

void CBaseProject::InsertPageAt(std::unique_ptr<CXmlPage> page, int index) {
  InsertPageBeforeIndex(std::move(page), index < 0 ? m_pages.size() : size_t(index));
}

std::unique_ptr<CXmlPage> CBaseProject::RemovePage(CXmlPage* page) {
  const int index = GetPageIndex(page);
  if (index < 0) return nullptr;
  // MarkPageInitialized calls into the pages in its list, so a page that leaves the project has to
  // leave the list as well.
  ForgetPageInitialized(page);
  std::unique_ptr<CXmlPage> taken = std::move(m_pages[size_t(index)]);
  m_pages.erase(m_pages.begin() + index);
  return taken;
}

// For pages A B C D, moving 0 to 2 gives B C A D and moving 3 to 0 gives A D B C. Erasing a page
// ahead of the target shifts the target down by one, hence the two cases for the insert position.
void CBaseProject::MovePage(int from, int to) {
  if (from == to || !GetPage(from) || !GetPage(to)) return;
  std::unique_ptr<CXmlPage> moving = std::move(m_pages[size_t(from)]);
  m_pages.erase(m_pages.begin() + from);
  // Just after the page that had the index `to` before the move.
  const int target = from < to ? to : to + 1;
  m_pages.insert(m_pages.begin() + target, std::move(moving));
}

void CBaseProject::CopyPageContent(const CXmlPage* source, int index) {
  CXmlPage* target = GetPage(index);
  if (!source || !target) return;
  // The target keeps its unit id and its project whatever CopyFrom does to them, so the id is
  // saved before the copy and both are set again after it.
  const int unitId = target->GetUnitId();
  target->CopyFrom(source);
  target->SetProject(this);
  target->SetUnitId(unitId);
}

// ---- category and properties --------------------------------------------------------

CSize CBaseProject::GetPreviewSize() const { return m_pCategory ? m_pCategory->GetPreviewSize() : CSize(0, 0); }

void CBaseProject::SetVersion(const std::string& version) {
  if (version == m_version) return;
  m_version = version;
  m_bModified = true;
}

// Counts upwards until kMaxStoredObjectId is used up, then hands out gaps. With ids 1, 2 and 4
// taken and the search standing at 1, it answers 3 and then 5.
int32_t CBaseProject::GetNextObjectId() {
  if (m_nNextObjectId <= kMaxStoredObjectId) return m_nNextObjectId++;
  if (!m_bTopReached) {
    // The ids in use are gathered from the sheets just once. Afterwards ReserveObjectId adds
    // further ids to the list, and ids handed out here need no entry because m_nLowestFreeId moves
    // past them.
    m_bTopReached = true;
    for (const auto& page : m_pages)
      for (int i = 0; page && i < page->GetSheetCount(); ++i)
        if (const CXmlSheet* sheet = page->GetSheet(i)) sheet->CollectObjectIds(m_takenIds);
    // The binary search below needs the list sorted, and ReserveObjectId keeps it so.
    std::sort(m_takenIds.begin(), m_takenIds.end());
  }
  while (m_nLowestFreeId < INT32_MAX && std::binary_search(m_takenIds.begin(), m_takenIds.end(), m_nLowestFreeId))
    ++m_nLowestFreeId;
  return m_nLowestFreeId++;
}

void CBaseProject::GiveNewIds(std::vector<CDrawObj*> objects, std::vector<XmlElement> keptElements) {
  m_idlessObjects.insert(m_idlessObjects.end(), objects.begin(), objects.end());
  m_idlessKeptElements.insert(m_idlessKeptElements.end(), keptElements.begin(), keptElements.end());
  // While a file is being read the objects just queue up, since an id given now could equal one
  // that a later part of the file brings along. The queue holds plain pointers, so the objects
  // must live until EndReadingFile.
  if (m_bReadingFile) return;
  for (CDrawObj* object : m_idlessObjects) object->SetId(GetNextObjectId());
  for (const XmlElement& element : m_idlessKeptElements) SetAttributeInt(element, "id", GetNextObjectId());
  m_idlessObjects.clear();
  m_idlessKeptElements.clear();
}

void CBaseProject::EndReadingFile() {
  // Cleared before the call, because GiveNewIds hands out nothing while the flag is set.
  m_bReadingFile = false;
  GiveNewIds({}, {});
}

// Claims an id an object already has. With the counter at 5, reserving 9 moves it to 10 and
// reserving 3 leaves it. Reserving kMaxStoredObjectId itself pushes the counter past the limit, so
// the next new id comes from the gaps. False means the id is too large and was not claimed.
bool CBaseProject::ReserveObjectId(int32_t id) {
  if (id > kMaxStoredObjectId) return false;
  if (id >= m_nNextObjectId) m_nNextObjectId = id + 1;
  // Inserting at the upper bound keeps the list sorted; a duplicate does no harm to the search.
  if (m_bTopReached) m_takenIds.insert(std::upper_bound(m_takenIds.begin(), m_takenIds.end(), id), id);
  return true;
}

bool CBaseProject::IsModified() const {
  if (m_bModified) return true;
  for (const auto& page : m_pages)
    if (page->IsModified()) return true;
  return false;
}

void CBaseProject::SetModified(bool modified) {
  // A change the pages do not hold (a page moved, say) marks the project itself.
  if (modified) {
    m_bModified = true;
    return;
  }
  // IsModified also asks the pages, so clearing the project's flag alone would leave the project
  // modified.
  for (const auto& page : m_pages) page->SetModified(false);
  m_bModified = false;
}

const std::string& CBaseProject::Property(int selector) const {
  // Shares the switch in PropertyRef; the result goes out as a const reference, so nothing is
  // changed through the cast.
  return const_cast<CBaseProject*>(this)->PropertyRef(selector);
}

// Selector 5 reaches the comments through the default branch, as would any other number. Callers
// that take a selector from outside therefore check the range 0 to 5 first.
std::string& CBaseProject::PropertyRef(int selector) {
  switch (selector) {
    case 0:
      return m_title;
    case 1:
      return m_subject;
    case 2:
      return m_author;
    case 3:
      return m_company;
    case 4:
      return m_keywords;
    default:
      return m_comments;
  }
}

void CBaseProject::SetProperty(std::string& field, const std::string& value) {
  if (field == value) return;
  field = value;
  m_bModified = true;
}

// ---- preparing and memory -------------------------------------------------------------

bool CBaseProject::Initialize(int pageIndex, int sheetIndex, const ProgressCallbackInfo* progress) {
  WriteLog2("base project: start initialize \n");
  const auto start = std::chrono::steady_clock::now();
  bool result = true;
  // Page index -1 prepares the whole project. A page that fails makes the result false, but the
  // pages after it are still prepared.
  if (pageIndex == -1) {
    for (const auto& page : m_pages) {
      const bool prepared = page->PrepareContent(sheetIndex, progress);
      // A page that failed stays unmarked, so SetCurrentPage tries it again. Once the list is
      // full, marking can swap out a page prepared earlier in this same loop.
      if (prepared) MarkPageInitialized(page.get());
      result = prepared && result;
    }
  } else {
    CXmlPage* page = GetPage(pageIndex);
    if (!page) return false;
    // One page prepares without progress steps; the caller gets one step for it.
    const bool prepared = page->PrepareContent(sheetIndex, nullptr);
    if (prepared) MarkPageInitialized(page);
    result = prepared;
    // The step is reported whether or not the page could be prepared; for an index without a page
    // the method has already returned.
    kv::StepProgress(progress);
  }
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
  WriteLog2("total time = %d\n", int(elapsed));
  WriteLog2("base project: end initialize \n");
  return result;
}

bool CBaseProject::PrepareGuides(int pageIndex, int sheetIndex) {
  if (pageIndex != -1) {
    CXmlPage* page = GetPage(pageIndex);
    return page && page->PrepareGuides(sheetIndex);
  }
  bool result = true;
  // The call stands left of && so that a page is still prepared after an earlier one failed.
  for (const auto& page : m_pages) result = page->PrepareGuides(sheetIndex) && result;
  return result;
}

// Entries stand in the order in which the pages were prepared, and marking a listed page again
// does not move it. When the list is full, the first entry that is not the current page goes: with
// P current and P, Q, R listed, Q is swapped out.
void CBaseProject::MarkPageInitialized(CXmlPage* page) {
  if (!page || !NeedsInitialize(page)) return;
  if (m_initializedPages.size() >= kMaxInitializedPages) {
    for (auto it = m_initializedPages.begin(); it != m_initializedPages.end(); ++it) {
      if (GetPageIndex(*it) == m_nCurrentPage) continue;
      (*it)->SwapOutData(-1);
      m_initializedPages.erase(it);
      // The erase invalidates the iterator, and one free place is enough.
      break;
    }
  }
  m_initializedPages.push_back(page);
}

// Drops just the list entry; the page's data is not swapped out here.
void CBaseProject::ForgetPageInitialized(CXmlPage* page) { std::erase(m_initializedPages, page); }

// A page that was swapped out is no longer listed and so counts as unprepared again.
bool CBaseProject::NeedsInitialize(const CXmlPage* page) const {
  return std::find(m_initializedPages.begin(), m_initializedPages.end(), page) == m_initializedPages.end();
}

namespace {

// A count as German text shows it: "10.000".
std::string GroupedNumber(int number) {
  // The sign is left off while grouping, otherwise -123 would become "-.123".
  std::string digits = std::to_string(number < 0 ? -number : number);
  // Works from the right so that earlier insertions do not shift later positions: 1234567 becomes
  // 1234.567 and then 1.234.567.
  for (int at = int(digits.size()) - 3; at > 0; at -= 3) digits.insert(size_t(at), ".");
  return number < 0 ? "-" + digits : digits;
}

}  // namespace

int CBaseProject::CountPageObjects() const {
  int count = 0;
  for (const auto& page : m_pages) count += page->CountPageObjects();
  return count;
}

bool CBaseProject::HasRoomForObjects(int adding, int removing) const {
  const int present = CountPageObjects();
  // An exchange that does not enlarge the project passes even when the project is already above
  // the limit. At exactly the limit, 3 new objects for 3 removed ones pass, while 3 for 2 are
  // refused.
  if (adding <= removing || present - removing + adding <= kMaxPageObjects) return true;
  // The user is told here, so a caller that gets false just has to drop the insertion. The count
  // shown is the one before any removal.
  kv::ShowMessage(kv::Format("Ein Projekt kann höchstens %s Objekte enthalten, damit es sich speichern und wieder "
                             "öffnen lässt. Es enthält schon %s; die %s neuen Objekte werden nicht eingefügt.",
                             GroupedNumber(kMaxPageObjects).c_str(), GroupedNumber(present).c_str(),
                             GroupedNumber(adding).c_str()),
                  kv::MB_OK | kv::MB_ICONWARNING);
  return false;
}

// Shows the message and nothing more; turning the file away is left to the caller.
void CBaseProject::ShowTooManyObjectsIn(const std::string& path, int count) {
  kv::ShowMessage(kv::Format("Das Projekt \"%s\" kann nicht geöffnet werden: es enthält %s Objekte, ein Projekt "
                             "höchstens %s.",
                             path.c_str(), GroupedNumber(count).c_str(), GroupedNumber(kMaxPageObjects).c_str()),
                  kv::MB_OK | kv::MB_ICONERROR);
}

void CBaseProject::ShowTooManyObjectsToSave(const std::string& path, int count) {
  kv::ShowMessage(kv::Format("Das Projekt \"%s\" kann nicht gespeichert werden: es enthält %s Objekte, ein Projekt "
                             "höchstens %s. Entfernen Sie Objekte und speichern Sie dann.",
                             path.c_str(), GroupedNumber(count).c_str(), GroupedNumber(kMaxPageObjects).c_str()),
                  kv::MB_OK | kv::MB_ICONERROR);
}

// Sums the pages' item counts, a different figure from CountPageObjects, which is the one the
// object limit is measured by.
int CBaseProject::GetObjectCount() const {
  int count = 0;
  for (const auto& page : m_pages) count += page->GetItemCount();
  return count;
}

uint64_t CBaseProject::GetDataSize() const {
  uint64_t size = 0;
  for (const auto& page : m_pages) size += page->GetDataSize();
  return size;
}

// ---- shared pictures --------------------------------------------------------------------

CPictureInfo* CBaseProject::AddSharedPicture(std::unique_ptr<CPictureInfo> picture) {
  return m_sharedPictures.AddPicture(std::move(picture));
}

bool CBaseProject::ReleaseSharedPicture(const CPictureInfo* picture) { return m_sharedPictures.RemovePicture(picture); }

// ---- project-wide queries and edits -------------------------------------------------------

bool CBaseProject::ContainsText(const StringList& words, bool keywords, bool comments, bool title, bool subject,
                                bool author, bool company, bool objectTexts, bool objectTitles, bool ignoreCase) const {
  // Pairs each switch with its property so that one loop serves all six. The pages are searched
  // last, and just when no chosen property matched.
  const std::pair<bool, const std::string*> properties[] = {{keywords, &m_keywords}, {comments, &m_comments},
                                                            {title, &m_title},       {subject, &m_subject},
                                                            {author, &m_author},     {company, &m_company}};
  for (const auto& [chosen, text] : properties)
    if (chosen && ContainsAnyOf(words, *text, ignoreCase)) return true;
  if (objectTexts || objectTitles) {
    for (const auto& page : m_pages)
      if (page->ContainsAnyKeyword(words, objectTexts, objectTitles, ignoreCase)) return true;
  }
  return false;
}

// Matches parts of words regardless of case: the entry "art" is found in the keyword "Party".
bool CBaseProject::KeywordsContainAny(const StringList& list) const {
  const std::string keywords = kv::ToLower(m_keywords);
  for (const std::string& entry : list)
    if (keywords.find(kv::ToLower(entry)) != std::string::npos) return true;
  return false;
}

// Compares whole pieces of the subject, unlike KeywordsContainAny. The subject "Foto-Kalender"
// matches the entry "kalender" but not "kal".
bool CBaseProject::SubjectMatchesAny(const StringList& list) const {
  StringList pieces;
  SplitString(kv::ToLower(m_subject), pieces, ",;-", false);
  for (const std::string& entry : list) {
    const std::string lower = kv::ToLower(entry);
    if (std::find(pieces.begin(), pieces.end(), lower) != pieces.end()) return true;
  }
  return false;
}

void CBaseProject::CollectPropertyWords(StringList& list, int selector, const std::string& separators) const {
  // Selector -1 takes all six properties. Other values outside 0 to 5 do nothing, where
  // PropertyRef would have taken them for the comments.
  if (selector == -1) {
    for (int s : {0, 1, 2, 3, 4, 5}) SplitString(Property(s), list, separators, true);
  } else if (selector >= 0 && selector <= 5) {
    SplitString(Property(selector), list, separators, true);
  }
}

bool CBaseProject::ReplaceInProperties(const std::string& oldValue, const std::string& newValue,
                                       const std::string& separators, int selector, bool firstOnly) {
  bool any = false;
  auto replaceIn = [&](int s) {
    std::string& text = PropertyRef(s);
    // The old text is kept because a reported replacement need not change anything, for example
    // when old and new value are equal. The result follows the report, the modified flag the
    // actual difference.
    const std::string before = text;
    if (ReplaceListItem(text, oldValue, newValue, separators, firstOnly)) any = true;
    if (text != before) m_bModified = true;
  };
  if (selector == -1) {
    // The firstOnly flag goes to each property separately, so a hit in the title does not keep the
    // subject from being searched.
    for (int s : {0, 1, 2, 3, 4, 5}) replaceIn(s);
  } else if (selector >= 0 && selector <= 5) {
    replaceIn(selector);
  }
  return any;
}

CDrawObj* CBaseProject::FindObjectById(int id) const {
  for (const auto& page : m_pages)
    if (CDrawObj* object = page->FindObjectById(id)) return object;
  return nullptr;
}

// A project without pages counts as empty, whereas the Has... queries below answer false for it.
bool CBaseProject::IsEmpty() const {
  return std::all_of(m_pages.begin(), m_pages.end(), [](const auto& page) { return page->IsEmpty(); });
}

bool CBaseProject::HasDesignPaperBackground() const {
  return std::any_of(m_pages.begin(), m_pages.end(), [](const auto& p) { return p->HasDesignPaperBackground(); });
}

bool CBaseProject::HasGroup() const {
  return std::any_of(m_pages.begin(), m_pages.end(), [](const auto& p) { return p->HasGroup(); });
}

bool CBaseProject::HasCounter() const {
  return std::any_of(m_pages.begin(), m_pages.end(), [](const auto& p) { return p->HasCounter(); });
}

bool CBaseProject::HasGuideObjects() const {
  return std::any_of(m_pages.begin(), m_pages.end(), [](const auto& p) { return p->HasGuideObjects(); });
}

// Stops at the first page that reports a text, so later pages are not asked.
bool CBaseProject::GetText(std::string& text) const {
  for (const auto& page : m_pages)
    if (page->GetText(text)) return true;
  return false;
}

bool CBaseProject::SheetHasGuideObjects(int pageIndex, int sheetIndex) const {
  if (pageIndex != -1) {
    const CXmlPage* page = GetPage(pageIndex);
    return page && page->SheetHasGuideObjects(sheetIndex);
  }
  for (const auto& page : m_pages)
    if (page->SheetHasGuideObjects(sheetIndex)) return true;
  return false;
}

// The test for an empty list has to come first, since front() on an empty vector is undefined.
bool CBaseProject::HasValidFirstPage() const { return !m_pages.empty() && m_pages.front()->IsValid(); }

// Goes on after the first change so that the remaining pages are replaced too; ReplaceFontNames
// does the same.
bool CBaseProject::ReplaceText(const StringList& find, const StringList& replace, bool ignoreCase) {
  bool changed = false;
  for (const auto& page : m_pages)
    if (page->ReplaceText(find, replace, ignoreCase)) changed = true;
  return changed;
}

bool CBaseProject::ReplaceFontNames(const StringList& from, const StringList& to,
                                    const std::vector<const CRuntimeClass*>& classes) {
  bool changed = false;
  for (const auto& page : m_pages)
    if (page->ReplaceFontNames(from, to, classes)) changed = true;
  return changed;
}

int CBaseProject::CountObjectsOfClass(const CRuntimeClass* cls) const {
  int count = 0;
  for (const auto& page : m_pages) count += page->CountObjectsOfClass(cls);
  return count;
}

int CBaseProject::GetClassRank(const CDrawObj* object) const {
  if (!object) return 0;
  const CXmlSheet* sheet = CXmlSheet::FromOwner(object->GetSheet());
  // For an object without a sheet or page this stays null, no page matches it in the loop, and the
  // ranks of all pages are added up.
  const CXmlPage* own = sheet ? sheet->GetPage() : nullptr;
  int rank = 0;
  for (const auto& page : m_pages) {
    rank += page->GetClassRank(object);
    // Tested after the addition because the object's own page counts as well: if the first page
    // yields 4 and its own, the second, yields 2, the rank is 6.
    if (page.get() == own) break;
  }
  return rank;
}
