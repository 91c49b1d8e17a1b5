/*
 * Shows an object's frame and rotation as numbers and checks what is typed against set ranges.
 * OnInitDialog copies the values into the members, lets the base class put them on screen and then
 * locks the fields that this object does not allow to change. DoDataExchange both transfers and
 * checks, so each UpdateData(TRUE) is the point where a value out of range is refused. The object
 * is only read; its angle, held in tenths, passes through PositionRotationToUser on the way in.
 */
#include "shell/properties/ObjPositionDlg.h"

#include "pageobjects/DrawGroup.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/DrawPoly.h"
#include "platform/StringTable.h"
#include "platform/Text.h"
#include "platform/ui/Edit.h"
#include "shell/app/InterfaceMgr.h"

IMPLEMENT_DYNAMIC(CObjPositionDlg, CDialog)

namespace {

enum : unsigned { kStrRotationUnit = 500 };

const kv::StringEntry kObjPositionStrings[] = {
    {kStrRotationUnit, "( 1 Einheit = %s )"},
};
const kv::StringRegistrar kObjPositionStringRegistrar(kObjPositionStrings);

constexpr DWORD kPosNumberEdit = ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP;
// Without ES_NUMBER, because that style would refuse the minus sign and left and top may go down
// to kMinPos.
constexpr DWORD kPosSignedEdit = WS_BORDER | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kPosLabel = SS_LEFT | WS_VISIBLE;
// UDS_NOTHOUSANDS keeps the control from writing a separator into numbers from 1000 up, which are
// read back as plain integers.
constexpr DWORD kPosSpin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_NOTHOUSANDS | WS_VISIBLE;

const DialogTemplate kObjPositionTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    186,
    124,
    "Position des Objekts",
    "MS Shell Dlg",
    8,
    {{0, "STATIC", "Links", 7, 9, 40, 8, kPosLabel},
     {CObjPositionDlg::IDC_LEFT, "EDIT", "", 50, 7, 40, 12, kPosSignedEdit},
     {0, "STATIC", "Oben", 98, 9, 36, 8, kPosLabel},
     {CObjPositionDlg::IDC_TOP, "EDIT", "", 138, 7, 40, 12, kPosSignedEdit},
     {0, "STATIC", "Breite", 7, 27, 40, 8, kPosLabel},
     {CObjPositionDlg::IDC_WIDTH, "EDIT", "", 50, 25, 40, 12, kPosNumberEdit},
     {0, "STATIC", "Höhe", 98, 27, 36, 8, kPosLabel},
     {CObjPositionDlg::IDC_HEIGHT, "EDIT", "", 138, 25, 40, 12, kPosNumberEdit},
     {0, "STATIC", "Drehung", 7, 45, 40, 8, kPosLabel},
     {CObjPositionDlg::IDC_ANGLE, "EDIT", "", 50, 43, 40, 12, kPosNumberEdit},
     {CObjPositionDlg::IDC_ANGLE_SPIN, UPDOWN_CLASS, "", 90, 43, 10, 12, kPosSpin},
     {CObjPositionDlg::IDC_UNIT, "STATIC", "", 98, 45, 80, 8, kPosLabel},
     {0, "STATIC",
      "Die Maßangaben für Links/Oben/Breite/Höhe sind in 1/10 mm zu lesen. Beispiel: 1000 =  100mm = 10 cm", 7, 62,
      172, 26, kPosLabel},
     {IDOK, "BUTTON", "OK", 40, 100, 50, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
     {IDCANCEL, "BUTTON", "Abbrechen", 96, 100, 50, 14, WS_VISIBLE | WS_TABSTOP}}};
const kv::DialogTemplateRegistration kObjPositionRegistration(IDD_OBJ_POSITION, kObjPositionTemplate);

// Without an interface manager the value is cut to whole units: 3599 becomes 359.
int PositionRotationToUser(int tenths) { return g_pInterfaceMgr ? g_pInterfaceMgr->RotationToUser(tenths) : tenths / 10; }

// Read-only text can still be selected and copied, unlike that of a disabled field.
void SetPositionEditReadOnly(CWnd* parent, int id) {
  if (auto* edit = dynamic_cast<CEdit*>(parent->GetDlgItem(id))) edit->SetReadOnly(TRUE);
}

void EnablePositionItem(CWnd* parent, int id, bool enable) {
  if (CWnd* item = parent->GetDlgItem(id)) item->EnableWindow(enable ? TRUE : FALSE);
}

}  // namespace

