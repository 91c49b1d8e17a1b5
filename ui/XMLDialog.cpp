/*
 * Turns a skin element into a dialog and runs built-in functions for its buttons. Initialisation
 * enters the dialog in its skinned parent's list, makes the tooltip window, applies the layout and
 * then creates the controls, each step relying on the one before. A button's command passes from
 * OnCommand to CallButtonFunctions, which looks up the function named in the button's skin
 * element. Children are kept as pointer and handle pairs, so that one whose window is gone can be
 * recognised without touching it. The function table, application pointer and window creator are
 * shared by all skinned dialogs.
 */
#include "ui/XMLDialog.h"

#include <algorithm>
#include <map>
#include <memory>

#include "platform/Text.h"
#include "platform/ui/PaintDC.h"
#include "ui/XMLBitmapButton.h"
#include "ui/XMLDibWnd.h"
#include "ui/XMLEdit.h"
#include "ui/XMLListCtrl.h"
#include "ui/XMLSpinButton.h"

IMPLEMENT_DYNAMIC(CXMLDialog, CDialog)

namespace {

// The empty pop-up every skinned dialog starts from.
const DialogTemplate kEmptySkinDialog{WS_POPUP, 0, 0, 0, 70, 50, "", "MS Sans Serif", 8, {}};
// Enters the template under IDD during static initialisation, so that the constructor's
// CDialog(IDD) has a template to start from.
const kv::DialogTemplateRegistration kEmptySkinDialogRegistration(CXMLDialog::IDD, kEmptySkinDialog);

// A static inside the function is built on first use, so registrations from other files' static
// initialisers work in whatever order they run.
std::map<std::string, CXMLDialog::ButtonFunction>& ButtonFunctions() {
  static std::map<std::string, CXMLDialog::ButtonFunction> functions;
  return functions;
}

CPavrinoApp*& Application() {
  static CPavrinoApp* app = nullptr;
  return app;
}

CXMLDibWnd* MakePlainSkinWindow(const XmlElement& element) {
  auto* wnd = new CXMLDibWnd;
  wnd->SetSkinNode(element);
  return wnd;
}

CXMLDialog::WindowCreator& WindowMaker() {
  static CXMLDialog::WindowCreator creator = &MakePlainSkinWindow;
  return creator;
}

}  // namespace

// A second registration under the same name replaces the first. Names are matched exactly, case
// included, unlike the element tags.
void CXMLDialog::RegisterButtonFunction(const std::string& name, ButtonFunction function) {
  ButtonFunctions()[name] = std::move(function);
}

void CXMLDialog::UnregisterButtonFunction(const std::string& name) { ButtonFunctions().erase(name); }

void CXMLDialog::SetApplication(CPavrinoApp* app) { Application() = app; }

void CXMLDialog::SetWindowCreator(WindowCreator creator) {
  // An empty creator brings back the plain skinned window, so the stored one can be called without
  // a check.
  WindowMaker() = creator ? std::move(creator) : WindowCreator(&MakePlainSkinWindow);
}

CXMLDialog::CXMLDialog(CWnd* parent) : CDialog(IDD, parent) {}

// Covers a dialog deleted without passing through OnNcDestroy. After that handler listedIn_ is
// null and the owner entry is gone, so neither step happens twice.
CXMLDialog::~CXMLDialog() {
  if (listedIn_) listedIn_->RemoveChild(this);
  CXMLDibWnd::ChildDeleted(this);
}

// ---- the list of children -------------------------------------------------------------------

void CXMLDialog::AddChild(CWnd* child) {
  // A nested dialog is added twice, first by its own OnInitDialog and then by
  // CreateControlFromNode of the outer one; the second call must change nothing.
  for (const Child& c : children_)
    if (c.wnd == child) return;
  children_.push_back({child, child->GetSafeHwnd()});
}

