#pragma once
// What the properties dialogs of page numbers and counters share: the user's text with
// the protected marker where the number goes, and the text format (face, size, colour,
// eye dropper, alignments, rotation, "Angepasst", effect, position, style, strike-out,
// "Vorschau"). Every change goes to the object at once; with "Vorschau" the editing view
// repaints the object. The caller keeps a copy of the object and turns the differences
// into undo steps afterwards, or restores the copy on Cancel.
#include <string>
#include <vector>

#include "platform/gfx/GdiDefs.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "ui/CheckBitmapButton.h"
#include "ui/ColorPicker.h"
#include "ui/MaskEdit.h"
#include "shell/properties/TextFormatShared.h"

class CDrawTextInfo;
namespace kv {
class DrawObjView;
}  // namespace kv

// Control ids of the shared part.
constexpr UINT IDC_TEXTFMT_TEXT = 1060;
constexpr UINT IDC_TEXTFMT_FACE = 1126;
constexpr UINT IDC_TEXTFMT_SIZE = 1128;
constexpr UINT IDC_TEXTFMT_COLOR = 1002;
constexpr UINT IDC_TEXTFMT_EYEDROPPER = 1730;
constexpr UINT IDC_TEXTFMT_HALIGN = 1034;
constexpr UINT IDC_TEXTFMT_VALIGN = 1035;
constexpr UINT IDC_TEXTFMT_ROTATION = 1123;
constexpr UINT IDC_TEXTFMT_ROTATION_SPIN = 1055;
constexpr UINT IDC_TEXTFMT_FITTED = 1138;
constexpr UINT IDC_TEXTFMT_NO_EFFECT = 1025;
constexpr UINT IDC_TEXTFMT_SHADOW = 1026;
constexpr UINT IDC_TEXTFMT_CONTOUR = 1139;
constexpr UINT IDC_TEXTFMT_RELIEF = 1135;
constexpr UINT IDC_TEXTFMT_ENGRAVED = 1136;
constexpr UINT IDC_TEXTFMT_NO_POSITION = 1027;
constexpr UINT IDC_TEXTFMT_SUPERSCRIPT = 1028;
constexpr UINT IDC_TEXTFMT_SUBSCRIPT = 1140;
constexpr UINT IDC_TEXTFMT_BOLD = 1024;
constexpr UINT IDC_TEXTFMT_ITALIC = 1131;
constexpr UINT IDC_TEXTFMT_UNDERLINE = 1132;
constexpr UINT IDC_TEXTFMT_NO_STRIKE = 1029;
constexpr UINT IDC_TEXTFMT_STRIKE = 1030;
constexpr UINT IDC_TEXTFMT_DOUBLE_STRIKE = 1141;
constexpr UINT IDC_TEXTFMT_PREVIEW = 1137;
// The list of output formats and the group box around the number's controls.
constexpr UINT IDC_TEXTFMT_FORMAT = 1037;
constexpr UINT IDC_TEXTFMT_NUMBER_GROUP = 1143;

// The colour the eye dropper picked, in lParam.
constexpr UINT WM_EYEDROPPER_COLOR = WM_USER + 224;

class CTextObjectFormatDlg : public CDialog {
  DECLARE_DYNAMIC(CTextObjectFormatDlg)

 public:
  // The object and the view stay the caller's; the view (may be null) repaints.
  CTextObjectFormatDlg(const DialogTemplate* dialogTemplate, CDrawTextInfo* object, kv::DrawObjView* view,
                       CWnd* parent, std::string marker);
  ~CTextObjectFormatDlg() override;

  BOOL OnInitDialog() override;
  void OnOK() override;

  bool IsEyeDropperActive() const { return m_eyeDropper.IsActive(); }

  // The controls of the shared part, in dialog units, followed by `own` and OK/Cancel.
  static std::vector<DialogItem> LayoutWith(std::vector<DialogItem> own);
  // The format controls alone (face to "Vorschau"), moved down by `dy` dialog units.
  static std::vector<DialogItem> FormatItems(short dy);

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnDestroy() override;

  // The object's text and the marker's character position, and the setters.
  virtual std::string GetObjectText() const = 0;
  virtual int GetObjectTextPos() const = 0;
  virtual void SetObjectText(const std::string& text, int pos) = 0;
  // Fills and sets the controls of the number; runs before the values go to the controls.
  virtual void InitNumberControls() = 0;
  // A command of the number's controls; false when it is none of them.
  virtual bool OnNumberCommand(UINT id, UINT code) { return false; }

  // Lets the view repaint the object when "Vorschau" is checked.
  void Repaint();
  CComboBox& FormatList() { return m_formatList; }
  CDrawTextInfo* m_pObject;

 private:
  void ApplyTextEdit();
  void ApplySize(const std::string& text);
  // The effect bits under `mask` become `bits`.
  void ApplyEffectBits(int mask, int bits);
  void OnEyeDropperColor(COLORREF color);

  kv::DrawObjView* m_pView;
  std::string m_strMarker;

  CMaskEdit m_textEdit;
  CComboBox m_faceList;
  CComboBox m_sizeList;
  CColorPickerCtrl m_colorPicker;
  CEyeDropperSwitch m_eyeDropper;
  CComboBox m_hAlignList;
  CComboBox m_vAlignList;
  CSpinButtonCtrl m_rotationSpin;
  CComboBox m_formatList;

  std::string m_strText;
  int m_bBold = 0;
  int m_bItalic = 0;
  int m_bUnderline = 0;
  int m_bPreview = 1;
  std::string m_strFontSize;
  int m_nRotation = 0;
  int m_bFitted = 0;
  LOGFONT m_savedFont{};
  int m_nHAlign = 1;
  int m_nVAlign = 4;
  COLORREF m_pickedColor = 0;
  // Set while the controls are filled: their notifications change nothing.
  bool m_bFilling = false;
};
