/*
 * Offers an on/off switch, a fading mode and a percentage for one object's transparency and shows
 * the result live. OnInitDialog copies the values from the object, which is only read here; the
 * results stay in the dialog's members for the caller. Check box, typed number, slider and mode
 * list each bring those members into step and then call UpdatePreview, which hands them to the
 * preview control. The control keeps a shrunken picture and a blending map of the same size, and
 * makes a new map when a setting changes. m_bStarting keeps numbers that the dialog writes itself
 * from being handled as typed input.
 */
#include "shell/properties/ObjBlendingDlg.h"

#include <algorithm>

#include "pageobjects/DrawObj.h"
#include "pageobjects/ShadowBlend.h"
#include "platform/StringTable.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/ui/PaintDC.h"
#include "shell/properties/ObjEffectPreview.h"

IMPLEMENT_DYNAMIC(CObjBlendingCtrl, CStatic)
IMPLEMENT_DYNAMIC(CObjBlendingDlg, CDialog)

namespace {

enum : unsigned { kStrBlendNormal = 622, kStrBlendEffect1 = 623, kStrBlendEffect2 = 624 };

const kv::StringEntry kBlendingStrings[] = {
    {kStrBlendNormal, "Normal"},
    {kStrBlendEffect1, "Effekt 1"},
    {kStrBlendEffect2, "Effekt 2"},
};
const kv::StringRegistrar kBlendingStringRegistrar(kBlendingStrings);

constexpr DWORD kBlendLabel = SS_LEFT | WS_VISIBLE;
using Dlg = CObjBlendingDlg;

// The up-down control has UDS_SETBUDDYINT, so its steps write into the number field and reach
// OnCommand as EN_CHANGE, on the same path as typing.
const DialogTemplate kBlendingTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    236,
    176,
    "Objekt-Transparenz",
    "MS Sans Serif",
    8,
    {
        {1696, "BUTTON", "Fülloptionen", 7, 7, 222, 64, BS_GROUPBOX | WS_VISIBLE},
        {Dlg::IDC_BLENDING_ENABLE, "BUTTON", "Transparenz ein", 14, 19, 100, 10,
         BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP},
        {1711, "STATIC", "Deckkraft", 14, 36, 48, 8, kBlendLabel},
        {Dlg::IDC_BLENDING_SLIDER, TRACKBAR_CLASS, "", 64, 33, 112, 14, TBS_HORZ | TBS_NOTICKS | WS_VISIBLE | WS_TABSTOP},
        {Dlg::IDC_BLENDING_PERCENT, "EDIT", "", 180, 34, 30, 12, ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP},
        {Dlg::IDC_BLENDING_PERCENT_SPIN, UPDOWN_CLASS, "", 210, 34, 10, 12,
         UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | WS_VISIBLE},
        {0xFFFF, "STATIC", "Füllmethode", 14, 54, 48, 8, kBlendLabel},
        {Dlg::IDC_BLENDING_MODE, "COMBOBOX", "", 64, 52, 112, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
        {1699, "BUTTON", "Vorschau", 7, 75, 222, 76, BS_GROUPBOX | WS_VISIBLE},
        {Dlg::IDC_BLENDING_PREVIEW, "STATIC", "", 14, 86, 208, 60, SS_LEFT | WS_VISIBLE},
        {IDOK, "BUTTON", "OK", 118, 156, 54, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        {IDCANCEL, "BUTTON", "Abbrechen", 175, 156, 54, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
    }};
const kv::DialogTemplateRegistration kBlendingRegistration(CObjBlendingDlg::IDD, kBlendingTemplate);

using kv::shell::PictureAt24Bits;

}  // namespace

// ---- the preview

CObjBlendingCtrl::CObjBlendingCtrl() = default;
CObjBlendingCtrl::~CObjBlendingCtrl() = default;

// The smaller of the two side ratios is the scale, so both sides fit and the proportions hold. A
// 400 x 400 picture in a 200 x 100 box has the ratios 0.5 and 0.25; 0.25 * 0.95 = 0.2375 gives 95
// x 95. The 0.5 added at the end rounds to the nearest pixel.
CSize CObjBlendingCtrl::PreviewSizeFor(const CSize& client, const CSize& picture) {
  // Keeps the divisions below from dividing by zero; SetPicture takes (0, 0) as "no preview".
  if (picture.cx <= 0 || picture.cy <= 0) return CSize(0, 0);
  float scale = std::min(float(client.cx) / float(picture.cx), float(client.cy) / float(picture.cy));
  // A margin of a twentieth of the box. Taken off the scale itself, it left a picture of
  // print resolution a few pixels wide, or nothing.
  scale *= 0.95f;
  // The cap comes after the margin: a 50 x 50 picture in a 200 x 100 box has 2 * 0.95 = 1.9, is
  // capped to 1 and stays 50 x 50.
  if (scale > 1.0f) scale = 1.0f;
  return CSize(int(float(picture.cx) * scale + 0.5f), int(float(picture.cy) * scale + 0.5f));
}

// Makes the shrunken preview once from a private copy, so that later changes of a setting only
// need a new map. The client size is measured here and not again, so the control needs its window
// and final size before the call.
void CObjBlendingCtrl::SetPicture(const CTransPicture& picture) {
  m_picture.CopyFrom(picture);
  // Masked mixing reads both halves as 24-bit rows.
  if (m_picture.m_pMask) m_picture.m_pMask = PictureAt24Bits(*m_picture.m_pMask);
  if (m_picture.m_pImage) m_picture.m_pImage = PictureAt24Bits(*m_picture.m_pImage);
  m_pPreview.reset();
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  const CSize size = m_picture.m_pMask ? PreviewSizeFor(client.Size(), CSize(m_picture.m_pMask->GetWidth(),
                                                                                m_picture.m_pMask->GetHeight()))
                                       : CSize(0, 0);
  // A very narrow picture can round to 0 on one side. It then gets no preview and RenderPreview
  // leaves the plain face colour.
  if (m_picture.IsValid() && size.cx > 0 && size.cy > 0)
    m_pPreview = m_picture.StretchCrop(size, CRect(0, 0, size.cx, size.cy));
  RebuildMap();
}

// Like SetMode and SetPercent it returns early on an unchanged value, so UpdatePreview can pass
// all three settings after each event without building needless maps.
void CObjBlendingCtrl::SetEnable(int enable) {
  if (enable == m_nEnable) return;
  m_nEnable = enable;
  RebuildMap();
}

void CObjBlendingCtrl::SetMode(int mode) {
  if (mode == m_nMode) return;
  m_nMode = mode;
  RebuildMap();
}

void CObjBlendingCtrl::SetPercent(int percent) {
  if (percent == m_nPercent) return;
  m_nPercent = percent;
  RebuildMap();
}

// Drops the old map first, so none is left over from an earlier picture. The map takes the size of
// the shrunken preview because DrawMaskedInto reads the two pixel by pixel side by side.
void CObjBlendingCtrl::RebuildMap() {
  m_pMap.reset();
  if (!m_picture.IsValid() || !m_pPreview) return;
  m_pMap = kv::CreateBlendingMap(m_pPreview->GetWidth(), m_pPreview->GetHeight(), m_nMode, m_nPercent);
}

// Builds the whole client area in memory, since the object is mixed with the background and that
// has to be there in readable pixels first.
std::unique_ptr<CPictureInfo> CObjBlendingCtrl::RenderPreview() {
  if (!m_pMap) RebuildMap();
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  // Keeps the frame at least 1 x 1 when there is no window or its client area is empty.
  const int cw = std::max(client.Width(), 1), ch = std::max(client.Height(), 1);
  auto frame = CPictureInfo::CreateFilled(CSize(cw, ch), GetSysColor(COLOR_3DFACE), 24);
  if (!frame || !m_pPreview || !m_pPreview->IsValid()) return frame;
  // The preview was made to fit the client area, so the centring offsets are not negative; with
  // 200 pixels of width and w = 95 it starts at 52. DrawMaskedInto would draw nothing if it did
  // not fit.
  const int w = m_pPreview->GetWidth(), h = m_pPreview->GetHeight();
  // Switched off, the object shows fully.
  kv::shell::DrawMaskedInto(*frame, *m_pPreview, CPoint((cw - w) / 2, (ch - h) / 2), m_nEnable ? m_pMap.get() : nullptr);
  return frame;
}

// The finished frame covers the client area in one copy. That is why OnEraseBkgnd may skip the
// erasing, and the preview does not flicker while the slider moves.
void CObjBlendingCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (std::unique_ptr<CPictureInfo> frame = RenderPreview()) frame->Draw(&dc, client, SRCCOPY, false);
}

// ---- the dialog

CObjBlendingDlg::CObjBlendingDlg(CDrawObj* object, CWnd* parent) : CDialog(IDD, parent), m_pObject(object) {}

CObjBlendingDlg::~CObjBlendingDlg() = default;

// The slider position is carried by hand at the end, after DDX_Control has attached m_slider on
// the first run.
void CObjBlendingDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_BLENDING_SLIDER, m_slider);
  DDX_Control(dx, IDC_BLENDING_PERCENT_SPIN, m_spin);
  DDX_Control(dx, IDC_BLENDING_MODE, m_modes);
  DDX_Control(dx, IDC_BLENDING_PREVIEW, m_preview);
  DDX_Check(dx, IDC_BLENDING_ENABLE, m_bEnable);
  DDX_Text(dx, IDC_BLENDING_PERCENT, m_nPercent);
  if (!dx->m_bSaveAndValidate) m_slider.SetPos(m_nSliderPos);
  else m_nSliderPos = m_slider.GetPos();
}

