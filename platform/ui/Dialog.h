#pragma once
// Dialogs built from templates kept as data in code: the dialog's style, caption,
// font and size, and one entry per control (id, class, text, rectangle in dialog
// units, style). Dialog units are converted to pixels with the base units of the
// dialog font as the old dialog manager did: horizontal = average width of the Latin
// alphabet in the font, (width of "A..Za..z" / 26 + 1) / 2; vertical = the font's
// cell height; x and widths scale by base/4, y and heights by base/8, rounded half
// away from zero.
//
// Dialogs run modal (DoModal, with the owner disabled meanwhile) or modeless (Create).
// The keyboard works as in the old dialogs: Tab and Shift+Tab move between controls
// with WS_TABSTOP, Enter presses the default button (IDOK unless SetDefID says
// otherwise), Escape sends IDCANCEL.
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Wnd.h"

struct DialogItem {
  UINT id;
  const char* className;  // "BUTTON", "EDIT", "STATIC", ... or a registered class
  const char* text;
  short x, y, cx, cy;  // dialog units
  DWORD style;         // WS_CHILD is implied
  DWORD exStyle = 0;
};

struct DialogTemplate {
  DWORD style;
  DWORD exStyle;
  short x, y, cx, cy;  // dialog units; the size is that of the client area
  const char* caption;
  const char* fontFace;  // null: "MS Sans Serif"
  int pointSize;         // 0: 8
  std::vector<DialogItem> items;
};

namespace kv {
// Templates by resource id, registered by the code that defines them.
void RegisterDialogTemplate(UINT id, const DialogTemplate* dialogTemplate);
const DialogTemplate* FindDialogTemplate(UINT id);
// The ids of all templates registered so far, in ascending order.
std::vector<UINT> RegisteredDialogTemplateIds();
struct DialogTemplateRegistration {
  DialogTemplateRegistration(UINT id, const DialogTemplate& t) { RegisterDialogTemplate(id, &t); }
};
// The base units of a dialog font (horizontal, vertical) in pixels.
CSize DialogBaseUnits(const std::string& face, int pointSize);
// Dialog units to pixels with the given base units.
CRect MapDialogUnits(const RECT& dialogUnits, CSize baseUnits);
}  // namespace kv

// Dialog data exchange: UpdateData(FALSE) moves values into the controls,
// UpdateData(TRUE) back into the variables; a value the user typed wrongly shows a
// German message, puts the focus on the control and makes UpdateData answer FALSE.
class CDataExchange {
 public:
  CDataExchange(CWnd* dialog, BOOL saveAndValidate) : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND PrepareCtrl(int id);
  HWND PrepareEditCtrl(int id) { return PrepareCtrl(id); }
  // Shows nothing itself; ends the exchange with failure (the caller showed a message).
  [[noreturn]] void Fail();
  int m_idLastControl = 0;
};

void DDX_Control(CDataExchange* dx, int id, CWnd& control);
void DDX_Text(CDataExchange* dx, int id, std::string& value);
void DDX_Text(CDataExchange* dx, int id, int& value);
void DDX_Text(CDataExchange* dx, int id, UINT& value);
void DDX_Text(CDataExchange* dx, int id, double& value);
void DDX_Check(CDataExchange* dx, int id, int& value);
void DDX_Radio(CDataExchange* dx, int id, int& value);
void DDX_CBIndex(CDataExchange* dx, int id, int& index);
void DDX_LBIndex(CDataExchange* dx, int id, int& index);
void DDX_CBString(CDataExchange* dx, int id, std::string& value);
void DDV_MinMaxInt(CDataExchange* dx, int value, int minValue, int maxValue);
void DDV_MaxChars(CDataExchange* dx, const std::string& value, int maxChars);

constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
constexpr WORD DC_HASDEFID = 0x534B;

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  CDialog();
  explicit CDialog(UINT templateId, CWnd* parent = nullptr);
  explicit CDialog(const DialogTemplate* dialogTemplate, CWnd* parent = nullptr);
  ~CDialog() override;

  virtual intptr_t DoModal();
  using CWnd::Create;
  BOOL Create(UINT templateId, CWnd* parent = nullptr);
  BOOL CreateIndirect(const DialogTemplate* dialogTemplate, CWnd* parent = nullptr);
  void EndDialog(int result);
  BOOL IsModal() const { return modal_; }

  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  BOOL UpdateData(BOOL saveAndValidate = TRUE);

  void MapDialogRect(RECT* rect) const;
  CSize GetBaseUnits() const { return baseUnits_; }
  void SetDefID(UINT id) { SendMessage(DM_SETDEFID, id); }
  DWORD GetDefID() const { return DWORD(SendMessage(DM_GETDEFID)); }
  void NextDlgCtrl();
  void PrevDlgCtrl();
  void GotoDlgCtrl(CWnd* control);
  CWnd* GetNextDlgTabItem(CWnd* control, BOOL previous = FALSE) const;
  CWnd* GetNextDlgGroupItem(CWnd* control, BOOL previous = FALSE) const;

  BOOL CheckDlgButton(int id, UINT check);
  UINT IsDlgButtonChecked(int id) const;
  void CheckRadioButton(int firstId, int lastId, int checkId);
  int GetCheckedRadioButton(int firstId, int lastId) const;
  void SetDlgItemText(int id, const std::string& text);
  std::string GetDlgItemText(int id) const;
  void SetDlgItemInt(int id, UINT value, BOOL isSigned = TRUE);
  UINT GetDlgItemInt(int id, BOOL* translated = nullptr, BOOL isSigned = TRUE) const;
  LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  BOOL PreTranslateMessage(MSG* msg) override;

  CWnd* m_pParentWnd = nullptr;
  UINT m_nIDTemplate = 0;
  // The template the dialog is made from (by id or given directly); null when none.
  const DialogTemplate* Template() const;

 protected:
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  // Makes the dialog window (owner `parent`) and its controls; no WM_INITDIALOG yet.
  BOOL CreateFromTemplate(const DialogTemplate* t, CWnd* parent, bool asChild);
  void SetTemplate(const DialogTemplate* t) {
    template_ = t;
    m_nIDTemplate = 0;
  }

 private:
  const DialogTemplate* template_ = nullptr;
  std::unique_ptr<CFont> font_;
  CSize baseUnits_{6, 13};
  UINT defId_ = IDOK;
  bool modal_ = false;
  bool ended_ = false;
  int result_ = 0;
};
