#pragma once
// The palette window of the colour picker: 40 named colours in 8 columns, an optional
// default entry above them and an optional custom entry below them that opens the
// colour dialog. It tells its owning picker with WM_USER+1001 on every change of the
// entry under the mouse or keyboard and with exactly one of WM_USER+1004 (chosen) and
// WM_USER+1005 (cancelled) at its end (colour in the first parameter, 0 in the second),
// then deletes itself.
#include <memory>
#include <string>

#include "platform/gfx/GdiObjects.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/Wnd.h"

constexpr UINT WM_PICKER_SELCHANGE = WM_USER + 1001;
constexpr UINT WM_PICKER_DROPDOWN = WM_USER + 1002;
constexpr UINT WM_PICKER_CLOSEUP = WM_USER + 1003;
constexpr UINT WM_PICKER_SELENDOK = WM_USER + 1004;
constexpr UINT WM_PICKER_SELENDCANCEL = WM_USER + 1005;
constexpr UINT WM_PICKER_CUSTOMCOLOR = WM_USER + 1006;


class CColorPopup : public CWnd {
  DECLARE_DYNAMIC(CColorPopup)

 public:
  struct NamedColor {
    COLORREF color;
    const char* name;
  };
  static constexpr int kColors = 40;
  static const NamedColor kColorTable[kColors];

  // Index values: 0..39 cells, and these.
  static constexpr int kNone = -1;
  static constexpr int kCustom = -2;
  static constexpr int kDefault = -3;

  CColorPopup();
  CColorPopup(CPoint screenPoint, COLORREF color, CWnd* picker, const char* defaultText = nullptr,
              const char* customText = nullptr);
  ~CColorPopup() override;

  using CWnd::Create;
  virtual BOOL Create(CPoint screenPoint, COLORREF color, CWnd* picker, const char* defaultText = nullptr,
                      const char* customText = nullptr);
  virtual void SetWindowSize();

  BOOL PreTranslateMessage(MSG* msg) override;

  // Owners whose OK handling must rest while the colour dialog is open (the text and
  // user-field property dialogs) register their class and flag setter here.
  static void RegisterColorDialogOwner(const CRuntimeClass* cls, void (*setOpen)(CWnd* owner, bool open));

  // What tests and subclasses read.
  int GetHotIndex() const { return m_nCurrentSel; }
  int GetChosenIndex() const { return m_nChosenColourSel; }
  COLORREF GetCurrentColor() const { return m_crColour; }
  CRect GetCellRect(int index) const;
  CRect GetDefaultRect() const { return m_DefaultTextRect; }
  CRect GetCustomRect() const { return m_CustomTextRect; }
  int GetColumns() const { return m_nNumColumns; }
  int GetRows() const { return m_nNumRows; }
  int GetBoxSize() const { return m_nBoxSize; }

 protected:
  // Cells, text boxes and window rectangle with the window's top-left corner at `origin`.
  void LayOut(const CPoint& origin);
  void Initialise();
  void ChangeSelection(int index);
  void EndSelection(UINT message);
  int HitTest(CPoint client) const;
  void FindCellFromColour(COLORREF color);
  void CreateToolTips();
  void DrawCell(CDC* dc, int index);
  int RowOf(int index) const;
  int ColumnOf(int index) const;
  int IndexOf(int row, int column) const;
  COLORREF ColourOf(int index) const { return kColorTable[index].color; }

  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnMouseMove(UINT flags, CPoint point) override;
  void OnLButtonUp(UINT flags, CPoint point) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnKillFocus(CWnd* newWnd) override;
  void OnActivateApp(BOOL active, DWORD threadId) override;
  void OnPaletteChanged(CWnd* focusWnd) override;
  BOOL OnQueryNewPalette() override;
  void PostNcDestroy() override;

  int m_nNumColours = kColors;
  int m_nNumColumns = 0;
  int m_nNumRows = 0;
  int m_nBoxSize = 18;
  int m_nMargin = 2;
  int m_nCurrentSel = kNone;
  int m_nChosenColourSel = kNone;
  std::string m_strDefaultText;
  std::string m_strCustomText;
  CRect m_CustomTextRect;
  CRect m_DefaultTextRect;
  CRect m_WindowRect;
  std::unique_ptr<CFont> m_Font;
  COLORREF m_crInitialColour = 0;
  COLORREF m_crColour = 0;
  CToolTipCtrl m_ToolTip;
  CWnd* m_pParent = nullptr;
  bool m_bEnded = false;
};

// The variant embedded as a child window (never made by the program).
class CColorPalette : public CColorPopup {
  DECLARE_DYNAMIC(CColorPalette)

 public:
  using CWnd::Create;
  BOOL Create(CPoint point, COLORREF color, CWnd* parent, const char* defaultText = nullptr,
              const char* customText = nullptr) override;
  void SetWindowSize() override;

 protected:
  void OnLButtonUp(UINT flags, CPoint point) override;
  void PostNcDestroy() override {}
};
