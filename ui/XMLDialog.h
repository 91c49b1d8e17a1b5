#pragma once
// The skinned dialog: look, size, caption and controls all come from a skin element. It
// starts from an empty pop-up template and fills itself when it initialises: zones,
// size, then one control per child element in document order ("bmpbutton",
// "spinbutton", "window", "dialog", "list", "edit"; other elements make nothing). Its
// whole free surface drags it. Skinned buttons with ids 1000 to 8000 may name a
// function ("function") of the program's built-in table, which their click calls with
// the application object and the dialog; the library a skin names ("dll") is never
// loaded.
//
// Dialogs made for "dialog" elements are modeless and delete their own object when
// their window is gone; other dialogs belong to whoever made them.
#include <functional>
#include <string>
#include <vector>

#include "foundation/Xml.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/ToolTipCtrl.h"
#include "ui/XMLWndData.h"

class CPavrinoApp;
class CXMLDibWnd;

class CXMLDialog : public CDialog, public CXMLWndData {
  DECLARE_DYNAMIC(CXMLDialog)

 public:
  // The empty pop-up template: 70 by 50 dialog units.
  static constexpr UINT IDD = 503;
  static constexpr UINT kFirstButtonCommand = 1000;
  static constexpr UINT kLastButtonCommand = 8000;

  explicit CXMLDialog(CWnd* parent = nullptr);
  ~CXMLDialog() override;

  virtual void LoadSkinLayout();
  virtual void OnSkinChanged() {}
  // Makes the control of one child element; false when it cannot be made (or the
  // element makes none).
  virtual BOOL CreateControlFromNode(const XmlElement& element);

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* msg) override;

  // The controls made from the skin and the skinned dialogs inside this one, in order;
  // those whose windows are gone are left out.
  std::vector<CWnd*> GetChildList() const;
  CToolTipCtrl& GetToolTipCtrl() { return toolTip_; }

  // ---- what the program gives skinned dialogs
  // Button functions by name, called with the application object and the dialog.
  using ButtonFunction = std::function<void(CPavrinoApp* app, CXMLDialog* dialog)>;
  static void RegisterButtonFunction(const std::string& name, ButtonFunction function);
  static void UnregisterButtonFunction(const std::string& name);
  static void SetApplication(CPavrinoApp* app);
  // The skinned window of a "window" element (a class element of the skin); by
  // default a plain skinned window.
  using WindowCreator = std::function<CXMLDibWnd*(const XmlElement& element)>;
  static void SetWindowCreator(WindowCreator creator);

 protected:
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;
  LRESULT OnNcHitTest(CPoint screenPoint) override;
  void OnSize(UINT type, int cx, int cy) override;
  void OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure) override;
  void OnNcDestroy() override;
  void PostNcDestroy() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  struct Child {
    CWnd* wnd;
    HWND hwnd;
  };
  void AddChild(CWnd* child);
  void RemoveChild(const CWnd* child);
  void CallButtonFunctions(UINT id);
  CWnd* CreateWindowControl(const XmlElement& element);
  CWnd* CreateNestedDialog(const XmlElement& element);

  CToolTipCtrl toolTip_;
  std::vector<Child> children_;
  // The skinned dialog whose list holds us, when it was one.
  CXMLDialog* listedIn_ = nullptr;
  bool deleteSelf_ = false;
};
