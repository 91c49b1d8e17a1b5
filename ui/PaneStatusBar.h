#pragma once
// A status bar of text panes side by side, each with a sunken edge; the owner gives
// their widths.
#include <string>
#include <vector>

#include "platform/ui/Wnd.h"

class CPaneStatusBar : public CWnd {
  DECLARE_DYNAMIC(CPaneStatusBar)

 public:
  explicit CPaneStatusBar(int panes = 3) : m_texts(size_t(panes)), m_widths(size_t(panes), 0) {}
  using CWnd::Create;
  BOOL Create(CWnd* parent, UINT id);
  int GetBarHeight() const;
  int GetPaneCount() const { return int(m_texts.size()); }
  void SetPaneText(int index, const std::string& text);
  std::string GetPaneText(int index) const;
  void SetPaneWidths(const std::vector<int>& widths);

 protected:
  void OnPaint() override;

 private:
  std::vector<std::string> m_texts;
  std::vector<int> m_widths;
};
