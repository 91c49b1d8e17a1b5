#pragma once
// The pages of "Einstellungen" beside "Kalender": the user interface, the project
// editor (background, grid, undo steps, snapping, polygon hint), the picture editor's
// grid and, in authoring mode, the author data of new templates. Each page fills its
// controls from the settings when it is first shown and hands its values back when the
// sheet is confirmed; "Standardeinstellungen" puts the defaults into the controls only.
#include <string>

#include "platform/ui/PropertySheet.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "ui/ColorPicker.h"

constexpr UINT IDD_SETUP_INTERFACE = 6025;
constexpr UINT IDD_SETUP_EDIT_PROJECT = 6026;
constexpr UINT IDD_SETUP_EDIT_PICTURE = 6067;
constexpr UINT IDD_SETUP_CREATE_TEMPLATE = 6095;

constexpr UINT IDC_SETUP_WIZARD_HINT = 1443;
constexpr UINT IDC_SETUP_TEMPLATE_PREVIEW = 1447;
constexpr UINT IDC_SETUP_DEFAULTS = 1444;
constexpr UINT IDC_SETUP_BK_COLOR = 1369;
constexpr UINT IDC_SETUP_GRID_COLOR = 1370;
constexpr UINT IDC_SETUP_GRID_SPACING = 1115;
constexpr UINT IDC_SETUP_GRID_SPACING_SPIN = 1001;
constexpr UINT IDC_SETUP_UNDO_STEPS = 1445;
constexpr UINT IDC_SETUP_UNDO_STEPS_SPIN = 1446;
constexpr UINT IDC_SETUP_GRID_STYLE = 1630;
constexpr UINT IDC_SETUP_SNAP = 1502;
constexpr UINT IDC_SETUP_POLY_HINT = 1503;
constexpr UINT IDC_SETUP_RECORD_SELECTION = 1501;
constexpr UINT IDC_SETUP_AUTHOR = 1113;
constexpr UINT IDC_SETUP_COMPANY = 1114;
constexpr UINT IDC_SETUP_SUBCATEGORY_OCCASION = 1734;

// "Benutzeroberfläche".
class CSetupInterfacePage : public CPropertyPage {
  DECLARE_DYNAMIC(CSetupInterfacePage)

 public:
  CSetupInterfacePage();
  BOOL OnInitDialog() override;
  BOOL OnApply() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  int m_bWizardHint = 0;
  int m_bTemplatePreview = 0;
};

// The grid of an editor: spacing (1 to 1000 tenths of a millimetre), colour and style,
// with "Standardeinstellungen". The project editor's page adds its own controls.
class CSetupGridPage : public CPropertyPage {
  DECLARE_DYNAMIC(CSetupGridPage)

 public:
  explicit CSetupGridPage(UINT templateId);
  BOOL OnInitDialog() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  // The defaults of every control into the members.
  virtual void SetDefaults();

  int m_nGridSpacing = 100;
  COLORREF m_crGrid = 0;
  int m_nGridStyle = 0;  // the chosen entry's value, -1 without a choice
  CColorPickerCtrl m_gridColor;
  CSpinButtonCtrl m_spacingSpin;
  bool m_bFilling = false;
};

// "Projekt-Modus".
class CSetupEditProjPage : public CSetupGridPage {
  DECLARE_DYNAMIC(CSetupEditProjPage)

 public:
  CSetupEditProjPage();
  BOOL OnInitDialog() override;
  BOOL OnApply() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  void SetDefaults() override;

 private:
  COLORREF m_crBackground = 0;
  int m_nUndoSteps = 20;
  int m_bSnap = 0;
  int m_bPolyHint = 1;
  int m_bRecordSelection = 1;
  CColorPickerCtrl m_backgroundColor;
  CSpinButtonCtrl m_undoSpin;
};

// "Bildmodus".
class CSetupEditPicturePage : public CSetupGridPage {
  DECLARE_DYNAMIC(CSetupEditPicturePage)

 public:
  CSetupEditPicturePage();
  BOOL OnApply() override;
};

// "Create template" (authoring mode only).
class CSetupCreateTplPage : public CPropertyPage {
  DECLARE_DYNAMIC(CSetupCreateTplPage)

 public:
  CSetupCreateTplPage();
  BOOL OnInitDialog() override;
  BOOL OnApply() override;

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  std::string m_strAuthor;
  std::string m_strCompany;
  int m_bSubcategoryAsOccasion = 1;
  bool m_bFilling = false;
};
