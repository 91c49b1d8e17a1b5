#pragma once
// The document the user edits: an ordered list of sheets of paper (CXmlPage), each with
// one or two printable sides (CXmlSheet), bound to a product category. The project holds
// the descriptive texts, the current page, the counter that numbers page objects, the
// bookkeeping of which pages are prepared for display (at most six at a time), and the
// store through which page objects share equal pictures.
//
// "Page" means a sheet of paper here and "side" a printable side; all indices are
// 0-based, and the project-wide side index counts the sides of all pages in page order.
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "document/XmlPage.h"
#include "editor/MUPictureInfoList.h"
#include "editor/SharedPictureHost.h"
#include "pageobjects/AlbumItems.h"

struct ProgressCallbackInfo;

namespace kv {
class ProjectCategory;
}

using CXmlPageList = std::vector<std::unique_ptr<CXmlPage>>;

class CBaseProject : public CObject, public kv::SharedPictureHost {
  DECLARE_DYNAMIC(CBaseProject)

 public:
  // Pages prepared at once; preparing one more swaps out the oldest that is not current.
  static constexpr size_t kMaxInitializedPages = 6;

  ~CBaseProject() override;
  CBaseProject(const CBaseProject&) = delete;
  CBaseProject& operator=(const CBaseProject&) = delete;

  // ---- pages and sides ----------------------------------------------------------------
  const CXmlPageList& GetPageList() const { return m_pages; }
  int GetPageCount() const { return int(m_pages.size()); }
  CXmlPage* GetPage(int index) const;
  int GetCurrentPageIndex() const { return m_nCurrentPage; }
  CXmlPage* GetCurrentPage() const { return GetPage(m_nCurrentPage); }
  CXmlSheet* GetCurrentSheet() const;
  // Ignored outside the pages; prepares the page when it is not prepared yet.
  void SetCurrentPage(int index);
  int GetSheetCount() const;
  // By project-wide side index; null for -1 or past the end.
  CXmlSheet* GetSheet(int index) const;
  int GetCurrentSheetIndex() const;
  int GetPageIndex(const CXmlPage* page) const;
  int GetSheetIndex(const CXmlSheet* sheet) const;
  CXmlPage* FindPageOfSheet(const CXmlSheet* sheet) const;
  CSize GetPageSize(int index) const;
  // In front of the page at the index; appended past the end.
  void InsertPageAt(std::unique_ptr<CXmlPage> page, int index);
  // Takes the page out of both lists and hands it to the caller (it keeps its owner);
  // null when it is not in the project.
  std::unique_ptr<CXmlPage> RemovePage(CXmlPage* page);
  // Moving forward the page lands at `to`, moving backward at `to` + 1.
  void MovePage(int from, int to);
  void CopyPageContent(const CXmlPage* source, int index);

  // ---- category, version and properties ---------------------------------------------------
  virtual void SetCategory(kv::ProjectCategory* category) { m_pCategory = category; }
  kv::ProjectCategory* GetCategory() const { return m_pCategory; }
  CSize GetPreviewSize() const;
  virtual void SetVersion(const std::string& version);
  virtual std::string GetVersion() const { return m_version; }
  // The counter that numbers page objects; answers it and counts on. Once it has passed
  // kMaxStoredObjectId (a file carried an id at the top of that range), it answers the
  // lowest id no object of the project carries instead: an id beyond the range would be
  // given up for yet another one at every open.
  int32_t GetNextObjectId();
  // Ids read from a file above this are not kept: the objects take new ones, so that the
  // counter always has room for the objects made after them.
  static constexpr int32_t kMaxStoredObjectId = INT32_MAX / 2;
  // Keeps the counter beyond an id that an object read from a file carries; false for an
  // id above kMaxStoredObjectId, which the object must give up for a new one.
  bool ReserveObjectId(int32_t id);
  // Objects, and kept object elements, read with ids the project cannot keep take new ones
  // once every id read with them is reserved: at once, or, while a whole file is read
  // (between BeginReadingFile and EndReadingFile), when all its sides are, so that no new
  // id equals one that a later side of the file carries.
  void GiveNewIds(std::vector<CDrawObj*> objects, std::vector<XmlElement> keptElements);
  void BeginReadingFile() { m_bReadingFile = true; }
  void EndReadingFile();
  std::time_t GetCreatedTime() const { return m_createdTime; }
  void SetCreatedTime(std::time_t time) { m_createdTime = time; }
  std::time_t GetModifiedTime() const { return m_modifiedTime; }
  void SetModifiedTime(std::time_t time) { m_modifiedTime = time; }

