/*
 * Builds the templates of the delete dialogs in code and handles the clicks on their check boxes.
 * Shared helpers supply the buttons, group boxes and common check boxes, and static registrations
 * tie each template to its dialog's IDD. At run time the constructor flags decide the starting
 * state, CRemoveDlgBase::OnCommand passes box clicks to OnBoxClicked, and the getters report the
 * final values. Except in the table dialog, a box does not change by itself: the handler changes
 * the member and UpdateData(FALSE) shows it. In the dialogs for objects, checking the whole object
 * disables the boxes for its parts.
 */
#include "shell/properties/RemoveDialogs.h"

// The second argument has to name the direct base class, because run-time type checks follow this
// chain: the text and user data dialogs reach CRemoveDlgBase through CDeleteMattedDlg.
IMPLEMENT_DYNAMIC(CRemoveDlgBase, CDialog)
IMPLEMENT_DYNAMIC(CDeleteBackgroundDlg, CRemoveDlgBase)
IMPLEMENT_DYNAMIC(CDeleteImageDlg, CRemoveDlgBase)
IMPLEMENT_DYNAMIC(CDeleteClipartDlg, CRemoveDlgBase)
IMPLEMENT_DYNAMIC(CDeleteMattedDlg, CRemoveDlgBase)
IMPLEMENT_DYNAMIC(CDeleteTextDlg, CDeleteMattedDlg)
IMPLEMENT_DYNAMIC(CDeleteUserDataDlg, CDeleteMattedDlg)
IMPLEMENT_DYNAMIC(CDeleteTableDlg, CRemoveDlgBase)

namespace {

constexpr DWORD kRemoveDlgStyle = 0x80C800C0;
constexpr DWORD kRemoveVisible = WS_VISIBLE;

// The two buttons and the two group boxes every remove dialog has; the second group box
// of the photo dialog is taller.
std::vector<DialogItem> RemoveCommonItems(short secondGroupHeight) {
  // The group boxes share the id -1, as nothing looks them up. The second one starts at 20, so a
  // height of 24 ends at 44 in a dialog 48 high, and the photo dialog's 40 ends at 60 in one 64
  // high.
  return {{IDOK, "BUTTON", "OK", 146, 8, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | kRemoveVisible},
          {IDCANCEL, "BUTTON", "Abbrechen", 146, 24, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | kRemoveVisible},
          {UINT(-1), "BUTTON", "", 4, 0, 136, 25, BS_GROUPBOX | kRemoveVisible},
          {UINT(-1), "BUTTON", "", 4, 20, 136, secondGroupHeight, BS_GROUPBOX | kRemoveVisible}};
}

// Tab order follows item order, so the shared OK and Abbrechen come before the check boxes. When
// boxes are added, height and secondGroupHeight have to grow together.
DialogTemplate RemoveTemplate(short height, std::vector<DialogItem> boxes, short secondGroupHeight = 24) {
  std::vector<DialogItem> items = RemoveCommonItems(secondGroupHeight);
  items.insert(items.end(), boxes.begin(), boxes.end());
  return DialogTemplate{kRemoveDlgStyle, 0, 0, 0, 201, height, "Entfernen", "MS Sans Serif", 8, std::move(items)};
}

// "Objekt entfernen" over "Rahmen entfernen", as dialogs 480, 481, 485 and 628 have them.
// The check boxes reach across their group box: the program's font needs that room.
DialogTemplate RemoveObjectAndFrameTemplate(DWORD boxStyle) {
  return RemoveTemplate(48, {{CRemoveDlgBase::IDC_REMOVE_OBJECT, "BUTTON", "Objekt entfernen", 14, 7, 120, 15,
                              boxStyle | WS_TABSTOP | kRemoveVisible},
                             {CRemoveDlgBase::IDC_REMOVE_FRAME, "BUTTON", "Rahmen entfernen", 14, 29, 120, 10,
                              boxStyle | WS_TABSTOP | kRemoveVisible}});
}

const DialogTemplate kBackgroundTemplate = RemoveTemplate(
    48, {{CRemoveDlgBase::IDC_REMOVE_BACKGROUND, "BUTTON", "Hintergrund", 14, 7, 120, 15,
          BS_CHECKBOX | WS_TABSTOP | kRemoveVisible},
         {CRemoveDlgBase::IDC_REMOVE_CARD_BORDER, "BUTTON", "Karten-Umrandung", 14, 29, 120, 10,
          BS_CHECKBOX | WS_TABSTOP | kRemoveVisible}});
const DialogTemplate kImageTemplate = RemoveTemplate(
    64,
    {{CRemoveDlgBase::IDC_REMOVE_OBJECT, "BUTTON", "Objekt entfernen", 14, 7, 120, 15,
      BS_CHECKBOX | WS_TABSTOP | kRemoveVisible},
     {CRemoveDlgBase::IDC_REMOVE_STENCIL, "BUTTON", "Passepartout entfernen", 14, 34, 120, 10,
      BS_CHECKBOX | WS_TABSTOP | kRemoveVisible},
     {CRemoveDlgBase::IDC_REMOVE_FRAME, "BUTTON", "Rahmen entfernen", 14, 46, 120, 10,
      BS_CHECKBOX | WS_TABSTOP | kRemoveVisible}},
    40);
const DialogTemplate kClipartTemplate = RemoveObjectAndFrameTemplate(BS_CHECKBOX);
const DialogTemplate kTextTemplate = RemoveObjectAndFrameTemplate(BS_CHECKBOX);
const DialogTemplate kUserDataTemplate = RemoveObjectAndFrameTemplate(BS_CHECKBOX);
// The box style must fit the dialog's OnBoxClicked. The table handler reads the boxes back, so
// they have to flip themselves; with BS_CHECKBOX it would read the old state and a click would
// change nothing. The other dialogs toggle their members and use BS_CHECKBOX.
const DialogTemplate kTableTemplate = RemoveObjectAndFrameTemplate(BS_AUTOCHECKBOX);

// Static objects of one source file are built in the order written, so the registrations must stay
// below the templates they refer to.
const kv::DialogTemplateRegistration kBackgroundRegistration(CDeleteBackgroundDlg::IDD, kBackgroundTemplate);
const kv::DialogTemplateRegistration kImageRegistration(CDeleteImageDlg::IDD, kImageTemplate);
const kv::DialogTemplateRegistration kClipartRegistration(CDeleteClipartDlg::IDD, kClipartTemplate);
const kv::DialogTemplateRegistration kTextRegistration(CDeleteTextDlg::IDD, kTextTemplate);
const kv::DialogTemplateRegistration kUserDataRegistration(CDeleteUserDataDlg::IDD, kUserDataTemplate);
const kv::DialogTemplateRegistration kTableRegistration(CDeleteTableDlg::IDD, kTableTemplate);

}  // namespace

