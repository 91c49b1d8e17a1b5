/*
 * Sets an object's shadow, either from the program's settings or from the object's own, and shows
 * it live. Sliders, number fields, colour picker and eyedropper change the dialog's members, and
 * UpdatePreview passes these to the preview control, which draws a blurred copy of the object's
 * mask beneath the object. A new size needs a new blur, so it waits on a timer until the input
 * rests; the other values show at once. m_bFilling marks the times when the dialog fills its own
 * fields, so that their notifications are ignored. The object is read in OnInitDialog and not
 * written.
 */
#include "shell/properties/ObjShadowDlg.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>

#include "editor/ShadowMask.h"
#include "pageobjects/DrawObj.h"
#include "pageobjects/ShadowBlend.h"
#include "platform/ui/PaintDC.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/editing/DrawTool.h"
#include "shell/editing/PaintTools.h"
#include "shell/editing/TemplatesView.h"
#include "shell/properties/ObjEffectPreview.h"
#include "shell/settings/WorkspaceModuleSettings.h"

IMPLEMENT_DYNAMIC(CObjShadowCtrl, CStatic)
IMPLEMENT_DYNAMIC(CObjShadowDlg, CDialog)

namespace {

constexpr UINT kMsgColorChosen = WM_USER + 1004;
constexpr UINT_PTR kSizeTimer = 1;
// The timer ticks about every 100 ms, so a new size shows roughly 250 to 350 ms after the last
// movement.
constexpr uint32_t kSizeRestMs = 250;
constexpr DWORD kShadowLabel = SS_LEFT | WS_VISIBLE;
constexpr DWORD kShadowEdit = ES_NUMBER | WS_BORDER | WS_VISIBLE | WS_TABSTOP;
constexpr DWORD kShadowSpin = UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | WS_VISIBLE;
constexpr DWORD kShadowSlider = TBS_HORZ | TBS_NOTICKS | WS_VISIBLE | WS_TABSTOP;
using Shadow = CObjShadowDlg;

// The two radio buttons carry no WS_VISIBLE, but their check state still counts: OnSlider sets it
// and OnDestroy reads the final choice from it. The up-down controls write into their number
// fields, so their steps arrive as EN_CHANGE like typed digits.
const DialogTemplate kShadowTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    330,
    170,
    "Objekt Schatten",
    "MS Sans Serif",
    8,
    {
        {Shadow::IDC_SHADOW_GLOBAL, "BUTTON", "globale Schatten-Einstellungen verwenden", 7, 0, 10, 10,
         BS_AUTORADIOBUTTON | WS_GROUP},
        {Shadow::IDC_SHADOW_OWN, "BUTTON", "eigene Schatten-Einstellungen verwenden", 20, 0, 10, 10, BS_AUTORADIOBUTTON},
        {1696, "BUTTON", "eigene Schatten-Einstellungen", 7, 7, 180, 136, BS_GROUPBOX | WS_VISIBLE},
        {Shadow::IDC_SHADOW_SHOW, "BUTTON", "Schatten anzeigen", 14, 19, 100, 10,
         BS_AUTOCHECKBOX | WS_VISIBLE | WS_TABSTOP},
        {1691, "STATIC", "Farbe", 14, 36, 40, 8, kShadowLabel},
        {Shadow::IDC_SHADOW_COLOR, "BUTTON", "", 60, 33, 40, 14, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
        {Shadow::IDC_SHADOW_DROPPER, "BUTTON", "Pipette", 106, 32, 16, 16, BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP},
        {1706, "STATIC", "Deckkraft", 14, 55, 54, 8, kShadowLabel},
        {Shadow::IDC_SHADOW_OPACITY_SLIDER, TRACKBAR_CLASS, "", 70, 52, 68, 14, kShadowSlider},
        {Shadow::IDC_SHADOW_OPACITY, "EDIT", "", 140, 53, 26, 12, kShadowEdit},
        {Shadow::IDC_SHADOW_OPACITY_SPIN, UPDOWN_CLASS, "", 166, 53, 10, 12, kShadowSpin},
        {1705, "STATIC", "Distanz", 14, 73, 54, 8, kShadowLabel},
        {Shadow::IDC_SHADOW_DISTANCE_SLIDER, TRACKBAR_CLASS, "", 70, 70, 68, 14, kShadowSlider},
        {Shadow::IDC_SHADOW_DISTANCE, "EDIT", "", 140, 71, 26, 12, kShadowEdit},
        {Shadow::IDC_SHADOW_DISTANCE_SPIN, UPDOWN_CLASS, "", 166, 71, 10, 12, kShadowSpin},
        {1693, "STATIC", "Kantenschärfe", 14, 91, 54, 8, kShadowLabel},
        {Shadow::IDC_SHADOW_SIZE_SLIDER, TRACKBAR_CLASS, "", 70, 88, 68, 14, kShadowSlider},
        {Shadow::IDC_SHADOW_SIZE, "EDIT", "", 140, 89, 26, 12, kShadowEdit},
        {Shadow::IDC_SHADOW_SIZE_SPIN, UPDOWN_CLASS, "", 166, 89, 10, 12, kShadowSpin},
        {1701, "STATIC", "Winkel", 14, 115, 54, 8, kShadowLabel},
        {Shadow::IDC_SHADOW_ANGLE_SLIDER, TRACKBAR_CLASS, "", 76, 104, 38, 36, WS_VISIBLE | WS_TABSTOP},
        {Shadow::IDC_SHADOW_ANGLE, "EDIT", "", 140, 113, 26, 12, kShadowEdit},
        {Shadow::IDC_SHADOW_ANGLE_SPIN, UPDOWN_CLASS, "", 166, 113, 10, 12, kShadowSpin},
        {1699, "BUTTON", "Vorschau", 193, 7, 130, 136, BS_GROUPBOX | WS_VISIBLE},
        {Shadow::IDC_SHADOW_PREVIEW, "STATIC", "", 198, 18, 120, 120, SS_LEFT | WS_VISIBLE},
        {IDOK, "BUTTON", "OK", 212, 150, 54, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        {IDCANCEL, "BUTTON", "Abbrechen", 269, 150, 54, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
    }};
const kv::DialogTemplateRegistration kShadowRegistration(CObjShadowDlg::IDD, kShadowTemplate);

// Gives null without an interface manager, so each caller checks the result before using it.
const CEditProjModuleSettings* ShadowSettings() {
  return g_pInterfaceMgr ? g_pInterfaceMgr->GetEditProjModuleSettings() : nullptr;
}

bool EditorAllowsCustomShadows() {
  const CEditProjModuleSettings* settings = ShadowSettings();
  return settings && settings->GetCustomShadow();
}

// This and the three functions below share one signature, so that Effective can take any of them
// as its fallback. Without settings they give 0.
int DefaultSize() { return ShadowSettings() ? ShadowSettings()->GetShadowSize() : 0; }
int DefaultDistance() { return ShadowSettings() ? ShadowSettings()->GetShadowDistance() : 0; }
int DefaultAngle() { return ShadowSettings() ? ShadowSettings()->GetShadowAngle() : 0; }
int DefaultOpacity() { return ShadowSettings() ? ShadowSettings()->GetShadowOpacity() : 0; }

// The static inside the function is created on first use, so it does not depend on the order in
// which other globals are set up.
CObjShadowDlg::Clock& ShadowClock() {
  static CObjShadowDlg::Clock clock;
  return clock;
}

// The count is cut to 32 bits and starts again at 0 after about 49 days; OnTimer's unsigned
// subtraction allows for that.
uint32_t ShadowNow() {
  if (ShadowClock()) return ShadowClock()();
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now().time_since_epoch())
                      .count());
}

}  // namespace

