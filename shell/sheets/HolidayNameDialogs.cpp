/*
 * Asks for one name in a dialog whose layout is built once and registered under three ids with
 * different captions and labels. DDX carries the text between the edit field and m_strName, and
 * OnOK closes the dialog only when the name holds more than blanks.
 */
#include "shell/sheets/HolidayNameDialogs.h"

#include "platform/Text.h"

IMPLEMENT_DYNAMIC(CHolidayNameDialog, CDialog)

namespace {

DialogTemplate NameTemplate(const char* caption, const char* label) {
  return DialogTemplate{
      WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
      0,
      0,
      0,
      220,
      55,
      caption,
      "MS Sans Serif",
      8,
      {
          {0xFFFF, "STATIC", label, 7, 18, 28, 8, SS_LEFT | WS_VISIBLE},
          {IDC_HOLIDAY_NAME, "EDIT", "", 37, 15, 176, 14, ES_AUTOHSCROLL | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
          {IDOK, "BUTTON", "OK", 57, 34, 50, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
          {IDCANCEL, "BUTTON", "Abbrechen", 112, 34, 50, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
      }};
}

// The templates stand ahead of their registrations because the registrations take them as
// arguments, and statics of one file are constructed in the order they are written.
const DialogTemplate kCountryTemplate = NameTemplate("Land bearbeiten", "Land:");
const DialogTemplate kRegionTemplate = NameTemplate("Feiertags-Gebiet", "Gebiet:");
const DialogTemplate kTypeNameTemplate = NameTemplate("Sondertage bearbeiten", "Name:");
const kv::DialogTemplateRegistration kCountryRegistration(IDD_HOLIDAY_COUNTRY, kCountryTemplate);
const kv::DialogTemplateRegistration kRegionRegistration(IDD_HOLIDAY_REGION, kRegionTemplate);
const kv::DialogTemplateRegistration kTypeNameRegistration(IDD_HOLIDAY_TYPE_NAME, kTypeNameTemplate);

}  // namespace

CHolidayNameDialog::CHolidayNameDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

void CHolidayNameDialog::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Text(dx, IDC_HOLIDAY_NAME, m_strName);
}

// UpdateData overwrites m_strName with the field's text, so the old name is kept first. A field
// holding three blanks, for example, restores it, beeps and leaves the dialog open.
void CHolidayNameDialog::OnOK() {
  const std::string before = m_strName;
  if (!UpdateData(TRUE)) return;
  if (kv::Trim(m_strName).empty()) {
    // Cancel afterwards still hands the caller's name back.
    m_strName = before;
    MessageBeep(0xFFFFFFFF);
    return;
  }
  EndDialog(IDOK);
}
