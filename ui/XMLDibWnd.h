#pragma once
// The skinned window: a window built from one element of the current skin. It makes its
// child controls from the element's children (by element name), paints and hit-tests
// its current zone and lays out zones, region and children when its size changes.
//
// Ownership: a skinned window deletes its own object when its window is gone. The child
// list owns the children that do not delete themselves; a child that deletes itself
// (every skinned window and control) unlinks itself from the list first
// (CXMLDibWnd::ChildDeleted), so nothing is deleted twice. Subclasses must not delete
// themselves again in PostNcDestroy.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/Xml.h"
#include "platform/ui/ToolTipCtrl.h"
#include "platform/ui/Wnd.h"
#include "ui/XMLWndData.h"

class CXMLDibWnd;

// The radio group of a "radiowndgroup" element: its buttons exclude each other.
class CXMLRadioGroupWnd {
 public:
  std::vector<CWnd*> members;  // not owned: the buttons are children of the window
  XmlElement node;
};

// A control that can belong to a radio group.
class CXMLRadioGroupMember {
 public:
  virtual ~CXMLRadioGroupMember() = default;
  virtual void SetRadioGroup(CXMLRadioGroupWnd* group) = 0;
};

// What the control factory knows about one element name.
struct CXMLControlKind {
  // Makes the control as a child (or pop-up when `asChild` is false) of `parent`; null on
  // failure, with the object already deleted.
  std::function<CWnd*(CXMLDibWnd* parent, const XmlElement& element, BOOL asChild)> create;
  // The control's layout operation for a resize of its parent; none: it is not moved.
  std::function<void(CWnd* control, const CSize& parentSkinSize, const CSize& parentNewSize)> layout;
  bool tooltip = true;       // a "tooltip" attribute registers a tool
  bool selfDeleting = true;  // the control deletes its own object after its window
};

class CXMLDibWnd : public CWnd, public CXMLWndData {
  DECLARE_DYNAMIC(CXMLDibWnd)

 public:
  CXMLDibWnd();
  ~CXMLDibWnd() override;

  virtual BOOL ApplyLayoutFunction(const CSize& parentSkinSize, const CSize& parentNewSize);
  virtual void OnLayoutChanged() {}
  virtual CXMLRadioGroupWnd* CreateRadioGroup(const XmlElement& element);
  virtual BOOL CreateControls();
  virtual BOOL OnSkinChanged() { return TRUE; }
  virtual CWnd* CreateControlFromNode(const XmlElement& element, BOOL asChild);
  virtual CWnd* CreateButtonFromNode(const XmlElement&) { return nullptr; }
  virtual CWnd* CreateWindowFromNode(const XmlElement& element);
  virtual void CreateGroupWindow(const XmlElement&) {}

  void ResizeZones(int width, int height) override;
  void SelectZone(unsigned index, bool show) override;

  void SetSkinNodeAndReload(const XmlElement& node);
  void DeleteChildren();
  CWnd* FindChildById(int id) const;
  void ShowChild(BOOL show) { ShowWindow(show ? SW_SHOW : SW_HIDE); }
  void ShowZoneControls(BOOL show);
  // Enters a control made from `element` in the child list and, when `tooltip`, gives it
  // the element's "tooltip" text as a tool.
  void AdoptControl(CWnd* control, const XmlElement& element, const CXMLControlKind* kind, bool tooltip);
  void MoveChildren(int width, int height);
  void InvalidateAll(BOOL erase);
  CToolTipCtrl& GetToolTipCtrl() { return toolTip_; }

  std::vector<CWnd*> GetChildList() const;
  const std::vector<std::unique_ptr<CXMLRadioGroupWnd>>& GetRadioGroups() const { return radioGroups_; }

  // The control factory's table of element names (compared ignoring case). The skinned
  // controls register themselves here; names not in the table build nothing.
  static void RegisterControl(const std::string& elementName, CXMLControlKind kind);
  static void UnregisterControl(const std::string& elementName);
  // Builds the skinned window of a "window" element without "type" (the interface
  // manager's job); by default a plain skinned child window.
  using WindowCreator = std::function<CWnd*(CXMLDibWnd* parent, const XmlElement& element)>;
  static void SetPlainWindowCreator(WindowCreator creator);
  static CWnd* CreatePlainChildWindow(CXMLDibWnd* parent, const XmlElement& element);
  // Gives a new skinned window `element` as its skin node and the element's size, and
  // creates it as a child of `parent` with the element's "title", rectangle and "id".
  // False, with the object deleted, when the window cannot be made.
  static bool CreateSkinnedChild(CXMLDibWnd* wnd, CWnd* parent, const XmlElement& element, DWORD style);

  // A child that deletes itself calls this first; it leaves its parent's child list.
  static void ChildDeleted(CWnd* child);

 protected:
  BOOL PreTranslateMessage(MSG* msg) override;
  int OnCreate(LPCREATESTRUCT cs) override;
  void OnDestroy() override;
  void OnNcDestroy() override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;
  LRESULT OnNcHitTest(CPoint screenPoint) override;
  void OnSize(UINT type, int cx, int cy) override;
  // Answers a child skinned list's row height.
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure) override;

  void AddChild(CWnd* child, const CXMLControlKind* kind);

 private:
  struct ChildEntry {
    CWnd* wnd = nullptr;
    bool selfDeleting = true;
    std::function<void(CWnd*, const CSize&, const CSize&)> layout;
  };
  void RemoveChildEntry(CWnd* child);

  std::vector<ChildEntry> children_;
  std::vector<std::unique_ptr<CXMLRadioGroupWnd>> radioGroups_;
  CToolTipCtrl toolTip_;
};