  // True when the own flag is set or any page has a modified side.
  bool IsModified() const;
  // False clears every page and the own flag; true has no effect.
  void SetModified(bool modified);

  // ---- preparing and memory ---------------------------------------------------------------
  // Prepares one page (index, optionally one side) or every page (-1); false when a page
  // or side failed or the index is no page.
  virtual bool Initialize(int pageIndex, int sheetIndex, const ProgressCallbackInfo* progress);
  virtual bool PrepareGuides(int pageIndex, int sheetIndex);
  void MarkPageInitialized(CXmlPage* page);
  void ForgetPageInitialized(CXmlPage* page);
  bool NeedsInitialize(const CXmlPage* page) const;
  const std::vector<CXmlPage*>& GetInitializedPages() const { return m_initializedPages; }
  // The most page objects one project holds, members of groups included. A project of
  // that many objects of the usual kinds still fits into its file and opens again, so
  // every way objects come in (paste, imports, layouts, templates, loading) keeps to it.
  static constexpr int kMaxPageObjects = 20000;
  // The page objects of all pages, as CXmlSheet::CountPageObjects counts them.
  int CountPageObjects() const;
  // True when `adding` more page objects (`removing` leave at the same time) stay within
  // kMaxPageObjects; otherwise tells the user in German and answers false.
  bool HasRoomForObjects(int adding, int removing = 0) const;
  // Tells the user that the project file holds more objects than a project can.
  static void ShowTooManyObjectsIn(const std::string& path, int count);
  // Tells the user that the project cannot be saved to `path`: it holds more objects
  // than a project file that opens again can.
  static void ShowTooManyObjectsToSave(const std::string& path, int count);
  // The steps of a full preparation.
  int GetObjectCount() const;
  uint64_t GetDataSize() const;

  // ---- shared pictures ----------------------------------------------------------------------
  CPictureInfo* AddSharedPicture(std::unique_ptr<CPictureInfo> picture) override;
  bool ReleaseSharedPicture(const CPictureInfo* picture);
  bool RemoveSharedPicture(const CPictureInfo* picture) override { return ReleaseSharedPicture(picture); }
  const CMUPictureInfoList& GetSharedPictures() const { return m_sharedPictures; }

  // ---- shared album items -------------------------------------------------------------------
  // Registries of the photo items of picture objects and of the background items; equal
  // items are kept once with a use count. Adding answers the instance to use, or null
  // (the item stays the caller's) when no registry can be made.
  kv::AlbumItem* AddImageReference(kv::AlbumItem* item) { return AddTo(m_imageItems, item); }
  bool ReleaseImageReference(kv::AlbumItem* item) { return m_imageItems && item && m_imageItems->Release(item); }
  void NotifyResourceUsed(kv::AlbumItem* item);
  void NotifyResourceUnused(kv::AlbumItem* item);
  kv::AlbumItem* RegisterBackgroundItem(kv::AlbumItem* item) { return AddTo(m_backgroundItems, item); }
  bool UnregisterBackgroundItem(kv::AlbumItem* item) {
    return m_backgroundItems && item && m_backgroundItems->Release(item);
  }
  void OnBackgroundItemUsed(kv::AlbumItem* item);
  void OnBackgroundItemUnused(kv::AlbumItem* item);

