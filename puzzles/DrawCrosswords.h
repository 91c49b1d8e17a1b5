#pragma once
// The crossword page object: the answer grid and the question list, two tables rebuilt
// from the crossword's generator object. The editor works on the two tables one by one;
// the crossword itself draws nothing but them.
#include <memory>
#include <string>
#include <vector>

#include "pageobjects/DrawObj.h"
#include "tables/DrawTable.h"

class CCrosswordsObject;
class CDrawCrosswords;

// The answer and the question of the word a new crossword starts with.
constexpr unsigned kIdsCrosswordAnswer = 95;
constexpr unsigned kIdsCrosswordQuestion = 96;

class CDrawCrosswordsTable : public CDrawTable {
  DECLARE_SERIAL(CDrawCrosswordsTable)

 public:
  CDrawCrosswordsTable() = default;
  explicit CDrawCrosswordsTable(const CRect& rect) : CDrawTable(rect) {}
  CDrawCrosswordsTable(const CRect& rect, int rows, int columns) : CDrawTable(rect, rows, columns) {}
  ~CDrawCrosswordsTable() override;

  CDrawCrosswords* GetCrosswords() const { return m_pCrosswords; }
  void SetCrosswords(CDrawCrosswords* crosswords) { m_pCrosswords = crosswords; }

  // A copy of `background` that cells of this table may share; it lives until the next
  // ReleaseSharedBackgrounds.
  CTableBackground* KeepSharedBackground(const CTableBackground& background);
  // Drops the shared copies kept before `keep` of them were added last.
  void ReleaseSharedBackgrounds(size_t keep);
  size_t GetSharedBackgroundCount() const { return m_shared.size(); }

  std::unique_ptr<CDrawObj> Clone() const override;
  void CopyFrom(const CDrawObj* other) override;
  XmlElement WriteXml(const XmlDocument& doc) override;
  void ReadXml(const XmlElement& element) override;
  bool SetAngle(int angle) override;
  void CommitTrackRect() override;
  void CommitTrackAngle() override;

 private:
  // Tells the owner's generator the angle of this table; false when it is neither of
  // the owner's tables.
  bool StoreAngleInOwner();

  CDrawCrosswords* m_pCrosswords = nullptr;
  std::vector<std::unique_ptr<CTableBackground>> m_shared;
};

class CDrawCrosswords : public CDrawObj {
  DECLARE_SERIAL(CDrawCrosswords)

 public:
  CDrawCrosswords();
  explicit CDrawCrosswords(const CRect& rect);
  ~CDrawCrosswords() override;

  CCrosswordsObject* GetGenerator() const { return m_pGenerator.get(); }
  // Deletes the current generator and takes this one; rebuilds both tables when asked.
  void SetGenerator(std::unique_ptr<CCrosswordsObject> generator, bool rebuild);
  std::unique_ptr<CCrosswordsObject> DetachGenerator();
  CDrawCrosswordsTable* GetHintsTable() const { return m_pHintsTable.get(); }
  CDrawCrosswordsTable* GetDefsTable() const { return m_pDefsTable.get(); }
  // The table whose visible part holds the point (the answer grid first), or null.
  CDrawCrosswordsTable* FindTableAt(const CPoint& point);
  // Lays out the answer grid and the question list from the generator; false without one.
  bool Rebuild(bool keepQuestionFont);
  // The answer grid alone, after it was resized.
  bool RebuildGrid();
  // How many lines of the question list (headings included) do not lie wholly on the
  // page of the crossword; 0 when the page is not known.
  int CountQuestionLinesOffPage() const;

  void Serialize(CArchive& ar) override;
  bool DrawInClip(const CRect& clip, CDC* dc) override;
  bool HitTestVisiblePoint(const CPoint& point) override;
  void Scale(CDC*, float, float) override {}
  void Draw(CDC* dc, const CRect& clip, bool output) override;
  std::unique_ptr<CDrawObj> Clone() const override;
  void CopyFrom(const CDrawObj* other) override;
  bool ReadDataBlock(uint32_t, uint64_t&) override { return true; }
  bool WriteDataBlock(uint32_t&, uint64_t&) override { return true; }
  XmlElement WriteXml(const XmlDocument& doc) override;
  void ReadXml(const XmlElement& element) override;
  bool PrepareContent() override;
  std::unique_ptr<CRgn> CreateObjectRegion() const override;
  CRect GetRotatedRectOf(const CRect& rect) const override;
  CRect GetExtentWithShadow() const override;
  CRect GetContentRectOf(const CRect& rect) const override;
  bool ContainsAnyKeyword(const StringList&, bool, bool, bool) const override { return false; }

 private:
  // Where a new crossword puts its grid and its list within its frame, and the most lines
  // its list can get.
  struct FreshLayout {
    CRect grid, list;
    int lines = 0;
  };
  FreshLayout LayOutFresh() const;
  // Steps shared by both rebuilds: the grid table, its font and its cells. `whole`
  // recreates an existing grid always (else only when its size differs). A new grid takes
  // `freshGrid`, a new list starts at `freshList` with a font fitted to `freshLines` in it.
  bool LayOutGrid(bool whole, bool fitWhenBelow, const CRect* freshGrid = nullptr);
  void LayOutQuestions(bool fresh, bool keepQuestionFont, const CRect* freshList = nullptr, int freshLines = 0);
  std::unique_ptr<CDrawCrosswordsTable> MakeTable(const CRect& rect, int rows, int columns);
  template <class Combine>
  CRect UniteTables(Combine combine) const;

  std::unique_ptr<CDrawCrosswordsTable> m_pDefsTable;
  std::unique_ptr<CDrawCrosswordsTable> m_pHintsTable;
  std::unique_ptr<CCrosswordsObject> m_pGenerator;
};
