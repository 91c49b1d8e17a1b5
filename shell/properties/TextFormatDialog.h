#pragma once
// The page of text formats that the text dialogs share ("Text-Eigenschaften", "Rund
// Text-Eigenschaften", "Attribut Info" and the dialogs of page numbers, counters and year
// texts): face and size lists, colour with its eye dropper, the two alignment lists,
// rotation, "Fett", "Kursiv", "Unterstrichen", the effect groups, "Angepasst" and
// "Vorschau". Each change goes at once to the object the dialog edits, through the
// dialog's TextFormatTarget; with "Vorschau" the object is repainted. The caller keeps a
// copy of the object and makes the undo step on OK or puts the copy back on Cancel.
#include <string>
#include <vector>

#include "platform/GdiTypes.h"
#include "platform/gfx/GdiDefs.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "shell/properties/TextFormatShared.h"
#include "ui/ColorPicker.h"

class CDrawTextInfo;
namespace kv {
class DrawObjView;
}  // namespace kv

// Control ids of the shared page.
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

// The colour the eye dropper picked, in lParam.
constexpr UINT WM_EYEDROPPER_COLOR = WM_USER + 224;

// How the object of a text dialog takes the format. Each setter compares first where the
// object does; Repaint shows the object anew in its view.
class TextFormatTarget {
 public:
  virtual void SetFaceName(const std::string& face) = 0;
  virtual void SetFontHeight(int height) = 0;
  virtual void SetStyle(bool bold, bool italic, bool underline) = 0;
  virtual int GetTextEffect() const = 0;
  virtual void SetTextEffect(int effect) = 0;
  virtual void SetTextColor(COLORREF color) = 0;
  virtual void SetHAlign(int align) = 0;
  virtual void SetVAlign(int align) = 0;
  // Tenths of a degree.
  virtual void SetAngle(int angle) = 0;
  virtual void SetFitted(bool fitted) = 0;
  virtual void Repaint() = 0;

 protected:
  ~TextFormatTarget() = default;
};

// The target of the objects that keep their format as a CTextInfo of their own: user
// fields, counters, page numbers and year texts.
class TextInfoObjectTarget final : public TextFormatTarget {
 public:
  TextInfoObjectTarget(CDrawTextInfo* object, kv::DrawObjView* view) : m_pObject(object), m_pView(view) {}
  void SetFaceName(const std::string& face) override;
  void SetFontHeight(int height) override;
  void SetStyle(bool bold, bool italic, bool underline) override;
  int GetTextEffect() const override;
  void SetTextEffect(int effect) override;
  void SetTextColor(COLORREF color) override;
  void SetHAlign(int align) override;
  void SetVAlign(int align) override;
  void SetAngle(int angle) override;
  void SetFitted(bool fitted) override;
  void Repaint() override;

 private:
  CDrawTextInfo* m_pObject;
  kv::DrawObjView* m_pView;
};

class CTextFormatDialog : public CDialog {
  DECLARE_DYNAMIC(CTextFormatDialog)

 public:
  // Which of the page's controls a dialog has besides face, size, eye dropper, rotation,
  // style and "Vorschau".
  struct Parts {
    UINT colorId;     // the colour button
    bool alignments;  // "Horizontal ausrichten", "Vertikal ausrichten"
    bool effects;     // the effect groups
    bool fitted;      // "Angepasst"
    // The shade buttons alone, each setting the whole effect ("kein Effekt" shown for
    // any other value), as a user field's dialog has them.
    bool shadeOnly;
  };
  static constexpr Parts kAllParts{IDC_TEXTFMT_COLOR, true, true, true, false};

  bool IsEyeDropperActive() const { return m_eyeDropper.IsActive(); }

  // Template items of the page, in dialog units at the columns every text dialog uses:
  // the face, size, colour and eye-dropper row (labels at `y`, controls 10 below);
  static std::vector<DialogItem> FaceRowItems(short y, UINT colorId = IDC_TEXTFMT_COLOR);
  // "Drehung" with its field and spin (label at `y`);
  static std::vector<DialogItem> RotationItems(short y);
  // the alignment lists in the right column (the first label at `y`);
  static std::vector<DialogItem> AlignItems(short y);
  // the group "Stil" with "Fett", "Kursiv" and "Unterstrichen";
  static std::vector<DialogItem> StyleItems(short x, short y, short width);
  // the whole page below a text box (face to "Vorschau"), moved down by `dy`;
  static std::vector<DialogItem> FormatItems(short dy);
  // "Vorschau", and OK and "Abbrechen" side by side ending at `right`.
  static DialogItem PreviewItem(short y);
  static void AddOkCancel(std::vector<DialogItem>& items, short right, short y, short width);
  // A text dialog's template: modal frame, caption and size in dialog units.
  static DialogTemplate ModalTemplate(const char* caption, short cx, short cy, std::vector<DialogItem> items);

 protected:
  CTextFormatDialog(const DialogTemplate* dialogTemplate, CWnd* parent, Parts parts = kAllParts);

  // Where the format goes; null while the dialog has nothing to change (the eye dropper
  // still switches the tool).
  virtual TextFormatTarget* FormatTarget() = 0;
  // The dialog's own controls and values, exchanged before the page's.
  virtual void ExchangeOwn(CDataExchange* dx) {}
  // A notification of the dialog's own controls; false when it is none of them.
  virtual bool OnOwnCommand(UINT id, UINT code) { return false; }

  // Starts filling (notifications change nothing until ShowValues): the face list.
  BOOL OnInitDialog() override;
  // The values of the page from the font, the colour, the effect, the alignments and
  // "Angepasst", with the size list around the font's size and the rotation's range.
  void TakeFormat(const LOGFONT& font, COLORREF color, int effect, int hAlign, int vAlign, bool fitted);
  // Moves every value into the controls, with the eye dropper's pictures and a size that
  // is none of the list's entries in the list's edit field; notifications count from here.
  void ShowValues();
  // Shows the object anew when "Vorschau" is checked.
  void RepaintIfPreview(TextFormatTarget& target) const {
    if (m_bPreview) target.Repaint();
  }
  CSpinButtonCtrl& RotationSpin() { return m_rotationSpin; }
  COLORREF ShownColor() { return m_colorPicker.GetColor(); }

  void DoDataExchange(CDataExchange* dx) final;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
  void OnDestroy() override;

  // Set while the controls are filled: their notifications change nothing.
  bool m_bFilling = false;

 private:
  bool OnFormatCommand(UINT id, UINT code, TextFormatTarget& target);
  void ApplyPickedColor(COLORREF color, TextFormatTarget* target);

  Parts m_parts;
  CComboBox m_faceList;
  CComboBox m_sizeList;
  CColorPickerCtrl m_colorPicker;
  CEyeDropperSwitch m_eyeDropper;
  CComboBox m_hAlignList;
  CComboBox m_vAlignList;
  CSpinButtonCtrl m_rotationSpin;

  int m_bBold = 0;
  int m_bItalic = 0;
  int m_bUnderline = 0;
  int m_bPreview = 1;
  int m_bFitted = 0;
  std::string m_strFontSize;
  int m_nRotation = 0;
};