// ---- the preview

CObjShadowCtrl::CObjShadowCtrl() = default;
CObjShadowCtrl::~CObjShadowCtrl() = default;

// The object's own values count only if the program allows custom shadows and the object asks for
// them. Without the permission the global settings win, whatever m_nCustom says.
bool CObjShadowCtrl::UsesOwnSettings() const { return EditorAllowsCustomShadows() && m_nCustom; }

// The fallback is passed as a function, so the global setting is read only when it is needed.
int CObjShadowCtrl::Effective(int own, int (*fallback)()) const { return UsesOwnSettings() ? own : fallback(); }

// Keeps the scale in whole percent, because GetShadowOffset shrinks the shadow's distance by the
// same figure. The control needs its window before this call, as the client size decides the
// scale.
void CObjShadowCtrl::SetPicture(const CTransPicture& picture) {
  m_picture.CopyFrom(picture);
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  CSize size(0, 0);
  m_nScale = 100;
  if (const CPictureInfo* mask = m_picture.m_pMask.get(); mask && mask->GetWidth() > 0 && mask->GetHeight() > 0) {
    // Leaves 100 pixels in each direction, 50 on each side, as room for the shadow. A 560 x 280
    // mask in a 240 x 240 client has the ratios 140 / 560 = 0.25 and 140 / 280 = 0.5, so the scale
    // is 25 and the preview 140 x 70. There is no upper limit, so a small object is enlarged.
    const double scale = std::min(double(client.Width() - 100) / mask->GetWidth(),
                                  double(client.Height() - 100) / mask->GetHeight());
    // A client area of 100 pixels or less would give zero or a negative scale; 1 percent is the
    // least.
    m_nScale = std::max(int(scale * 100), 1);
    size = CSize(mask->GetWidth() * m_nScale / 100, mask->GetHeight() * m_nScale / 100);
  }
  m_pPreview.reset();
  // The whole-number division above can end at 0 for a small side; then there is no preview and no
  // shadow.
  if (m_picture.IsValid() && size.cx > 0 && size.cy > 0) m_pPreview = m_picture.StretchCrop(size, CRect(CPoint(), size));
  RebuildShadow();
}

