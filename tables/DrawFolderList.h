#pragma once
// The folder list on a page: a folder tree shown as a table, one row per folder and file,
// the name in the column of its depth after a small folder or file icon, and thin lines
// in the columns to the left that draw the tree. The cells are generated from the tree
// and the list's own look whenever either changes; the user never edits them.
#include <cstdint>
#include <memory>

#include "foundation/TransPicture.h"
#include "platform/gfx/GdiDefs.h"
#include "tables/DrawTable.h"
#include "tables/FolderObject.h"
#include "tables/TableBackground.h"

class CDrawFolderList : public CDrawTable {
  DECLARE_SERIAL(CDrawFolderList)

 public:
  // Style bits.
  enum : int32_t { kShowRoot = 1, kShowIcons = 2, kShowLines = 4, kDefaultStyle = 7 };
  static constexpr int32_t kDefaultTabSize = 48;
  static constexpr int32_t kMaxTabSize = 2970;

  CDrawFolderList();
  explicit CDrawFolderList(const CRect& rect);
  CDrawFolderList(const CRect& rect, int rows, int columns);
  ~CDrawFolderList() override;

  void SetLevel(int32_t level) { m_nLevel = level; }
  int32_t GetLevel() const { return m_nLevel; }
  void SetStyle(int32_t style) { m_nStyle = style; }
  int32_t GetStyle() const { return m_nStyle; }
  void SetFont(const LOGFONT& font);
  LOGFONT GetFont() const { return m_font; }
  void SetColor(COLORREF color) { m_color = color; }
  COLORREF GetColor() const { return m_color; }
  void SetEffect(int32_t effect) { m_nEffect = effect; }
  int32_t GetEffect() const { return m_nEffect; }
  void SetTabSize(int32_t size) { m_nTabSize = size; }
  int32_t GetTabSize() const { return m_nTabSize; }
  CTableBackground* GetCellBackground() { return &m_cellBackground; }
  const CTableBackground* GetCellBackground() const { return &m_cellBackground; }

  // Takes the tree (or none) and deletes the one held.
  void SetFolder(std::unique_ptr<CFolderObject> root) { m_pRoot = std::move(root); }
  CFolderObject* GetFolder() const { return m_pRoot.get(); }
  std::unique_ptr<CFolderObject> DetachFolder() { return std::move(m_pRoot); }

  const CTransPicture* GetFolderIcon() const { return m_pFolderIcon.get(); }
  const CTransPicture* GetFileIcon() const { return m_pFileIcon.get(); }
  const CTransPicture* GetRotatedFolderIcon() const { return m_pRotatedFolderIcon.get(); }
  const CTransPicture* GetRotatedFileIcon() const { return m_pRotatedFileIcon.get(); }

  // Rebuilds the cells from the tree and the look; nothing without a tree. The list never
  // grows past its page: rows that do not fit it even at the smallest readable height are
  // left out, from the end of the list.
  void FillCells();
  // How many entries of the tree the last fill left out for want of room on the page.
  int GetEntriesNotShown() const { return m_nEntriesNotShown; }
  // How many entries the tree shows (the rows the list would have with room for all).
  int GetEntryCount() const;

  void Serialize(CArchive& ar) override;
  // Null without a tree.
  std::unique_ptr<CDrawObj> Clone() const override;
  void CopyFrom(const CDrawObj* other) override;
  XmlElement WriteXml(const XmlDocument& doc) override;
  void ReadXml(const XmlElement& element) override;
  bool PrepareContent() override;
  bool IsPrepared() const override { return m_pRoot && CDrawTable::IsPrepared(); }
  bool SetAngle(int angle) override;
  void CommitTrackAngle() override;
  void CommitTrackRect() override;
  void RebuildContent(bool) override { FillCells(); }
  bool ContainsAnyKeyword(const StringList& keywords, bool searchTexts, bool searchTitles,
                          bool ignoreCase) const override;
  void DrawCell(CDC* dc, bool option, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format,
                bool fillBackground) override;
  void PrintCell(CDC* dc, CRect rect, CTableCellContent* content, CDrawTableCellInfo* format, const CRgn* tableClip,
                 int overfillPercent) override;

 private:
  void Init();
  void LoadIcons();
  void RebuildRotatedIcons();
  // Draws the icon the cell's tag names into the cell's left square and moves the left
  // edge past it; `textHeight` is the font's height on this device.
  void DrawEntryIcon(CDC* dc, CRect& rect, const CTableCellContent* content, int textHeight) const;
  void DrawConnectorLines(CDC* dc, const CRect& rect, const CDrawTableCellInfo* format) const;
  // The icon a tag names, when it is one of this list's.
  const CTransPicture* IconOfTag(uintptr_t tag) const;

  std::unique_ptr<CTransPicture> m_pFolderIcon;
  std::unique_ptr<CTransPicture> m_pFileIcon;
  std::unique_ptr<CTransPicture> m_pRotatedFolderIcon;
  std::unique_ptr<CTransPicture> m_pRotatedFileIcon;
  int32_t m_nTabSize = kDefaultTabSize;
  LOGFONT m_font{};
  int32_t m_nEffect = 0;
  COLORREF m_color = CTableBackground::kNoColor;
  CTableBackground m_cellBackground;
  int32_t m_nStyle = kDefaultStyle;
  int32_t m_nLevel = 1;
  std::unique_ptr<CFolderObject> m_pRoot;
  int m_nEntriesNotShown = 0;  // not stored: every fill counts anew
};