// The mode comes from the item data, not from the list position. With nothing selected the index
// is negative and the mode held so far stays, which keeps an object's mode outside 0..2 until the
// user picks another.
int CObjBlendingDlg::SelectedMode() const {
  const int index = m_modes.GetCurSel();
  return index < 0 ? m_nMode : int(m_modes.GetItemData(index));
}

// The base call has to come first because it attaches the control members used below. m_bStarting
// is set around everything, as filling the number field raises EN_CHANGE.
BOOL CObjBlendingDlg::OnInitDialog() {
  m_bStarting = true;
  CDialog::OnInitDialog();
  m_slider.SetRange(0, 100, TRUE);
  m_spin.SetBuddy(GetDlgItem(IDC_BLENDING_PERCENT));
  m_spin.SetRange32(0, 100);
  if (m_pObject) {
    // A stored value outside the slider's range is limited, so 120 opens as 100.
    m_nPercent = std::clamp(int(m_pObject->GetBlendingPercent()), 0, 100);
    m_nSliderPos = m_nPercent;
    m_bEnable = m_pObject->IsBlendingEnabled() ? 1 : 0;
    m_nMode = m_pObject->GetBlendingMode();
  }
  // The position in this array is the mode number stored as item data, so the order must not
  // change.
  const unsigned names[] = {kStrBlendNormal, kStrBlendEffect1, kStrBlendEffect2};
  for (int mode = 0; mode < 3; ++mode) {
    const int index = m_modes.AddString(kv::LoadString(names[mode]));
    m_modes.SetItemData(index, uintptr_t(mode));
    if (mode == m_nMode) m_modes.SetCurSel(index);
  }
  UpdateData(FALSE);
  // With true, kinds of object that have no special picture give a snapshot. On null the preview
  // keeps only the face colour.
  if (std::unique_ptr<CTransPicture> picture = kv::shell::ObjectPreviewPicture(m_pObject, true))
    m_preview.SetPicture(*picture);
  m_nMode = SelectedMode();
  UpdatePreview();
  m_bStarting = false;
  return TRUE;
}

