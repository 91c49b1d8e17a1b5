#pragma once
// The tooltip context of a view: its tools (window, rectangle, id, text given or asked
// for, title, description), the look of its tips (margins, fonts, colours, maximum
// width), their timing (initial delay, time shown) and the tip window itself, which it
// shows over the tool under the mouse and hides when the mouse leaves the tool.
//
// Style 6 makes the tips `CXTPToolTipContext::CKVToolTip` windows: a picture above the
// text, a two-line frame and a soft drop shadow; every other style a plain tip.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Wnd.h"

class CDC;
class CFont;
class CTransPicture;
class CXTPToolTipContext;

// Message to a tip window: lParam a CTransPicture to show a copy of, or 0 for none.
constexpr UINT WM_XTP_SETTOOLTIPPICTURE = 0x2A4A;

// One tool of the context. A tool with an empty rectangle covers its whole window and
// gets its tip at the cursor.
struct CXTPToolTipToolItem {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  CRect rect;
  std::string text;  // empty: asked of the context's text callback
  std::string title;
  std::string description;
  bool operator==(const CXTPToolTipToolItem& o) const {
    return hwnd == o.hwnd && id == o.id && rect == o.rect && text == o.text && title == o.title;
  }
};

// The plain tip window: background, a black frame and the text.
class CXTPToolTipContextToolTip : public CWnd {
 public:
  explicit CXTPToolTipContextToolTip(CXTPToolTipContext* context);
  ~CXTPToolTipContextToolTip() override;
  using CWnd::Create;
  BOOL Create();

  // Size of the tip for `tool` in pixels; (0, 0): nothing to show.
  virtual CSize GetTipSize(const CXTPToolTipToolItem* tool);
  virtual void DrawContent(CDC* dc, const CXTPToolTipToolItem* tool, CRect rect);
  virtual void DrawBackground(CDC* dc, const CXTPToolTipToolItem* tool, CRect rect);
  // Shows the tip for `tool`, or hides it for null.
  virtual void ShowTool(const CXTPToolTipToolItem* tool);

  const CXTPToolTipToolItem* GetCurrentTool() const { return m_bHasTool ? &m_currentTool : nullptr; }
  // Monotonic milliseconds of the last change of the shown tool.
  uint64_t GetLastChangeTime() const { return m_nLastChange; }
  std::string m_strTitle;

 protected:
  void OnPaint() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnTimer(UINT_PTR id) override;
  // Room the tip takes beyond its size at the right and bottom.
  virtual int ShadowSize() const { return 0; }
  // The text of a tool, given or asked of the context.
  std::string ToolText(const CXTPToolTipToolItem* tool) const;
  // Text measured as the tip lays it out (word breaks, centred) in `width`.
  CSize MeasureText(CDC* dc, const std::string& text, int width) const;

  CXTPToolTipContext* m_pContext;
  CXTPToolTipToolItem m_currentTool;
  bool m_bHasTool = false;
  uint64_t m_nLastChange = 0;
};

class CXTPToolTipContext {
 public:
  class CKVToolTip;

  CXTPToolTipContext();
  ~CXTPToolTipContext();
  CXTPToolTipContext(const CXTPToolTipContext&) = delete;
  CXTPToolTipContext& operator=(const CXTPToolTipContext&) = delete;

  // A change of style replaces the tip window at its next use.
  void SetStyle(int style);
  int GetStyle() const { return m_nStyle; }
  void SetMargin(const CRect& margin) { m_rcMargin = margin; }
  const CRect& GetMargin() const { return m_rcMargin; }
  // Fonts stay the caller's; null: the default font (the title: a bold one).
  void SetFont(CFont* font) { m_pFont = font; }
  void SetTitleFont(CFont* font) { m_pTitleFont = font; }
  CFont* GetFont() const;
  CFont* GetTitleFont() const;
  void SetTipBkColor(COLORREF color) { m_clrBack = color; }
  COLORREF GetTipBkColor() const { return m_clrBack; }
  void SetTipTextColor(COLORREF color) { m_clrText = color; }
  COLORREF GetTipTextColor() const { return m_clrText; }
  // 0: the screen width.
  void SetMaxTipWidth(int width) { m_nMaxTipWidth = width; }
  int GetMaxTipWidth() const;
  void SetDelayTime(int initialMs, int autoPopMs) {
    m_nInitialDelay = initialMs;
    m_nAutoPop = autoPopMs;
  }
  int GetInitialDelay() const { return m_nInitialDelay; }
  int GetAutoPopDelay() const { return m_nAutoPop; }