CObjPositionDlg::CObjPositionDlg(CDrawObj* object, CWnd* parent)
    : CDialog(IDD_OBJ_POSITION, parent), m_pObject(object) {}

// Each range check directly follows the transfer of its own field, because a failed DDV check puts
// the focus on the field exchanged last. The limit for the angle is the same expression as the
// spin's range in OnInitDialog, so the two must change together.
void CObjPositionDlg::DoDataExchange(CDataExchange* dx) {
  DDX_Control(dx, IDC_ANGLE_SPIN, m_spin);
  DDX_Text(dx, IDC_LEFT, m_nLeft);
  DDV_MinMaxInt(dx, m_nLeft, kMinPos, kMaxLength);
  DDX_Text(dx, IDC_TOP, m_nTop);
  DDV_MinMaxInt(dx, m_nTop, kMinPos, kMaxLength);
  DDX_Text(dx, IDC_WIDTH, m_nWidth);
  DDV_MinMaxInt(dx, m_nWidth, 0, kMaxLength);
  DDX_Text(dx, IDC_HEIGHT, m_nHeight);
  DDV_MinMaxInt(dx, m_nHeight, 0, kMaxLength);
  DDX_Text(dx, IDC_ANGLE, m_nAngle);
  DDV_MinMaxInt(dx, m_nAngle, 0, PositionRotationToUser(3599));
}

BOOL CObjPositionDlg::OnInitDialog() {
  if (m_pObject) {
    CRect frame = m_pObject->GetRect();
    // Swapped sides would give a negative width: left 500 and right 200 become left 200 and width
    // 300.
    frame.NormalizeRect();
    m_nLeft = frame.left;
    m_nTop = frame.top;
    m_nWidth = frame.Width();
    m_nHeight = frame.Height();
    m_nAngle = PositionRotationToUser(m_pObject->GetAngle());
  }
  // Filling the fields raises EN_CHANGE for the angle. Without the flag OnCommand would read the
  // fields back during the set-up.
  m_bStarting = true;
  const BOOL result = CDialog::OnInitDialog();
  m_spin.SetBuddy(GetDlgItem(IDC_ANGLE));
  // The range comes before the position, since the control limits a position to the range it has
  // at that moment.
  m_spin.SetRange32(0, PositionRotationToUser(3599));
  m_spin.SetPos32(m_nAngle);
  m_bStarting = false;
  if (m_pObject) {
    if (dynamic_cast<CDrawGroup*>(m_pObject)) EnablePositionItem(this, IDC_ANGLE, false);
    if (dynamic_cast<CDrawPoly*>(m_pObject)) {
      EnablePositionItem(this, IDC_WIDTH, false);
      EnablePositionItem(this, IDC_HEIGHT, false);
    }
    // A fixed position locks all five values, the size and the angle included.
    if (m_pObject->IsPositionFixed()) {
      for (int id : {IDC_LEFT, IDC_TOP, IDC_WIDTH, IDC_HEIGHT, IDC_ANGLE}) SetPositionEditReadOnly(this, id);
      // The spin is disabled as well, because it could still write into its read-only partner
      // field.
      EnablePositionItem(this, IDC_ANGLE_SPIN, false);
    }
    if (m_pObject->IsSizeFixed()) {
      SetPositionEditReadOnly(this, IDC_WIDTH);
      SetPositionEditReadOnly(this, IDC_HEIGHT);
    }
    if (!m_pObject->CanRotate()) {
      EnablePositionItem(this, IDC_ANGLE_SPIN, false);
      SetPositionEditReadOnly(this, IDC_ANGLE);
    }
  }
  if (CWnd* unit = GetDlgItem(IDC_UNIT)) {
    const std::string name = g_pInterfaceMgr ? g_pInterfaceMgr->GetRotationUnitName() : std::string();
    unit->SetWindowText(kv::Format(kv::LoadString(kStrRotationUnit).c_str(), name.c_str()));
  }
  return result;
}

BOOL CObjPositionDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // The up-down control's steps are checked as they come.
  if (LOWORD(wParam) == IDC_ANGLE && HIWORD(wParam) == EN_CHANGE && !m_bStarting) {
    // This reads and checks all five fields, not the angle alone, and it runs for typed digits as
    // well as for steps.
    UpdateData(TRUE);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}