void CObjShadowCtrl::SetShow(int show) {
  if (show == m_nShow) return;
  m_nShow = show;
  RebuildShadow();
}

// UpdatePreview calls this after each change, so the early return is what spares a new blur when
// the size is the same.
void CObjShadowCtrl::SetSize(int size) {
  if (size == m_nSize) return;
  m_nSize = size;
  RebuildShadow();
}

// Shrinks the mask to the preview's size in 8 bits before blurring it, so shadow and preview match
// in scale. The old shadow goes first; if a step fails, none is left.
void CObjShadowCtrl::RebuildShadow() {
  m_pShadow.reset();
  if (!m_picture.IsValid() || !m_pPreview) return;
  auto scaled = m_picture.m_pMask->Scale(CSize(m_pPreview->GetWidth(), m_pPreview->GetHeight()), 8, 0);
  if (!scaled) return;
  scaled->NormalizeGrayPalette();
  // Sizes 0 and 1 are treated as 2, the least radius handed to CreateShadowMask.
  const int radius = std::max(Effective(m_nSize, DefaultSize), 2);
  m_pShadow = CreateShadowMask(*scaled, radius);
  ++m_nShadowBuilds;
}

// Tries again when no shadow is there yet; the result can still be null, and RenderPreview then
// draws the object alone.
const CPictureInfo* CObjShadowCtrl::GetShadowImage() {
  if (!m_pShadow) RebuildShadow();
  return m_pShadow.get();
}

// Angle 0 points up and the angle grows clockwise; dy is negated because y grows downwards on
// screen. With distance 10 and scale 50, an angle of 0 gives (0, -5) and an angle of 90 gives (5,
// 0).
CPoint CObjShadowCtrl::GetShadowOffset() const {
  const double distance = Effective(m_nDistance, DefaultDistance);
  const double angle = Effective(m_nAngle, DefaultAngle) * std::numbers::pi / 180.0;
  const int dx = int(std::sin(angle) * distance + 0.5) * m_nScale / 100;
  const int dy = -int(std::cos(angle) * distance + 0.5) * m_nScale / 100;
  return CPoint(dx, dy);
}

