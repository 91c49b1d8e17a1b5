#pragma once
// One sheet of paper of a project: the piece of paper the printer takes, with one
// printable side or two (front first). It knows its project and the id of the category
// unit that gives its size, and has no geometry of its own. Most operations apply a side
// operation to all sides (or to the side at an index, -1 = all) and combine the answers.
// In the project file it is the element "SHEET" with "unitId" and a child "PAGES" that
// holds one "page" element per side.
#include <memory>
#include <string>
#include <vector>

#include "document/XmlSheet.h"

class CBaseProject;
class CKVObjData;
struct ProgressCallbackInfo;

using CXmlSheetList = std::vector<std::unique_ptr<CXmlSheet>>;

class CXmlPage : public CObject {
  DECLARE_DYNCREATE(CXmlPage)

 public:
  CXmlPage();
  ~CXmlPage() override;
  CXmlPage(const CXmlPage&) = delete;
  CXmlPage& operator=(const CXmlPage&) = delete;

  // ---- structure --------------------------------------------------------------------
  // A new empty side, not yet added.
  std::unique_ptr<CXmlSheet> CreateSheet() const;
  // Makes this sheet of paper the side's owner and appends it.
  virtual void AddSheet(std::unique_ptr<CXmlSheet> sheet);
  // False removes (and deletes) sides down to one; true adds an empty back to a single side.
  void SetTwoSided(bool twoSided);
  bool IsTwoSided() const { return m_sheets.size() > 1; }
  CXmlSheet* GetSheet(int index) const;
  int GetSheetCount() const { return int(m_sheets.size()); }
  int GetSheetIndex(const CXmlSheet* sheet) const;
  CXmlSheetList* GetSheetList() { return &m_sheets; }
  int GetCurrentSheetIndex() const { return m_nCurrentSheet; }
  // Ignored outside 0..count-1.
  void SetCurrentSheet(int index);
  CXmlSheet* GetCurrentSheet() const { return GetSheet(m_nCurrentSheet); }
  CBaseProject* GetProject() const { return m_pProject; }
  void SetProject(CBaseProject* project) { m_pProject = project; }
  int GetUnitId() const { return m_nUnitId; }
  void SetUnitId(int unitId) { m_nUnitId = unitId; }
  const std::string& GetNote() const { return m_note; }
  void SetNote(const std::string& note) { m_note = note; }
  // The category's size for this sheet of paper's unit; (0, 0) without project or category.
  CSize GetSize() const;
  std::string GetContourFullPath() const;

  // ---- copies and XML -----------------------------------------------------------------
  // A copy for the project, owned by the caller.
  virtual std::unique_ptr<CXmlPage> Clone(CBaseProject* project, const ProgressCallbackInfo* progress) const;
  // Replaces the sides' contents pairwise; side count and project stay.
  void CopyFrom(const CXmlPage* other);
  XmlElement WriteXml(const XmlDocument& doc) const;
  // Appends one side per child of the "PAGES" element (any tag name) and reads it.
  virtual void ReadXml(const XmlElement& pages);

