#pragma once
// The table page object: a grid of text cells with their own widths, heights, formats,
// borders, spans and backgrounds, a background for the whole table and an optional mat
// whose window the grid is fitted into. The month, sudoku, crossword, track-list and
// folder-list objects build on it and replace the virtual operations below.
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "pageobjects/AlbumItems.h"
#include "pageobjects/DrawObj.h"
#include "tables/TableContent.h"
#include "tables/TableLayoutInfo.h"

class CDC;
class CRgn;

class CDrawTable : public CDrawObj {
  DECLARE_SERIAL(CDrawTable)

 public:
  // The smallest font (page units) a cell's text is set in when it does not fit its cell
  // in its own font: a word wider than the cell, or more lines than the cell is high.
  static constexpr int kMinCellFontHeight = 10;

  // A table of no rows and columns.
  CDrawTable();
  explicit CDrawTable(const CRect& rect);
  CDrawTable(const CRect& rect, int rows, int columns);
  ~CDrawTable() override;

  // ---- operations the table kinds replace, in this order ----------------------------
  // New content and layout of these counts: default cells, widths 770, heights 67.
  virtual bool SetSize(int rows, int columns);
  virtual void DrawBackground(CDC* dc, const CRect& rect);
  // A clone attached to the side.
  virtual std::unique_ptr<CDrawObj> CloneToSheet(kv::DrawObjSheet* sheet) const;
  // The table background's picture, the mat and the masks are all there (the shape mask
  // or its promise to be made when a drawing first needs it).
  virtual bool IsPrepared() const;
  // Widths and heights rescaled to add up to the rectangle's size.
  virtual void ScaleCellsToRect(const CRect& rect);
  virtual void RebuildContent(bool redraw) {}
  // Shrinks each cell's font until its text fits the cell, measured at 96 dpi.
  virtual void FitFontsToCells();
  // One cell on a printer (device pixels); `tableClip` is the turned table outline.
  virtual void PrintCell(CDC* dc, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format,
                         const CRgn* tableClip, int overfillPercent);
  virtual void DrawCellScaled(CDC* dc, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format,
                              double sx, double sy);
  virtual void DrawCell(CDC* dc, bool option, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format,
                        bool fillBackground);
  virtual void GetFontNames(StringList& names) const;

  // ---- page object ------------------------------------------------------------------
  // Base form, a mat byte and mat, a background byte, content, layout.
  void Serialize(CArchive& ar) override;
  bool DrawInClip(const CRect& clip, CDC* dc) override;
  void Scale(CDC* dc, float sx, float sy) override;
  void DrawContent(CDC* dc, bool option, const CRect& rect, const CRect& clip, bool output) override;
  std::unique_ptr<CDrawObj> Clone() const override;
  void CopyFrom(const CDrawObj* other) override;
  // "object" of type "tableobject" with "table", "properties" and our "tablelayout".
  XmlElement WriteXml(const XmlDocument& doc) override;
  void ReadXml(const XmlElement& element) override;
  CObject* GetFrameItem() const override;
  void RemoveFrameItem() override { m_pMat.reset(); }
  bool HasFrameItem() const override { return m_pMat != nullptr; }
  bool PrepareContent() override;
  bool SetAngle(int angle) override;
  void CommitTrackRect() override;
  void CommitTrackAngle() override;
  bool ContainsAnyKeyword(const StringList&, bool, bool, bool) const override { return false; }
  // The non-empty cell texts, one per line.
  bool GetText(std::string& text) const override;
  bool ReplaceText(const StringList& find, const StringList& replace, bool wholeText) override;
  bool ReplaceFontNames(const StringList& from, const StringList& to) override;
  std::unique_ptr<CPictureInfo> CreateMaskForRect(bool option, const CRect& rect) override;

  // The table for the printer: `target` in printer pixels; page left and x factor are
  // not used. Neither background nor mat is printed.
  void PrintContent(CDC* dc, const CRect* target, int pageLeft, int pageTop, double sx, double sy, CRect pageClip,
                    int overfillPercent);