void CObjBlendingDlg::UpdatePreview() {
  m_preview.SetEnable(m_bEnable);
  m_preview.SetMode(m_nMode);
  m_preview.SetPercent(m_nPercent);
  m_preview.Invalidate();
}

// DoDataExchange does not carry the mode, so it is read here while the list still exists, before
// the base class closes the dialog.
void CObjBlendingDlg::OnOK() {
  m_nMode = SelectedMode();
  CDialog::OnOK();
}

BOOL CObjBlendingDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == IDC_BLENDING_ENABLE && code == BN_CLICKED) {
    UpdateData(TRUE);
    UpdatePreview();
    return TRUE;
  }
  if (id == IDC_BLENDING_PERCENT && code == EN_CHANGE) {
    // This notification comes from a number the dialog wrote itself; the members already hold it
    // or are about to be shown.
    if (m_bStarting) return TRUE;
    // Typed values outside 0..100 are brought into it.
    const int typed = int(GetDlgItemInt(IDC_BLENDING_PERCENT));
    m_nPercent = std::clamp(typed, 0, 100);
    m_nSliderPos = m_nPercent;
    // Typing 250 gives 100 and the field is rewritten. m_bStarting is set meanwhile, or the
    // EN_CHANGE from SetDlgItemInt would enter this branch again.
    if (typed != m_nPercent) {
      m_bStarting = true;
      SetDlgItemInt(IDC_BLENDING_PERCENT, UINT(m_nPercent));
      m_bStarting = false;
    }
    // Only the slider is moved. UpdateData(FALSE) would write the field too, while the user is
    // typing in it.
    m_slider.SetPos(m_nSliderPos);
    UpdatePreview();
    return TRUE;
  }
  if (id == IDC_BLENDING_MODE && code == CBN_SELCHANGE) {
    m_nMode = SelectedMode();
    UpdatePreview();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CObjBlendingDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // lParam names the control that scrolled, so scroll messages from elsewhere go to the base
  // class. The slider's range is 0..100 already, so its position needs no clamping.
  if (message == WM_HSCROLL && m_slider.GetSafeHwnd() && HWND(lParam) == m_slider.GetSafeHwnd()) {
    m_nPercent = m_slider.GetPos();
    m_nSliderPos = m_nPercent;
    m_bStarting = true;
    SetDlgItemInt(IDC_BLENDING_PERCENT, UINT(m_nPercent));
    m_bStarting = false;
    UpdatePreview();
    if (result) *result = 0;
    return TRUE;
  }
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}