// The order of drawing matters: face colour, then shadow, then the object, which covers the shadow
// where the two overlap.
std::unique_ptr<CPictureInfo> CObjShadowCtrl::RenderPreview() {
  const CPictureInfo* shadow = GetShadowImage();
  CRect client;
  if (GetSafeHwnd()) GetClientRect(&client);
  const int cw = std::max(client.Width(), 1), ch = std::max(client.Height(), 1);
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  auto frame = CPictureInfo::CreateFilled(CSize(cw, ch), face, 24);
  if (!frame || !m_pPreview) return frame;
  const CPoint centre(cw / 2, ch / 2);
  // The "Schatten anzeigen" box counts only while the object's own settings are in force; with the
  // global settings the shadow is drawn regardless of m_nShow.
  if (shadow && (!EditorAllowsCustomShadows() || !m_nCustom || m_nShow)) {
    const CPoint offset = GetShadowOffset();
    // The shadow is mixed on a patch of its own in the face colour, which is the same background
    // that the frame has at this point.
    auto section = CPictureInfo::CreateFilled(CSize(shadow->GetWidth(), shadow->GetHeight()), face, 24);
    if (section) {
      const ptrdiff_t stride = section->GetBytesPerLine();
      // Rows are stored from the bottom, so this starts at the last stored row and steps
      // backwards, which makes row 0 the top one. With a height of 40 it begins at stored row 39.
      kv::PixelRows24 rows{section->GetBits() + (section->GetHeight() - 1) * stride, -stride, section->GetWidth(),
                           section->GetHeight()};
      const COLORREF color = UsesOwnSettings() ? m_color : (ShadowSettings() ? ShadowSettings()->GetShadowColor() : 0);
      kv::BlendShadow8(rows, *shadow, Effective(m_nOpacity, DefaultOpacity), color);
      // The patch is centred and then moved by the offset. PastePicture clips it, so a far shadow
      // may run out of the client area.
      kv::shell::PastePicture(*frame, *section,
                              CPoint(centre.x + offset.x - shadow->GetWidth() / 2,
                                     centre.y + offset.y - shadow->GetHeight() / 2));
    }
  }
  // The object stays in the centre whatever the shadow's offset is. Null weights draw it fully,
  // without transparency.
  const int w = m_pPreview->GetWidth(), h = m_pPreview->GetHeight();
  kv::shell::DrawMaskedInto(*frame, *m_pPreview, CPoint(centre.x - w / 2, centre.y - h / 2), nullptr);
  return frame;
}

// Copies the finished frame in one step, so the layers are not seen being built up.
void CObjShadowCtrl::OnPaint() {
  CPaintDC dc(this);
  CRect client;
  GetClientRect(&client);
  if (std::unique_ptr<CPictureInfo> frame = RenderPreview()) frame->Draw(&dc, client, SRCCOPY, false);
}

// ---- the dialog

uint32_t CObjShadowDlg::s_sizeMovedAt = 0;

// Replaces the time source for all dialogs of this class; a clock that tests false brings back the
// steady clock.
void CObjShadowDlg::SetClock(Clock clock) { ShadowClock() = std::move(clock); }

CObjShadowDlg::CObjShadowDlg(CDrawObj* object, CWnd* parent) : CDialog(IDD, parent), m_pObject(object) {}

CObjShadowDlg::~CObjShadowDlg() = default;