  // ---- parts ------------------------------------------------------------------------
  CTableContent* GetContent() const { return m_pContent.get(); }
  CDrawTableObjectInfo* GetObjectInfo() const { return m_pObjectInfo.get(); }
  CTableBackground* GetBackground() const { return m_pBackground.get(); }
  kv::MatItem* GetMatItem() const { return m_pMat.get(); }
  // Rebuilds the mask and marks the side modified.
  void SetContent(std::unique_ptr<CTableContent> content);
  void SetObjectInfo(std::unique_ptr<CDrawTableObjectInfo> info) { m_pObjectInfo = std::move(info); }
  void SetBackground(std::unique_ptr<CTableBackground> background) { m_pBackground = std::move(background); }
  // For undo commands, which always put a part back before the table is used again.
  std::unique_ptr<CTableContent> DetachContent() { return std::move(m_pContent); }
  std::unique_ptr<CDrawTableObjectInfo> DetachObjectInfo() { return std::move(m_pObjectInfo); }
  std::unique_ptr<kv::MatItem> DetachFrameItem() { return std::move(m_pMat); }
  void SetFrameItem(std::unique_ptr<kv::MatItem> mat);
  void FitFrameItem();
  void FreeParts();

  // ---- rows and columns (false and unchanged for an index out of range) -------------
  bool AddRowFirst(const CTableRowContent* source);
  bool InsertRow(int index, const CTableRowContent* source);
  bool AddRow(const CTableRowContent* source);
  bool RemoveRow(int index);
  bool AddColumnFirst();
  bool InsertColumn(int index);
  bool AddColumn();
  bool RemoveColumn(int index);
  bool GetRowCount(int& rows) const;
  bool GetColumnCount(int& columns) const;
  bool GetRowHeight(int row, int& height) const;
  bool GetColumnWidth(int column, int& width) const;
  // Marks the row's (column's) picture backgrounds for rescaling and lays out again.
  bool SetRowHeight(int row, int height);
  bool SetColumnWidth(int column, int width);
  bool SetRowVAlign(int row, int align);
  bool SetColumnHAlign(int column, int align);
  CDrawTableCellInfo* GetCellInfoOf(const CTableCellContent* cell) const;
  CTableCellContent* GetCellContentOf(const CDrawTableCellInfo* format) const;
  // Whether the table paints an area of its own.
  bool HasBackground() const;

  // ---- layout -----------------------------------------------------------------------
  // Prepares the scaled pictures of the table and cell backgrounds.
  void RecalcLayout(bool force);
  // The rectangle's outline turned by the table's angle about its centre.
  std::unique_ptr<CRgn> CreateRotatedRgn(CDC* dc, const CRect& rect, bool toDevice) const;
  CRect GetRotatedBounds(const CRect& rect) const;
  // The object rectangle, or the mat's window in it when the mat is loaded.
  CRect GetLayoutRect(const CRect& frame) const;
  // The correction of ScaleCellsToRect picks its columns and rows from this generator.
  void SeedScaleRandom(uint32_t seed) { m_scaleRandom.seed(seed); }

  // Where the dash patterns of borders lie on a device: the device pixel of the page's
  // corner, and the device pixels one pixel of a pattern takes across and down.
  struct DashGrid {
    CPoint origin;
    double unitX = 1;
    double unitY = 1;
  };

  void FillCellBackground(CDC* dc, CRect rect, CTableCellContent* content);
  void FillCellBackgroundScaled(CDC* dc, CRect rect, CTableCellContent* content, double sx, double sy);

 private:
  bool MatLoaded() const { return m_pMat && m_pMat->IsDataLoaded(); }
  // Lays `content` and `info` in step with the content; a layout whose counts differ is
  // replaced by defaults of the content's counts.
  void MatchObjectInfoToContent();
  void PaintCell(CDC* dc, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format, int variant, double sx,
                 double sy, const CRgn* tableClip, int overfillPercent);
  void FillBackgroundTiles(CDC* dc, const CRect& rect, const CTableBackground& background, double sx, double sy);

  std::unique_ptr<CTableBackground> m_pBackground;
  std::unique_ptr<CTableContent> m_pContent;
  std::unique_ptr<CDrawTableObjectInfo> m_pObjectInfo;
  std::unique_ptr<kv::MatItem> m_pMat;
  std::minstd_rand m_scaleRandom;
  // The page being printed, for the cells' border patterns: a printed dash keeps the
  // length it has on the page's own raster (a tenth of a millimetre a pixel, the raster
  // of previews and exports) at every printer resolution; six pixels of a fine printer
  // were no gap to be seen.
  DashGrid m_printDashes;
};

namespace kv {
// Moves a cell rectangle `cell` of the layout rectangle `layout` so that its centre lies
// where the table turned by `angle` (whole degrees used) puts it; the size stays.
CRect TurnCellRect(const CRect& layout, const CRect& cell, int angle);
// A point turned about `centre` by -(angle / 10) whole degrees, as the painters turn the
// ends of lines.
CPoint TurnPointAbout(const CPoint& point, const CPoint& centre, int angle);
}  // namespace kv