  // ---- project-wide queries and edits -------------------------------------------------------
  // Property selectors: 0 title, 1 subject, 2 author, 3 company, 4 keywords, 5 comments,
  // -1 all six in that order.
  bool ContainsText(const StringList& words, bool keywords, bool comments, bool title, bool subject, bool author,
                    bool company, bool objectTexts, bool objectTitles, bool ignoreCase) const;
  bool KeywordsContainAny(const StringList& list) const;
  bool SubjectMatchesAny(const StringList& list) const;
  void CollectPropertyWords(StringList& list, int selector, const std::string& separators) const;
  bool ReplaceInProperties(const std::string& oldValue, const std::string& newValue, const std::string& separators,
                           int selector, bool firstOnly);
  CDrawObj* FindObjectById(int id) const;
  bool IsEmpty() const;
  bool HasDesignPaperBackground() const;
  bool HasGroup() const;
  bool HasCounter() const;
  bool HasGuideObjects() const;
  bool GetText(std::string& text) const;
  bool SheetHasGuideObjects(int pageIndex, int sheetIndex) const;
  bool HasValidFirstPage() const;
  bool ReplaceText(const StringList& find, const StringList& replace, bool ignoreCase);
  bool ReplaceFontNames(const StringList& from, const StringList& to, const std::vector<const CRuntimeClass*>& classes);
  int CountObjectsOfClass(const CRuntimeClass* cls) const;
  // The object's rank among the objects of its class in the whole project; 0 for null.
  int GetClassRank(const CDrawObj* object) const;
  // The month calendars of every page (XmlSheetMonths.cpp); true when any page answered true.
  bool UpdateMonthTextFormats(bool apply);
  // User fields on every page (XmlSheetUserFields.cpp): remapped ids, frames fitted to
  // their texts, face name and colour.
  bool RemapUserFields(const std::vector<int>& from, const std::vector<int>& to);
  void FitUserDataObjects();
  void SetTextInfoFaceName(const std::string& face);
  void SetTextInfoColor(COLORREF color);
  // The page operations of the same names on every page (XmlSheetResources.cpp).
  void CollectResourceFiles(StringList& list, int resType) const;
  bool ReplaceUrlParts(const StringList& from, const StringList& to, int resType);
  bool RemoveInvalidObjects(const CRuntimeClass* cls);
  void SetWizardClipartItems(const kv::ClipartItem* item);
  void SetAllClipartItems(const kv::ClipartItem* item);
  void SetAllPictureItems(const kv::PhotoItem* item);
  void CollectPlaceholderPictures(std::vector<CDrawObj*>& list) const;

  // Texts of the project (CXmlProject's getters and setters use them).
  const std::string& Property(int selector) const;

  // Expires when the project goes: a window that may outlive the project it shows holds
  // this beside its address and asks it before each use.
  std::weak_ptr<const void> LifeToken() const { return m_life; }

 protected:
  CBaseProject();
  // Sets the page's owner.
  void AppendPage(std::unique_ptr<CXmlPage> page);
  void InsertPageBeforeIndex(std::unique_ptr<CXmlPage> page, size_t index);
  // Stores a text and marks the project modified when it differs.
  void SetProperty(std::string& field, const std::string& value);
  std::string& PropertyRef(int selector);

  std::string m_title;
  std::string m_subject;
  std::string m_author;
  std::string m_company;
  std::string m_comments;
  std::string m_keywords;
  std::time_t m_createdTime = 0;
  std::time_t m_modifiedTime = 0;
  std::string m_previewFileName;
  std::string m_previewExtension;
  kv::ProjectCategory* m_pCategory = nullptr;
  CXmlPageList m_pages;
  std::string m_version;
  int32_t m_nNextObjectId = 0;
  // Past the top of the range: the ids the project's objects carry (sorted, collected at
  // the first id handed out there) and the lowest one not yet looked at.
  bool m_bReadingFile = false;
  std::vector<CDrawObj*> m_idlessObjects;       // not owned
  std::vector<XmlElement> m_idlessKeptElements;
  bool m_bTopReached = false;
  std::vector<int32_t> m_takenIds;
  int32_t m_nLowestFreeId = 0;
  int32_t m_nCurrentPage = -1;
  std::vector<CXmlPage*> m_initializedPages;  // not owned
  CMUPictureInfoList m_sharedPictures;
  bool m_bModified = false;
  // Made on first use; they outlive the pages, whose objects release into them.
  std::unique_ptr<kv::ItemRegistry> m_imageItems;
  std::unique_ptr<kv::ItemRegistry> m_backgroundItems;

 private:
  static kv::AlbumItem* AddTo(std::unique_ptr<kv::ItemRegistry>& registry, kv::AlbumItem* item);

  std::shared_ptr<const int> m_life = std::make_shared<const int>(0);
};