void CXMLDialog::RemoveChild(const CWnd* child) {
  children_.erase(std::remove_if(children_.begin(), children_.end(), [child](const Child& c) { return c.wnd == child; }),
                  children_.end());
}

std::vector<CWnd*> CXMLDialog::GetChildList() const {
  std::vector<CWnd*> out;
  // Controls delete themselves with their windows; a window that is gone is no child.
  for (const Child& c : children_)
    if (c.hwnd && CWnd::FromHandle(c.hwnd) == c.wnd) out.push_back(c.wnd);
  return out;
}

// ---- initialisation -------------------------------------------------------------------------

BOOL CXMLDialog::OnInitDialog() {
  // The parent decides where the dialog is listed: a skinned dialog takes it into its own list, a
  // skinned window adopts it unless it is already there. Other parents get no entry.
  CWnd* parent = GetParent();
  if (auto* dialog = dynamic_cast<CXMLDialog*>(parent)) {
    dialog->AddChild(this);
    listedIn_ = dialog;
  } else if (auto* skinned = dynamic_cast<CXMLDibWnd*>(parent)) {
    const std::vector<CWnd*> listed = skinned->GetChildList();
    if (std::find(listed.begin(), listed.end(), this) == listed.end())
      skinned->AdoptControl(this, XmlElement(), nullptr, false);
  }
  // Must come before the controls, because CreateControlFromNode adds tooltips only when this
  // window exists.
  if (toolTip_.Create(this)) toolTip_.Activate(TRUE);
  if (skinNode_) {
    LoadSkinLayout();
    kv::skin::ForEachChild(skinNode_, [this](const XmlElement& child) { CreateControlFromNode(child); });
  }
  CDialog::OnInitDialog();
  return TRUE;
}

void CXMLDialog::LoadSkinLayout() {
  // Zones are loaded before the resize below, whose size message makes OnSize fit them to the new
  // client area.
  LoadZones();
  SetWindowText(kv::skin::TextAttr(skinNode_, "caption"));
  const int width = kv::skin::CoordAttr(skinNode_, "width", 0);
  const int height = kv::skin::CoordAttr(skinNode_, "height", 0);
  // Records the skin's size; the call after it gives the window that size and leaves its position
  // alone.
  SetSize(width, height);
  SetWindowPos(nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (kv::skin::FlagAttr(skinNode_, "title", false)) ModifyStyle(0, WS_CAPTION);
}

// Tags are compared in lower case, so "BmpButton" and "bmpbutton" make the same control. An
// unknown tag or a failed creation returns FALSE and leaves the list unchanged; OnInitDialog
// ignores the result and goes on with the next element.
BOOL CXMLDialog::CreateControlFromNode(const XmlElement& element) {
  if (!element) return FALSE;
  const std::string tag = kv::ToLower(GetTagName(element));
  CWnd* control = nullptr;
  if (tag == "bmpbutton")
    control = CXMLBitmapButton::CreateFromNode(this, element, TRUE);
  else if (tag == "spinbutton")
    control = CXMLSpinButton::CreateFromNode(element, this);
  else if (tag == "window")
    control = CreateWindowControl(element);
  else if (tag == "dialog")
    control = CreateNestedDialog(element);
  else if (tag == "list")
    control = CXMLListCtrl::CreateFromNode(this, element);
  else if (tag == "edit")
    control = CXMLEdit::CreateFromNode(this, element);
  if (!control) return FALSE;
  AddChild(control);
  const std::string tip = kv::skin::TextAttr(element, "tooltip");
  if (!tip.empty() && toolTip_.GetSafeHwnd()) toolTip_.AddTool(control, tip);
  return TRUE;
}

CWnd* CXMLDialog::CreateWindowControl(const XmlElement& element) {
  CXMLDibWnd* wnd = WindowMaker()(element);
  if (!wnd) return nullptr;
  // On failure CreateSkinnedChild has already deleted the window object, so the pointer must not
  // be used again.
  return CXMLDibWnd::CreateSkinnedChild(wnd, this, element, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN) ? wnd : nullptr;
}

CWnd* CXMLDialog::CreateNestedDialog(const XmlElement& element) {
  auto dialog = std::make_unique<CXMLDialog>();
  dialog->SetSkinNode(element);
  dialog->deleteSelf_ = true;
  if (!dialog->Create(IDD, this)) return nullptr;
  // From now on the dialog goes with its window.
  return dialog.release();
}

// ---- messages -------------------------------------------------------------------------------

BOOL CXMLDialog::PreTranslateMessage(MSG* msg) {
  // The tooltip control has to see the mouse messages before they are dispatched, or it cannot
  // tell when the pointer rests on a tool.
  if (toolTip_.GetSafeHwnd() && toolTip_.GetToolCount() > 0) toolTip_.RelayEvent(msg);
  return CDialog::PreTranslateMessage(msg);
}

// Reports the background as erased without drawing; OnPaint covers the client area with the zone,
// which avoids flicker.
BOOL CXMLDialog::OnEraseBkgnd(CDC*) { return TRUE; }

void CXMLDialog::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  DrawZone(&dc, client);
}