  // The text of tools registered without one.
  void SetTextCallback(std::function<std::string(const CXTPToolTipToolItem&)> callback) {
    m_textCallback = std::move(callback);
  }
  std::string GetToolText(const CXTPToolTipToolItem& tool) const;
  // Tips show the picture the cache answers for the tool's id (null: none).
  void ShowImage(bool show, std::function<const CTransPicture*(UINT_PTR id)> cache = {});

  void AddTool(CWnd* wnd, UINT_PTR id, const CRect& rect, const std::string& text = {}, const std::string& title = {},
               const std::string& description = {});
  void RemoveTools(CWnd* wnd);
  // The tool of `wnd` at a client point; null when none.
  const CXTPToolTipToolItem* HitTest(CWnd* wnd, CPoint client) const;

  // The views pass their mouse messages here (WM_MOUSEMOVE, WM_MOUSELEAVE, button
  // presses): a new tool under the mouse shows its tip after the initial delay (at once
  // while a tip is shown), none hides it, and so does a press.
  void FilterToolTipMessage(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam);
  // The tip window of the current style (made on first need).
  CXTPToolTipContextToolTip* GetToolTip();
  // Shows or hides the tip for a tool now (null hides).
  void ShowToolNow(const CXTPToolTipToolItem* tool);

  // Places a tip rectangle (screen) inside the work area of the monitor at the cursor:
  // 4 pixels from its left and right edges; a tip that would pass the bottom goes 3
  // pixels above the cursor.
  CRect PlaceInWorkArea(CRect rect, CPoint cursor) const;

 private:
  friend class CXTPToolTipContextToolTip;
  void OnTimer(UINT_PTR id);
  void Pending(const CXTPToolTipToolItem* tool);

  int m_nStyle = 0;
  CRect m_rcMargin{0, 0, 0, 0};
  CFont* m_pFont = nullptr;
  CFont* m_pTitleFont = nullptr;
  mutable std::unique_ptr<CFont> m_pBoldFont;  // made on first need
  COLORREF m_clrBack;
  COLORREF m_clrText = RGB(0, 0, 0);
  int m_nMaxTipWidth = 0;
  int m_nInitialDelay = 500;
  int m_nAutoPop = 5000;
  bool m_bShowImage = false;
  std::function<const CTransPicture*(UINT_PTR)> m_imageCache;
  std::function<std::string(const CXTPToolTipToolItem&)> m_textCallback;
  std::vector<CXTPToolTipToolItem> m_tools;
  std::unique_ptr<CXTPToolTipContextToolTip> m_pToolTip;
  int m_nToolTipStyle = -1;  // style of the tip window made
  CXTPToolTipToolItem m_pendingTool;
  bool m_bPending = false;
};

// The program's own tip: a picture above the text, a 5-pixel drop shadow at the right
// and bottom and a two-line frame.
class CXTPToolTipContext::CKVToolTip : public CXTPToolTipContextToolTip {
 public:
  explicit CKVToolTip(CXTPToolTipContext* context);
  ~CKVToolTip() override;

  CSize GetTipSize(const CXTPToolTipToolItem* tool) override;
  void DrawContent(CDC* dc, const CXTPToolTipToolItem* tool, CRect rect) override;
  void DrawBackground(CDC* dc, const CXTPToolTipToolItem* tool, CRect rect) override;
  void ShowTool(const CXTPToolTipToolItem* tool) override;
  // Darkens the pixels near the edges of `rect`: 15 at the outermost row and column, 30,
  // 45, 60 and 75 further in; deeper pixels stay.
  static void DrawShadow(CDC* dc, const CRect& rect);
  const CTransPicture* GetPicture() const { return m_pPicture.get(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  int ShadowSize() const override { return 5; }

 private:
  std::unique_ptr<CTransPicture> m_pPicture;
};