// Number field and slider of a value go into separate members. After a read the two can differ,
// and OnSlider or OnEdit copies the one that was moved to the other.
void CObjShadowDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_SHADOW_OPACITY_SLIDER, m_opacitySlider);
  DDX_Control(dx, IDC_SHADOW_DISTANCE_SLIDER, m_distanceSlider);
  DDX_Control(dx, IDC_SHADOW_SIZE_SLIDER, m_sizeSlider);
  DDX_Control(dx, IDC_SHADOW_ANGLE_SLIDER, m_angleSlider);
  DDX_Control(dx, IDC_SHADOW_OPACITY_SPIN, m_opacitySpin);
  DDX_Control(dx, IDC_SHADOW_DISTANCE_SPIN, m_distanceSpin);
  DDX_Control(dx, IDC_SHADOW_SIZE_SPIN, m_sizeSpin);
  DDX_Control(dx, IDC_SHADOW_ANGLE_SPIN, m_angleSpin);
  DDX_Control(dx, IDC_SHADOW_COLOR, m_colorPicker);
  DDX_Control(dx, IDC_SHADOW_DROPPER, m_dropper.Button());
  DDX_Control(dx, IDC_SHADOW_PREVIEW, m_preview);
  DDX_Check(dx, IDC_SHADOW_SHOW, m_nShow);
  DDX_Text(dx, IDC_SHADOW_OPACITY, m_nOpacity);
  DDX_Text(dx, IDC_SHADOW_DISTANCE, m_nDistance);
  DDX_Text(dx, IDC_SHADOW_SIZE, m_nSize);
  DDX_Text(dx, IDC_SHADOW_ANGLE, m_nAngle);
  if (dx->m_bSaveAndValidate) {
    m_nOpacitySlider = m_opacitySlider.GetPos();
    m_nDistanceSlider = m_distanceSlider.GetPos();
    m_nSizeSlider = m_sizeSlider.GetPos();
    m_nAngleSlider = m_angleSlider.GetPos();
  } else {
    m_opacitySlider.SetPos(m_nOpacitySlider);
    m_distanceSlider.SetPos(m_nDistanceSlider);
    m_sizeSlider.SetPos(m_nSizeSlider);
    m_angleSlider.SetPos(m_nAngleSlider);
  }
}

BOOL CObjShadowDlg::OnInitDialog() {
  // Set before the base call, because filling the fields raises EN_CHANGE and OnEdit would take
  // half-filled fields for input.
  m_bFilling = true;
  CDialog::OnInitDialog();
  m_opacitySlider.ClearColors();
  m_opacitySlider.SetRange(0, 100);
  m_distanceSlider.SetRange(0, 200);
  m_sizeSlider.SetRange(0, 50);
  m_angleSlider.SetRange(0, 359);
  // The upper limits stand here, in the slider ranges, in the clamps below and in OnEdit's table,
  // and have to be changed together.
  const std::pair<CSpinButtonCtrl*, std::pair<int, int>> spins[] = {{&m_opacitySpin, {IDC_SHADOW_OPACITY, 100}},
                                                                    {&m_distanceSpin, {IDC_SHADOW_DISTANCE, 200}},
                                                                    {&m_sizeSpin, {IDC_SHADOW_SIZE, 50}},
                                                                    {&m_angleSpin, {IDC_SHADOW_ANGLE, 359}}};
  for (const auto& [spin, buddy] : spins) {
    spin->SetBuddy(GetDlgItem(buddy.first));
    spin->SetRange32(0, buddy.second);
  }
  if (m_pObject) {
    m_nCustom = m_pObject->IsShadowCustom() ? 1 : 0;
    m_color = m_pObject->GetShadowColor();
    // Stored values outside the range are limited, so a distance of 260 opens as 200. Field and
    // slider start out equal.
    m_nDistance = m_nDistanceSlider = std::clamp(int(m_pObject->GetShadowDistance()), 0, 200);
    m_nSize = m_nSizeSlider = std::clamp(int(m_pObject->GetShadowSize()), 0, 50);
    m_nOpacity = m_nOpacitySlider = std::clamp(int(m_pObject->GetShadowOpacity()), 0, 100);
    m_nAngle = m_nAngleSlider = std::clamp(int(m_pObject->GetShadowAngle()), 0, 359);
  }
  CheckRadioButton(IDC_SHADOW_GLOBAL, IDC_SHADOW_OWN, m_nCustom ? IDC_SHADOW_OWN : IDC_SHADOW_GLOBAL);
  m_colorPicker.SetColor(m_color);
  // "Schatten anzeigen" is always checked when the dialog opens.
  m_nShow = 1;
  UpdateData(FALSE);
  // Runs before the picture is set, so the preview already has its size and its choice of settings
  // when SetPicture builds the first shadow.
  UseOwnSettings(m_nCustom != 0);
  // With false, kinds of object outside the list in ObjectPreviewPicture give null, and the
  // preview then shows the face colour alone.
  if (std::unique_ptr<CTransPicture> picture = kv::shell::ObjectPreviewPicture(m_pObject, false))
    m_preview.SetPicture(*picture);
  UpdatePreview();
  // Runs as long as the dialog is open and serves only the delayed size change in OnTimer.
  SetTimer(kSizeTimer, 100, nullptr);
  m_dropper.Init();
  m_bFilling = false;
  return TRUE;
}