LRESULT CXMLDialog::OnNcHitTest(CPoint) {
  // Every free point drags the dialog.
  return HTCAPTION;
}

void CXMLDialog::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  ResizeZones(cx, cy);
}

void CXMLDialog::OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure) {
  // Windows asks the parent for the row height of an owner-drawn control, so the skinned lists get
  // the first chance to answer.
  if (CXMLListCtrl::MeasureChildList(this, id, measure)) return;
  CDialog::OnMeasureItem(id, measure);
}

BOOL CXMLDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const UINT id = LOWORD(wParam);
  // Both ends belong to the range: 1000 and 8000 are handled here, 999 and 8001 go to the base
  // class. An id in the range counts as handled even when no function is found.
  if (id >= kFirstButtonCommand && id <= kLastButtonCommand) {
    CallButtonFunctions(id);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CXMLDialog::CallButtonFunctions(UINT id) {
  // A function may close the dialog: walk a copy and stop when we are gone.
  const HWND self = GetSafeHwnd();
  // Several buttons may share an id; the function of each one that matches is called, in list
  // order.
  for (CWnd* child : GetChildList()) {
    if (CWnd::FromHandle(self) != this) return;
    auto* button = dynamic_cast<CXMLBitmapButton*>(child);
    if (!button || !button->GetSafeHwnd() || UINT(button->GetDlgCtrlID()) != id || !button->GetSkinNode()) continue;
    // Only functions built into the program run; an unknown name does nothing.
    auto it = ButtonFunctions().find(kv::skin::TextAttr(button->GetSkinNode(), "function"));
    if (it != ButtonFunctions().end() && it->second) it->second(Application(), this);
  }
}

// Unlinks the dialog in both directions while its handle is still known: first from the dialog or
// window that lists it, then from the nested dialogs that point back to it. The base class comes
// last, because it may end in PostNcDestroy, which can delete this object.
void CXMLDialog::OnNcDestroy() {
  if (listedIn_) {
    listedIn_->RemoveChild(this);
    listedIn_ = nullptr;
  }
  CXMLDibWnd::ChildDeleted(this);
  // Nested dialogs that outlive us must not reach back.
  for (const Child& c : children_)
    if (auto* nested = dynamic_cast<CXMLDialog*>(CWnd::FromHandle(c.hwnd)); nested && nested->listedIn_ == this)
      nested->listedIn_ = nullptr;
  CDialog::OnNcDestroy();
}

void CXMLDialog::PostNcDestroy() {
  CDialog::PostNcDestroy();
  // Only dialogs made by CreateNestedDialog have the flag set. Nothing may touch the object after
  // this.
  if (deleteSelf_) delete this;
}
