#pragma once
// The large preview tooltip of the template and family views: over the item under the
// mouse a tip with the template's details and a picture of it fitted into 400 by 400
// pixels, each picture rendered once per item id and kept until the view is refilled.
// Switched off by "showTplPreview"; delays from the module settings.
#include <map>
#include <memory>
#include <string>

#include "platform/ui/Wnd.h"
#include "templates/selection/SelectionHost.h"

class CPreviewObj;
class CTransPicture;
class CXTPToolTipContext;

class CPreviewTip {
 public:
  explicit CPreviewTip(const CSelectionHost::PreviewTipSettings& settings);
  ~CPreviewTip();
  CPreviewTip(const CPreviewTip&) = delete;
  CPreviewTip& operator=(const CPreviewTip&) = delete;

  // The tip's look; once the view's window exists.
  void Style();
  // A mouse message of the view: the item under the mouse becomes the one tool.
  void Filter(CWnd* view, CPreviewObj* item, const CRect& itemClientRect, UINT message, WPARAM wParam, LPARAM lParam);
  void Hide();
  // Forgets the pictures (the items they showed are gone).
  void Clear();
  bool IsEnabled() const { return enabled_; }
  const CTransPicture* FindPicture(UINT_PTR id) const;
  CXTPToolTipContext& GetContext() const { return *context_; }

  // The tip's text for an item's object ("" for objects without details).
  static std::string DescribeObject(CObject* object);
  // The item's picture fitted into 400 by 400; null when it cannot be rendered.
  static std::unique_ptr<CTransPicture> RenderPicture(CObject* object);

 private:
  std::unique_ptr<CXTPToolTipContext> context_;
  std::map<UINT_PTR, std::unique_ptr<CTransPicture>> pictures_;
  bool enabled_;
};