void CObjShadowDlg::UseOwnSettings(bool own) {
  // The bare numbers are the template's labels for these controls, greyed together with them.
  const int ids[] = {IDC_SHADOW_ANGLE_SLIDER,   IDC_SHADOW_OPACITY_SLIDER, IDC_SHADOW_DISTANCE_SLIDER,
                     IDC_SHADOW_SIZE_SLIDER,    IDC_SHADOW_COLOR,          IDC_SHADOW_SHOW,
                     1705,                      1706,                      1701,
                     1691,                      1693,                      IDC_SHADOW_OPACITY,
                     IDC_SHADOW_DISTANCE,       IDC_SHADOW_SIZE,           IDC_SHADOW_ANGLE,
                     IDC_SHADOW_OPACITY_SPIN,   IDC_SHADOW_DISTANCE_SPIN,  IDC_SHADOW_SIZE_SPIN,
                     IDC_SHADOW_ANGLE_SPIN};
  for (int id : ids)
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(own ? TRUE : FALSE);
  // m_nCustom has to be set before UpdatePreview, which passes it on to the preview.
  m_nCustom = own ? 1 : 0;
  UpdatePreview();
}

void CObjShadowDlg::UpdatePreview() {
  m_preview.SetAngle(m_nAngle);
  m_preview.SetDistance(m_nDistance);
  m_preview.SetSize(m_nSize);
  m_preview.SetOpacity(m_nOpacity);
  m_preview.SetShow(m_nShow);
  m_preview.SetCustom(m_nCustom);
  m_preview.SetColor(m_color);
  if (m_preview.GetSafeHwnd()) m_preview.Invalidate();
}

// Handles all four sliders. UpdateData(TRUE) fetches every position, then the value of the slider
// that moved is copied over its number and written back to the field.
void CObjShadowDlg::OnSlider(HWND slider) {
  // Moving a slider counts as choosing the object's own settings; OnDestroy reads this button for
  // the final m_nCustom.
  CheckRadioButton(IDC_SHADOW_GLOBAL, IDC_SHADOW_OWN, IDC_SHADOW_OWN);
  m_bFilling = true;
  UpdateData(TRUE);
  if (slider == m_sizeSlider.GetSafeHwnd()) {
    m_nSize = m_nSizeSlider;
    UpdateData(FALSE);
    m_bFilling = false;
    // The blur waits until the slider rests.
    s_sizeMovedAt = std::max<uint32_t>(ShadowNow(), 1);
    return;
  }
  if (slider == m_opacitySlider.GetSafeHwnd())
    m_nOpacity = m_nOpacitySlider;
  else if (slider == m_distanceSlider.GetSafeHwnd())
    m_nDistance = m_nDistanceSlider;
  else if (slider == m_angleSlider.GetSafeHwnd())
    m_nAngle = m_nAngleSlider;
  else {
    // The scroll message came from none of the four sliders, so only the flag has to be taken
    // back.
    m_bFilling = false;
    return;
  }
  UpdateData(FALSE);
  m_bFilling = false;
  UpdatePreview();
}

void CObjShadowDlg::OnTimer(UINT_PTR id) {
  if (id != kSizeTimer) {
    CDialog::OnTimer(id);
    return;
  }
  // A mark of 0 means that no size change is waiting, which is why the mark is set to at least 1.
  // The unsigned difference stays right when the clock wraps: moved at 4294967196 and now 300
  // gives 400, which is over the limit.
  if (s_sizeMovedAt != 0 && uint32_t(ShadowNow() - s_sizeMovedAt) > kSizeRestMs) {
    s_sizeMovedAt = 0;
    UpdatePreview();
  }
}