// ---- common

BOOL CRemoveDlgBase::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  // A new check box needs its id in this list, or its clicks go to CDialog and never reach
  // OnBoxClicked. OK and Abbrechen take that way on purpose.
  const bool box = id == IDC_REMOVE_STENCIL || id == IDC_REMOVE_FRAME || id == IDC_REMOVE_OBJECT ||
                   id == IDC_REMOVE_BACKGROUND || id == IDC_REMOVE_CARD_BORDER;
  if (box && HIWORD(wParam) == BN_CLICKED) {
    OnBoxClicked(id);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CRemoveDlgBase::EnableBox(int id, bool enable) {
  // An id that the dialog does not contain is ignored.
  if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable ? TRUE : FALSE);
}

// ---- background and card border

CDeleteBackgroundDlg::CDeleteBackgroundDlg(bool hasBackground, bool hasCardBorder, CWnd* parent)
    : CRemoveDlgBase(IDD, parent), m_nBackground(hasBackground ? 1 : 0), m_nCardBorder(hasCardBorder ? 1 : 0) {}

void CDeleteBackgroundDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, IDC_REMOVE_BACKGROUND, m_nBackground);
  DDX_Check(dx, IDC_REMOVE_CARD_BORDER, m_nCardBorder);
}

void CDeleteBackgroundDlg::OnBoxClicked(int id) {
  // The template holds just two boxes, so any id but the background's means the card border. The
  // two are independent, and both may be cleared before OK.
  Toggle(id == IDC_REMOVE_BACKGROUND ? m_nBackground : m_nCardBorder);
  UpdateData(FALSE);
}

// ---- photo

CDeleteImageDlg::CDeleteImageDlg(bool hasStencil, bool hasMat, CWnd* parent)
    : CRemoveDlgBase(IDD, parent), m_nStencil(hasStencil ? 1 : 0), m_nFrame(hasMat ? 1 : 0) {}

void CDeleteImageDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, IDC_REMOVE_OBJECT, m_nObject);
  DDX_Check(dx, IDC_REMOVE_STENCIL, m_nStencil);
  DDX_Check(dx, IDC_REMOVE_FRAME, m_nFrame);
}

BOOL CDeleteImageDlg::OnInitDialog() {
  // The base call comes first because the boxes must exist before they can be enabled or disabled.
  // At this point the stencil and frame values still hold the constructor flags, so they tell
  // whether the photo has these parts.
  const BOOL result = CDialog::OnInitDialog();
  EnableBox(IDC_REMOVE_STENCIL, m_nStencil > 0);
  EnableBox(IDC_REMOVE_FRAME, m_nFrame > 0);
  // With neither part present only the object itself can be removed, so its box starts checked.
  // The second UpdateData is needed because the value changed after the first exchange.
  if (m_nStencil == 0 && m_nFrame == 0) {
    m_nObject = 1;
    UpdateData(FALSE);
  }
  return result;
}

