#pragma once
// Three small dialogs that ask for one name: of a holiday country, of a region and of a
// day type. The caller puts the current name into m_strName, shows the dialog and reads
// the name back after OK. OK refuses a name of blanks only with a beep.
#include <string>

#include "platform/ui/Dialog.h"

constexpr UINT IDD_HOLIDAY_COUNTRY = 6070;
constexpr UINT IDD_HOLIDAY_REGION = 6036;
constexpr UINT IDD_HOLIDAY_TYPE_NAME = 6071;
constexpr UINT IDC_HOLIDAY_NAME = 1001;

class CHolidayNameDialog : public CDialog {
  DECLARE_DYNAMIC(CHolidayNameDialog)

 public:
  CHolidayNameDialog(UINT templateId, CWnd* parent);
  std::string m_strName;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void OnOK() override;
};

class CHolidayCountryDialog : public CHolidayNameDialog {
 public:
  explicit CHolidayCountryDialog(CWnd* parent = nullptr) : CHolidayNameDialog(IDD_HOLIDAY_COUNTRY, parent) {}
};

class CHolidayRegionDialog : public CHolidayNameDialog {
 public:
  explicit CHolidayRegionDialog(CWnd* parent = nullptr) : CHolidayNameDialog(IDD_HOLIDAY_REGION, parent) {}
};

class CHolidayTypeNameDialog : public CHolidayNameDialog {
 public:
  explicit CHolidayTypeNameDialog(CWnd* parent = nullptr) : CHolidayNameDialog(IDD_HOLIDAY_TYPE_NAME, parent) {}
};