// The table ties each field to its value, its slider and its limit by reference, so one loop
// serves all four. An id outside the table changes nothing.
void CObjShadowDlg::OnEdit(int id) {
  struct Field {
    int id;
    int& value;
    int& slider;
    int maximum;
  };
  Field fields[] = {{IDC_SHADOW_OPACITY, m_nOpacity, m_nOpacitySlider, 100},
                    {IDC_SHADOW_DISTANCE, m_nDistance, m_nDistanceSlider, 200},
                    {IDC_SHADOW_SIZE, m_nSize, m_nSizeSlider, 50},
                    {IDC_SHADOW_ANGLE, m_nAngle, m_nAngleSlider, 359}};
  for (Field& field : fields) {
    if (field.id != id) continue;
    // Typed values outside the range are brought into it.
    field.value = std::clamp(int(GetDlgItemInt(id)), 0, field.maximum);
    field.slider = field.value;
    m_bFilling = true;
    // The field is rewritten only when the value had to be limited, such as 400 for the angle
    // becoming 359. Writing it each time would disturb the user's typing.
    if (int(GetDlgItemInt(id)) != field.value) SetDlgItemInt(id, UINT(field.value));
    m_opacitySlider.SetPos(m_nOpacitySlider);
    m_distanceSlider.SetPos(m_nDistanceSlider);
    m_sizeSlider.SetPos(m_nSizeSlider);
    m_angleSlider.SetPos(m_nAngleSlider);
    m_bFilling = false;
    if (id == IDC_SHADOW_SIZE) {
      // As with the slider, the size waits for the timer; each further digit starts the wait
      // again.
      s_sizeMovedAt = std::max<uint32_t>(ShadowNow(), 1);
      return;
    }
    UpdatePreview();
    if (id == IDC_SHADOW_ANGLE) {
      // The angle slider is repainted at once and does not wait for the next paint message.
      m_angleSlider.Invalidate();
      m_angleSlider.UpdateWindow();
    }
    return;
  }
}

BOOL CObjShadowDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (code == EN_CHANGE) {
    // While the dialog fills the fields itself, the notification is swallowed; otherwise each
    // write would come back as input.
    if (!m_bFilling) OnEdit(id);
    return TRUE;
  }
  if (code == BN_CLICKED) {
    switch (id) {
      case IDC_SHADOW_GLOBAL: UseOwnSettings(false); return TRUE;
      case IDC_SHADOW_OWN: UseOwnSettings(true); return TRUE;
      case IDC_SHADOW_SHOW:
        UpdateData(TRUE);
        UpdatePreview();
        return TRUE;
      case IDC_SHADOW_DROPPER: m_dropper.OnClicked(this); return TRUE;
      default: break;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}

BOOL CObjShadowDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // lParam holds the slider's window and is zero for a window's own scroll bar, which goes to the
  // base class.
  if (message == WM_HSCROLL && lParam) {
    OnSlider(HWND(lParam));
    if (result) *result = 0;
    return TRUE;
  }
  // The picker already holds the new colour when this arrives, so it is read from there and not
  // from the message.
  if (message == kMsgColorChosen) {
    m_color = m_colorPicker.GetColor();
    UpdatePreview();
    if (result) *result = TRUE;
    return TRUE;
  }
  if (message == CTemplatesView::kMsgEyeDropperColor) {
    // The picked colour comes in lParam and is taken only while this dialog's eyedropper is
    // active. The picker is set too, so that it shows the same colour as the preview.
    if (m_dropper.IsActive()) {
      m_color = COLORREF(lParam);
      m_colorPicker.SetColor(m_color);
      m_colorPicker.Invalidate();
      UpdatePreview();
    }
    if (result) *result = 0;
    return TRUE;
  }
  // The eyedropper gets the remaining messages before the base class and may use them up.
  if (m_dropper.HandleDialogMessage(message, result)) return TRUE;
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}

void CObjShadowDlg::OnDestroy() {
  // Read first, while the radio buttons still exist. This runs on OK and on Cancel alike.
  m_nCustom = IsDlgButtonChecked(IDC_SHADOW_GLOBAL) ? 0 : 1;
  KillTimer(kSizeTimer);
  // The mark is static and outlives the dialog; left set, it would make the next dialog start with
  // a size change waiting.
  s_sizeMovedAt = 0;
  m_dropper.OnDestroy(this);
  CDialog::OnDestroy();
}
