#pragma once
// The thumbnail view of the design generator (skin view "selectwizard"): one sheet of the
// wizard project as the master item, followed by one variant per chosen album item, each
// the same sheet with that item applied to the wizard's target. A blinking outline marks
// the target object on the master item.
//
// Ownership: the view owns its items and the records the variants apply (the items only
// refer to them); both go when the view empties itself. A fill puts the page back as it
// found it however the fill ends, from copies of the items the target held before.
#include <memory>
#include <vector>

#include "templates/selection/ThumbnailView.h"

class CDrawObj;
class CKVObj;
class CKVObjData;
class CResType;
class CSelWizardGroupWnd;
class CXmlPage;
class CXmlProject;

namespace kv::templates {
// What the design generator changes: a page object of the sheet's first side, or the
// resource type that stands for its background (6), design paper (11) or frame (7).
struct WizardTarget {
  CDrawObj* object = nullptr;
  CResType* type = nullptr;
  bool IsEmpty() const { return !object && !type; }
};
}  // namespace kv::templates

class CSelectWizardView : public CThumbnailView {
  DECLARE_DYNAMIC(CSelectWizardView)

 public:
  static constexpr const char* kViewName = "selectwizard";
  enum : int {
    kContextMenu = 638,
    kCmdDefineMaster = 32910,
    kOutlineTimer = 1,
    kOutlineTimerMs = 100,
  };

  explicit CSelectWizardView(CSelectionHost* host);
  ~CSelectWizardView() override;

  // The pane whose project and target the view shows; the pane knows its view from then.
  void SetPane(CSelWizardGroupWnd* pane);
  CSelWizardGroupWnd* GetPane() const { return pane_; }

  // Fills the view with the master item of the page and one variant per album item
  // applied to `target` (a page object of the page's first side, or a resource type for
  // its background, design paper or frame). The album items stay the caller's. False at once while a fill runs, for no
  // project or a page that does not exist; else true, also when the fill was stopped.
  bool ShowVariants(CXmlProject* project, int pageIndex, const kv::templates::WizardTarget& target,
                    const std::vector<CKVObj*>& items);
  // The record the selected variant applies; null for none or the master item.
  CKVObjData* GetSelectedRecord() const;
  bool IsMasterItem(const CPreviewObj* item) const;
  // Deletes the items and the records they apply.
  void DeleteAllItems() override;

  // The outline of the target object on the master item, red and white in turn every
  // 100 ms; only for picture, clipart and user-data targets.
  void StartAnimation();
  void StopAnimation();
  // Ticks since the animation started (0 when stopped); shared by every wizard view.
  static int GetAnimationCount() { return AnimationCount(); }

 protected:
  void OnLButtonDown(UINT flags, CPoint point) override;
  void OnLButtonDblClk(UINT flags, CPoint point) override;
  void OnTimer(UINT_PTR id) override;
  void OnContextMenu(CWnd* wnd, CPoint screenPoint) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void DrawItem(CDC* dc, CPreviewObj& item) override;
  void OnDestroy() override;

 private:
  static FillState& SharedState();
  static int& AnimationCount();
  // The wizard project: the pane's while there is a pane, else the one last shown.
  CXmlProject* WizardProject() const;
  CXmlPage* ShownPage() const;
  // One tick of the outline: false when there is nothing to outline any more.
  bool DrawTargetOutline();

  CSelWizardGroupWnd* pane_ = nullptr;
  CXmlProject* project_ = nullptr;
  int pageIndex_ = 0;
  std::vector<std::unique_ptr<CKVObjData>> records_;
};