  // ---- operations over the sides ------------------------------------------------------
  bool IsModified() const;
  // False clears every side's flag; true does nothing.
  void SetModified(bool modified);
  bool IsEmpty() const;
  virtual bool HasGroup() const;
  bool HasCounter() const;
  // The counters of every side, as CXmlSheet::AdvanceCounters and ResetCounters.
  void AdvanceCounters(int steps);
  void ResetCounters();
  bool HasGuideObjects() const;
  bool SheetHasGuideObjects(int index) const;
  bool HasPlaceholders() const;
  bool HasDesignPaperBackground() const;
  bool ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool searchTitles, bool ignoreCase) const;
  bool GetText(std::string& text) const;
  int CountObjectsOfClass(const CRuntimeClass* cls) const;
  int CountPlaceholdersOfClass(const CRuntimeClass* cls) const;
  // The page objects of all sides, as CXmlSheet::CountPageObjects counts them.
  int CountPageObjects() const;
  // The object's rank among the objects of its class over the sides up to its own.
  int GetClassRank(const CDrawObj* object) const;
  CDrawObj* FindObjectById(int id) const;
  uint64_t GetDataSize() const;
  int GetItemCount() const;
  bool IsValid() const { return true; }
  bool ReplaceText(const StringList& find, const StringList& replace, bool ignoreCase);
  bool ReplaceFontNames(const StringList& from, const StringList& to, const std::vector<const CRuntimeClass*>& classes);
  // Index -1 runs every side (all of them, also after a failure) and answers the AND;
  // an index that finds no side answers true.
  virtual bool PrepareContent(int index, const ProgressCallbackInfo* progress);
  virtual bool SwapOutData(int index);
  virtual bool PrepareGuides(int index);

  // ---- month calendars of the sides (XmlSheetMonths.cpp): true when any side answered true
  bool UpdateMonthTextFormats(bool apply);

  // ---- user fields of the sides (XmlSheetUserFields.cpp) ---------------------------------
  bool RemapUserFields(const std::vector<int>& from, const std::vector<int>& to);
  void FitUserDataObjects();
  void SetUserDataFaceName(const std::string& face);
  void SetUserDataColor(COLORREF color);
  // Before the category's size for this sheet of paper changes to `newSize`: the user
  // fields of every side follow (nothing without project or category).
  void AdjustUserDataObjectsToSize(const CSize& newSize);

  // ---- album items of the sides (XmlSheetResources.cpp) -----------------------------------
  // The side operations of the same names on every side; the bool ones answer whether any
  // side changed.
  virtual void AddResourceReferences();
  virtual void RemoveResourceReferences();
  void CollectResourceFiles(StringList& list, int resType) const;
  void CollectUnloadedPhotos(StringList& list) const;
  bool ReplaceUrlParts(const StringList& from, const StringList& to, int resType);
  bool RemoveInvalidObjects(const CRuntimeClass* cls);
  void SetWizardClipartItems(const kv::ClipartItem* item);
  void SetAllClipartItems(const kv::ClipartItem* item);
  void SetAllPictureItems(const kv::PhotoItem* item);
  void CollectPlaceholderPictures(std::vector<CDrawObj*>& list) const;
  // Applies an item the user dropped or picked to the side at the index: a background,
  // design paper or page frame to the side, a photo or clipart to the target object, a
  // font or colour to a target text. A record without item whose target is the resource
  // type 6 (7) removes the side's background (frame). Nothing for a null record or target
  // or a missing side.
  void SetSheetBackground(int sideIndex, CKVObjData* record);

  // The side at `sideIndex` whole into (0, 0, size) of `dc`, as the side images of a
  // project show it: after the project prepared this sheet of paper, user fields drawn,
  // placeholders left out, pictures at full quality, wizard marks hidden.
  void RenderSheet(const CSize& size, CDC* dc, int sideIndex);

  // ---- printing (XmlSheetDrawPrint.cpp) -------------------------------------------------
  // Draws the side at `sideIndex` for printing into `dc` (logical units: tenths of a
  // millimetre of the sheet of paper) and answers its band plan (CXmlSheet::CreatePrintMemDC
  // with `bandSource` and the four options). Guides are never printed, placeholders only
  // with `printPlaceholders`. `progress` gets one step per drawn part. Null for a missing
  // side or when an object fails to draw.
  std::unique_ptr<CPrnSheetMemDC> RenderSheetForPrint(CDC* dc, CDC* bandSource, int sideIndex, bool optionA,
                                                      bool optionB, bool printPlaceholders, bool optionC,
                                                      bool optionD, kv::PrintProgress* progress);

 private:
  template <typename Op>
  bool ForSides(int index, Op op);

  CXmlSheetList m_sheets;
  CBaseProject* m_pProject = nullptr;
  int m_nCurrentSheet = -1;
  int m_nUnitId = -1;
  std::string m_note;
};
