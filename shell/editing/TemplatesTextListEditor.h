#pragma once
// The project-editing side of the text tool's list: the list reaches the editing view of
// the project-editing pane through this, whichever view exists at the moment of the call.
#include <functional>
#include <memory>
#include <string>

#include "albums/TextListEditor.h"

class CTemplatesView;

class CTemplatesTextListEditor final : public CTextListEditor {
 public:
  // `updateScrollButtons` checks the skinned scroll buttons of the text container's frame;
  // the container hands it in, nothing is checked without one.
  explicit CTemplatesTextListEditor(std::function<void()> updateScrollButtons = {})
      : updateScrollButtons_(std::move(updateScrollButtons)) {}

  int GetAppMode() const override;
  CWnd* GetTemplatesView() const override;
  int GetSelectedCount() const override;
  bool IsSelectedObjectText() const override;
  void SetTextToSelectedObject(std::unique_ptr<CKVObj> text) override;
  LOGFONT GetNewTextLogFont(const std::string& text) const override;
  CPoint ClientToDocPoint(CPoint client) const override;
  CPoint GetPageOrigin() const override;
  bool InsertTextObject(const std::string& text, const LOGFONT& font, const CRect& frame) override;
  void BeginDrag(int kind, CPoint hotSpot) override;
  void UpdateScrollButtons() override;

 private:
  CTemplatesView* View() const;

  std::function<void()> updateScrollButtons_;
};
