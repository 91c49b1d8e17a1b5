#pragma once
// The sudoku page object: a table whose cells are rebuilt from the current puzzle of its
// list. Every cell keeps its solution number; what is drawn depends on "show solved":
// off, only the given cells show their numbers, the others only background and borders.
#include <cstdint>
#include <memory>
#include <vector>

#include "tables/DrawTable.h"
#include "tables/TableCellContent.h"

class CSudokuObject;

// Font heights recorded per text-format type id when the fonts were fitted.
class CDrawSudokuScaleInfo {
 public:
  struct CUnit {
    int32_t height = 0;
    int32_t typeId = -1;
  };

  void AddUnit(const CUnit& unit) { m_units.push_back(unit); }
  // True when a pair with the type id exists; the first one gets the height.
  bool SetHeight(int32_t typeId, int32_t height);
  void RemoveAll() { m_units.clear(); }
  const std::vector<CUnit>& GetUnits() const { return m_units; }
  // The pair count, then height and type id of each; a count beyond the data is damage.
  void Serialize(CArchive& ar);

 private:
  std::vector<CUnit> m_units;
};

// A sudoku cell; flag and marker are kept and stored but no drawing reads them.
class CSudokuTableCellContent : public CTableCellContent {
  DECLARE_SERIAL(CSudokuTableCellContent)

 public:
  CSudokuTableCellContent() = default;

  void SetFlag(bool flag) { m_bFlag = flag; }
  bool GetFlag() const { return m_bFlag; }
  void SetMarker(int32_t marker) { m_nMarker = marker; }
  int32_t GetMarker() const { return m_nMarker; }

  // The plain cell's form, then the flag as a 32-bit 1 or 0.
  void Serialize(CArchive& ar) override;
  std::unique_ptr<CTextContent> Clone() const override;
  void CopyFrom(const CTextContent& source) override;

 private:
  bool m_bFlag = false;
  int32_t m_nMarker = 1;
};

class CDrawSudoku : public CDrawTable {
  DECLARE_SERIAL(CDrawSudoku)

 public:
  // Type ids of the two text formats: given cells and solved cells.
  static constexpr int32_t kContentFormatId = 1000000;
  static constexpr int32_t kSolutionFormatId = 1000001;
  enum BorderKind { kMainBorder = 0, kMatrixBorder = 1, kGridBorder = 2 };

  CDrawSudoku();
  explicit CDrawSudoku(const CRect& rect);
  CDrawSudoku(const CRect& rect, int rows, int columns);
  ~CDrawSudoku() override;

  // Takes the list (null allowed) and marks the side modified; the cells stay as they are.
  void SetSudoku(std::unique_ptr<CSudokuObject> list);
  CSudokuObject* GetSudoku() const { return m_pSudoku.get(); }
  std::unique_ptr<CSudokuObject> DetachSudoku();
  // Kind 0 the outer frame, 1 the box lines, 2 the other cell lines; another kind does
  // nothing (and reads all zeros).
  void SetBorder(int kind, int style, int widthX, int widthY, COLORREF color);
  LOGPEN GetBorder(int kind) const;
  void SetShowSolved(bool show);
  bool IsShowSolved() const { return m_bShowSolved; }
  // Appends a new puzzle of the current one's size and level, makes it current and
  // rebuilds the cells (also when the engine gave nothing).
  void Regenerate();
  const CDrawSudokuScaleInfo& GetScaleInfo() const { return m_scaleInfo; }

  // ---- table operations -------------------------------------------------------------
  bool SetSize(int rows, int columns) override;
  std::unique_ptr<CDrawObj> CloneToSheet(kv::DrawObjSheet* sheet) const override;
  bool IsPrepared() const override;
  void ScaleCellsToRect(const CRect& rect) override;
  void RebuildContent(bool redraw) override;
  void FitFontsToCells() override;
  void PrintCell(CDC* dc, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format, const CRgn* tableClip,
                 int overfillPercent) override;
  void DrawCellScaled(CDC* dc, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format, double sx,
                      double sy) override;
  void DrawCell(CDC* dc, bool option, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format,
                bool fillBackground) override;

  // ---- page object ------------------------------------------------------------------
  // Base form, list byte and list, the three pens, the font heights, the text formats,
  // the show-solved byte; loading rebuilds the cells.
  void Serialize(CArchive& ar) override;
  std::unique_ptr<CDrawObj> Clone() const override;
  void CopyFrom(const CDrawObj* other) override;
  // "object" of type "sudokuobject" with "sudokulist" and "properties"; no cells.
  XmlElement WriteXml(const XmlDocument& doc) override;
  void ReadXml(const XmlElement& element) override;
  bool PrepareContent() override;
  void CommitTrackRect() override;

 private:
  enum class CellShow { kNothing, kAll, kNoText };
  void InitDefaults();
  // What a cell shows with the current puzzle and the show-solved flag.
  CellShow ShowOf(const CTableCellContent* content) const;
  // Runs `paint` on the cell, with its text taken out while it runs when only background
  // and borders are to appear.
  template <class Paint>
  void PaintSudokuCell(CTableCellContent* content, Paint paint);
  // Column widths and row heights that share the rectangle's size out over `side` cells.
  void DistributeCells(const CRect& rect, int side);

  std::unique_ptr<CSudokuObject> m_pSudoku;
  LOGPEN m_mainBorder{PS_SOLID, {3, 0}, 0};
  LOGPEN m_matrixBorder{PS_SOLID, {1, 0}, 0};
  LOGPEN m_gridBorder{PS_DASH, {1, 0}, 0};
  bool m_bShowSolved = false;
  CDrawSudokuScaleInfo m_scaleInfo;
};
