#pragma once
// "Zellen Eigenschaften": the text format, borders and background of the cells selected
// in the table dialog. The pages edit the cells' own records, so the table shows every
// applied change at once; the sheet keeps copies of the records as they were at the last
// apply, which the caller copies back on Cancel.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/GdiDefs.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Button.h"
#include "platform/ui/PropertySheet.h"
#include "ui/BorderPicker.h"
#include "ui/ColorPicker.h"

class CDrawTable;
class CDrawTableCellInfo;
class CTableCellContent;

constexpr UINT IDS_CELL_PROPERTIES = 636;
constexpr UINT IDD_CELL_TEXT_PAGE = 108;
constexpr UINT IDD_CELL_BORDER_PAGE = 109;
constexpr UINT IDD_CELL_BACKGROUND_PAGE = 6012;
// A page applied its values (to the sheet).
constexpr UINT WM_CELLPAGE_APPLIED = WM_USER + 1000;

constexpr UINT IDC_CELL_COLOR = 1002;
constexpr UINT IDC_CELL_BORDER_NONE = 1317;
constexpr UINT IDC_CELL_BORDER_OUTLINE = 1318;
constexpr UINT IDC_CELL_BORDER_LEFT = 1320;
constexpr UINT IDC_CELL_BORDER_TOP = 1321;
constexpr UINT IDC_CELL_BORDER_RIGHT = 1322;
constexpr UINT IDC_CELL_BORDER_BOTTOM = 1323;
constexpr UINT IDC_CELL_PRESET_GROUP = 1324;
constexpr UINT IDC_CELL_LINE_GROUP = 1325;
constexpr UINT IDC_CELL_SIDES_GROUP = 1326;
constexpr UINT IDC_CELL_BORDER_PICKER = 9999;
constexpr UINT IDC_CELL_BACK_COLOR_MODE = 1334;
constexpr UINT IDC_CELL_BACK_PICTURE_MODE = 1335;
constexpr UINT IDC_CELL_BACK_PATH = 1235;
constexpr UINT IDC_CELL_BACK_BROWSE = 1331;
constexpr UINT IDC_CELL_BACK_VTILE = 1332;
constexpr UINT IDC_CELL_BACK_HTILE = 1333;

// "Text": face, size, colour, alignments, style and effects of the cells' formats.
class CTableCellTextPropertyPage : public CPropertyPage {
  DECLARE_DYNAMIC(CTableCellTextPropertyPage)

 public:
  CTableCellTextPropertyPage();
  void SetCells(std::vector<CDrawTableCellInfo*>* cells) { m_pCells = cells; }
  BOOL OnInitDialog() override;
  BOOL OnApply() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void SetStyleButton(UINT id, int value);
  int StyleValue(UINT id) const;

  std::vector<CDrawTableCellInfo*>* m_pCells = nullptr;
  CColorPickerCtrl m_color;
  bool m_bColorChosen = false;
  bool m_bFilling = false;
};

// "Rand": which sides have a line, and the line's style, width and colour.
class CTableCellBorderPropertyPage : public CPropertyPage {
  DECLARE_DYNAMIC(CTableCellBorderPropertyPage)

 public:
  CTableCellBorderPropertyPage();
  void SetCells(std::vector<CDrawTableCellInfo*>* cells) { m_pCells = cells; }
  BOOL OnInitDialog() override;
  BOOL OnApply() override;
  // 0 off, 1 on, 2 mixed; sides 0 left, 1 top, 2 right, 3 bottom.
  int GetSide(int side) const { return m_sides[side]; }
  CBorderPickerCtrl& GetPicker() { return m_picker; }

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void PlaceButtons();
  void ShowSides();
  void SetAllSides(int state);

  std::vector<CDrawTableCellInfo*>* m_pCells = nullptr;
  int m_sides[4] = {0, 0, 0, 0};
  CButton m_buttons[6];
  std::unique_ptr<CBitmap> m_bitmaps[6];
  CBorderPickerCtrl m_picker;
  CColorPickerCtrl m_color;
  bool m_bFilling = false;
};

// "Hintergrund": a colour or a picture with tiling for each cell.
class CTableCellBackgroundPropertyPage : public CPropertyPage {
  DECLARE_DYNAMIC(CTableCellBackgroundPropertyPage)

 public:
  CTableCellBackgroundPropertyPage();
  void SetCells(std::vector<CTableCellContent*>* cells) { m_pCells = cells; }
  BOOL OnInitDialog() override;
  BOOL OnApply() override;

 protected:
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void ChooseKind(int kind);
  void SetTile(UINT id, int value);

  std::vector<CTableCellContent*>* m_pCells = nullptr;
  CColorPickerCtrl m_color;
  // The kind the cells share (-1: they differ), and what the user has touched: a kind
  // chosen, a colour chosen, the path edited. Untouched mixed values stay as they are.
  int m_nKind = 1;
  bool m_bColorMixed = false;
  bool m_bKindChosen = false;
  bool m_bColorChosen = false;
  bool m_bPathEdited = false;
  bool m_bFilling = false;
};

class CTableCellPropertySheet : public CPropertySheet {
  DECLARE_DYNAMIC(CTableCellPropertySheet)

 public:
  // The lists stay the caller's; the copies run parallel to their records. `invalidate`
  // repaints the table in the view (empty: no view).
  CTableCellPropertySheet(std::vector<CTableCellContent*>* contents, std::vector<CTableCellContent*>* contentCopies,
                          std::vector<CDrawTableCellInfo*>* formats, std::vector<CDrawTableCellInfo*>* formatCopies,
                          CDrawTable* table, bool invalidate, std::function<void()> repaint, CWnd* parent);

  // The pages applied: the copies take the records' state, the table is laid out again.
  void OnApplyCells();
  bool WasApplied() const { return m_bApplied; }
  void SetApplied(bool applied) { m_bApplied = applied; }
  CTableCellTextPropertyPage& GetTextPage() { return m_textPage; }
  CTableCellBorderPropertyPage& GetBorderPage() { return m_borderPage; }
  CTableCellBackgroundPropertyPage& GetBackgroundPage() { return m_backgroundPage; }

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  void Repaint();

  CTableCellTextPropertyPage m_textPage;
  CTableCellBorderPropertyPage m_borderPage;
  CTableCellBackgroundPropertyPage m_backgroundPage;
  std::vector<CTableCellContent*>* m_pContents;
  std::vector<CTableCellContent*>* m_pContentCopies;
  std::vector<CDrawTableCellInfo*>* m_pFormats;
  std::vector<CDrawTableCellInfo*>* m_pFormatCopies;
  CDrawTable* m_pTable;
  bool m_bInvalidate;
  std::function<void()> m_repaint;
  bool m_bApplied = false;
};