void CDeleteImageDlg::OnBoxClicked(int id) {
  // Clicks on the part boxes change only their own value; the enabled states depend on the object
  // box and are left alone.
  if (id == IDC_REMOVE_STENCIL || id == IDC_REMOVE_FRAME) {
    Toggle(id == IDC_REMOVE_STENCIL ? m_nStencil : m_nFrame);
    UpdateData(FALSE);
    return;
  }
  Toggle(m_nObject);
  UpdateData(FALSE);
  // Removing the whole object takes its parts along, so their boxes are disabled but keep their
  // values. For a photo with a mat, one click on the object box gives object 1 and frame still 1,
  // so a frame value of 1 does not mean that only the mat goes.
  EnableBox(IDC_REMOVE_STENCIL, m_nObject == 0 && m_nStencil > 0);
  EnableBox(IDC_REMOVE_FRAME, m_nObject == 0 && m_nFrame > 0);
}

// ---- clipart and outline

CDeleteClipartDlg::CDeleteClipartDlg(bool hasMat, CWnd* parent) : CRemoveDlgBase(IDD, parent), m_nFrame(hasMat ? 1 : 0) {}

void CDeleteClipartDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, IDC_REMOVE_OBJECT, m_nObject);
  DDX_Check(dx, IDC_REMOVE_FRAME, m_nFrame);
}

// With a mat the frame box starts checked and the object box clear, so OK at once removes just the
// mat. Without one the frame box is disabled and the object box is checked instead.
BOOL CDeleteClipartDlg::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  EnableBox(IDC_REMOVE_FRAME, m_nFrame > 0);
  if (m_nFrame == 0) {
    m_nObject = 1;
    UpdateData(FALSE);
  }
  return result;
}

void CDeleteClipartDlg::OnBoxClicked(int id) {
  if (id == IDC_REMOVE_FRAME) {
    Toggle(m_nFrame);
    UpdateData(FALSE);
    return;
  }
  Toggle(m_nObject);
  UpdateData(FALSE);
  // As with photos, the frame value stays as it was while its box is disabled.
  EnableBox(IDC_REMOVE_FRAME, m_nObject == 0 && m_nFrame > 0);
}

// ---- text and user field

void CDeleteMattedDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, IDC_REMOVE_OBJECT, m_nObject);
  DDX_Check(dx, IDC_REMOVE_FRAME, m_nFrame);
}

// With a mat both boxes start clear, because m_nFrame begins at 0 whatever the flag says; OK
// without a click then asks for no removal. Without a mat the object is preselected.
BOOL CDeleteMattedDlg::OnInitDialog() {
  const BOOL result = CDialog::OnInitDialog();
  if (!m_bHasMat) {
    EnableBox(IDC_REMOVE_FRAME, false);
    m_nObject = 1;
    UpdateData(FALSE);
  }
  return result;
}

void CDeleteMattedDlg::OnBoxClicked(int id) {
  if (id == IDC_REMOVE_FRAME) {
    Toggle(m_nFrame);
    UpdateData(FALSE);
    return;
  }
  // The mat is remembered in m_bHasMat, apart from the check value, so the frame box can be
  // enabled again even when it is not checked. Example: checking the object disables the frame
  // box, and clearing it enables the box again with its earlier check.
  if (m_bHasMat) {
    Toggle(m_nObject);
    UpdateData(FALSE);
    EnableBox(IDC_REMOVE_FRAME, m_nObject == 0);
  } else {
    // Without a mat there is nothing else to remove: the box cannot be cleared.
    m_nObject = 1;
    UpdateData(FALSE);
  }
}

// ---- tables

CDeleteTableDlg::CDeleteTableDlg(bool hasMat, CWnd* parent)
    : CRemoveDlgBase(IDD, parent), m_nFrame(hasMat ? 1 : 0), m_nObject(hasMat ? 0 : 1) {}

// The constructor sets the two values as opposites: with a mat the frame box starts checked,
// without one the object box does.
void CDeleteTableDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Check(dx, IDC_REMOVE_OBJECT, m_nObject);
  DDX_Check(dx, IDC_REMOVE_FRAME, m_nFrame);
}

void CDeleteTableDlg::OnBoxClicked(int id) {
  // The clicked box has already flipped itself, so the values are read from the controls; calling
  // Toggle and writing them back, as the other dialogs do, is not needed here. The read must come
  // before the test of m_nObject, which would otherwise see the state before the click.
  UpdateData(TRUE);
  if (id == IDC_REMOVE_OBJECT) EnableBox(IDC_REMOVE_FRAME, m_nObject == 0);
}
