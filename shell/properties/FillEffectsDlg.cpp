/*
 * Lets the user choose a gradient kind and two colours and shows the result in a preview. The
 * preview is kept in two halves: a ramp index per pixel, which depends on kind and size, and a
 * 256-entry colour ramp, which depends on the two colours. A new kind therefore refills the
 * indices, a new colour rebuilds the ramp, and painting joins both into a 24-bit picture. Colours
 * come from the colour dialog or, as a message, from an eye dropper.
 */
#include "shell/properties/FillEffectsDlg.h"

#include "platform/ui/CommonDialogs.h"
#include "platform/ui/PaintDC.h"
#include "shell/editing/TemplatesView.h"

IMPLEMENT_DYNAMIC(CFillEffectsDlg, CDialog)

namespace {

using FillFx = CFillEffectsDlg;
constexpr DWORD kFillFxButton = BS_OWNERDRAW | WS_VISIBLE | WS_TABSTOP;

const DialogTemplate kFillEffectsTemplate{
    DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0,
    0,
    0,
    232,
    122,
    "Fülleffekte Dialog",
    "MS Sans Serif",
    8,
    {
        {0xFFFF, "STATIC", "Effekt", 7, 9, 40, 8, SS_LEFT | WS_VISIBLE},
        {FillFx::IDC_FILLFX_KIND, "COMBOBOX", "", 7, 19, 100, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_VISIBLE | WS_TABSTOP},
        {0xFFFF, "STATIC", "Farbe 1", 7, 41, 40, 8, SS_LEFT | WS_VISIBLE},
        {FillFx::IDC_FILLFX_COLOR1, "BUTTON", "Farbe 1", 7, 51, 60, 14, kFillFxButton},
        {FillFx::IDC_FILLFX_DROPPER1, "BUTTON", "Pipette", 72, 50, 16, 16, kFillFxButton},
        {0xFFFF, "STATIC", "Farbe 2", 7, 71, 40, 8, SS_LEFT | WS_VISIBLE},
        {FillFx::IDC_FILLFX_COLOR2, "BUTTON", "Farbe 2", 7, 81, 60, 14, kFillFxButton},
        {FillFx::IDC_FILLFX_DROPPER2, "BUTTON", "Pipette", 72, 80, 16, 16, kFillFxButton},
        {FillFx::IDC_FILLFX_PREVIEW, "STATIC", "", 118, 7, 100, 100, SS_LEFT},
        {IDOK, "BUTTON", "OK", 7, 102, 50, 14, BS_DEFPUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
        {IDCANCEL, "BUTTON", "Abbrechen", 60, 102, 50, 14, BS_PUSHBUTTON | WS_VISIBLE | WS_TABSTOP},
    }};
// The constructor gives CDialog only the IDD, so the template is found through this registration.
const kv::DialogTemplateRegistration kFillEffectsRegistration(CFillEffectsDlg::IDD, kFillEffectsTemplate);

}  // namespace

CFillEffectsDlg::CFillEffectsDlg(int type, COLORREF color1, COLORREF color2, CWnd* parent)
    : CDialog(IDD, parent), m_nType(type), m_color1(color1), m_color2(color2) {}

CFillEffectsDlg::~CFillEffectsDlg() = default;

void CFillEffectsDlg::DoDataExchange(CDataExchange* dx) {
  CDialog::DoDataExchange(dx);
  DDX_Control(dx, IDC_FILLFX_KIND, m_kinds);
  DDX_Control(dx, IDC_FILLFX_COLOR1, m_color1Button);
  DDX_Control(dx, IDC_FILLFX_COLOR2, m_color2Button);
  DDX_Control(dx, IDC_FILLFX_DROPPER1, m_dropper1.Button());
  DDX_Control(dx, IDC_FILLFX_DROPPER2, m_dropper2.Button());
}

// The preview control has no WS_VISIBLE and serves as a marker: its rectangle, turned from screen
// into client coordinates, is where OnPaint draws.
CRect CFillEffectsDlg::PreviewRect() const {
  CRect rect;
  if (CWnd* marker = GetDlgItem(IDC_FILLFX_PREVIEW)) {
    marker->GetWindowRect(&rect);
    ScreenToClient(&rect);
  }
  return rect;
}

BOOL CFillEffectsDlg::OnInitDialog() {
  // The base call runs the data exchange that attaches the combo box and buttons to their members;
  // they have no window before it.
  CDialog::OnInitDialog();
  // List position has to equal type minus 1, because the selection is set and read back by index.
  const std::pair<const char*, int> kinds[] = {{"Effect1- Horiz", 1}, {"Effect1- Vert", 2}};
  for (const auto& [name, data] : kinds) {
    const int index = m_kinds.AddString(name);
    m_kinds.SetItemData(index, uintptr_t(data));
  }
  // Type 0 leaves no kind selected.
  m_kinds.SetCurSel(m_nType - 1);
  // Measured before the indices are filled, since their number comes from it. RenderPreview uses
  // the same stored size, so both agree.
  m_previewSize = PreviewRect().Size();
  BuildRamp();
  FillPreviewIndices();
  ShowColor(m_color1Button, m_color1);
  ShowColor(m_color2Button, m_color2);
  m_dropper1.Init();
  m_dropper2.Init();
  return TRUE;
}

// Blends each channel linearly: entry 255 is colour 1, entry 0 is colour 2. With red 200 and 100,
// entry 51 gives (51 * 200 + 100 * 204) / 255 = 120.
void CFillEffectsDlg::BuildRamp() {
  for (int i = 0; i < 256; ++i) {
    auto channel = [i](int one, int two) { return (i * one + two * (255 - i)) / 255; };
    m_ramp[size_t(i)] = RGB(channel(GetRValue(m_color1), GetRValue(m_color2)),
                            channel(GetGValue(m_color1), GetGValue(m_color2)),
                            channel(GetBValue(m_color1), GetBValue(m_color2)));
  }
}

void CFillEffectsDlg::FillPreviewIndices() {
  const int w = std::max<int>(m_previewSize.cx, 0), h = std::max<int>(m_previewSize.cy, 0);
  m_indices.assign(size_t(w) * size_t(h), 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // With neither kind chosen the index stays 0, so the whole preview takes colour 2.
      uint8_t index = 0;
      // Runs from 0 at the left edge to 255 at the right, so colour 2 is left and colour 1 right.
      // At width 101, x = 50 gives 50 * 255 / 100 = 127. A single column would divide by zero,
      // hence the test.
      if (m_nType == 1) index = uint8_t(w > 1 ? x * 255 / (w - 1) : 0);
      // Row 0 of the stored picture is the bottom row.
      if (m_nType == 2) index = uint8_t(h > 1 ? (h - 1 - y) * 255 / (h - 1) : 0);
      m_indices[size_t(y) * size_t(w) + size_t(x)] = index;
    }
  }
}

std::unique_ptr<CPictureInfo> CFillEffectsDlg::RenderPreview() const {
  const int w = std::max<int>(m_previewSize.cx, 1), h = std::max<int>(m_previewSize.cy, 1);
  auto picture = CPictureInfo::CreateFilled(CSize(w, h), m_ramp[0], 24);
  // If index count and size disagree, the plainly filled picture is returned, so the loop cannot
  // read past the indices.
  if (!picture || m_indices.size() != size_t(m_previewSize.cx) * size_t(m_previewSize.cy)) return picture;
  for (int y = 0; y < m_previewSize.cy; ++y) {
    // Indices run top first but bitmap rows bottom first: at height 100, row 0 goes to row 99. The
    // stride has to come from the picture because its rows may be padded beyond 3 * w bytes.
    uint8_t* row = picture->GetBits() + ptrdiff_t(h - 1 - y) * picture->GetBytesPerLine();
    for (int x = 0; x < m_previewSize.cx; ++x) {
      const COLORREF color = m_ramp[m_indices[size_t(y) * size_t(w) + size_t(x)]];
      // 24-bit bitmaps store blue, green, red, the reverse of the order in RGB().
      row[3 * x] = GetBValue(color);
      row[3 * x + 1] = GetGValue(color);
      row[3 * x + 2] = GetRValue(color);
    }
  }
  return picture;
}

void CFillEffectsDlg::OnPaint() {
  CPaintDC dc(this);
  if (std::unique_ptr<CPictureInfo> preview = RenderPreview()) preview->Draw(&dc, PreviewRect(), SRCCOPY, false);
}

void CFillEffectsDlg::ShowColor(CColorButton& button, COLORREF color) {
  button.SetColor(color);
  // The colour is kept even if the button has no window yet. With one, UpdateWindow repaints at
  // once instead of waiting for the message loop.
  if (!button.GetSafeHwnd()) return;
  button.Invalidate();
  button.UpdateWindow();
}

void CFillEffectsDlg::OnDestroy() {
  // The droppers are told while the dialog's window still exists, ahead of the base class.
  m_dropper1.OnDestroy(this);
  m_dropper2.OnDestroy(this);
  CDialog::OnDestroy();
}

BOOL CFillEffectsDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const UINT code = HIWORD(wParam);
  if (id == IDC_FILLFX_KIND && code == CBN_SELCHANGE) {
    // Index 0 becomes type 1; no selection (-1) becomes type 0.
    m_nType = m_kinds.GetCurSel() + 1;
    FillPreviewIndices();
    // No background erase: the preview covers its whole area again, and erasing first would
    // flicker.
    Invalidate(FALSE);
    return TRUE;
  }
  if (code != BN_CLICKED) return CDialog::OnCommand(wParam, lParam);
  switch (id) {
    case IDC_FILLFX_COLOR1:
    case IDC_FILLFX_COLOR2: {
      // A reference to the member itself, so both buttons share this code and the assignment below
      // lands in the right colour. Cancel leaves everything as it was.
      COLORREF& color = id == IDC_FILLFX_COLOR1 ? m_color1 : m_color2;
      CColorDialog dialog(color, 0, this);
      if (dialog.DoModal() != IDOK) return TRUE;
      color = dialog.GetColor();
      ShowColor(id == IDC_FILLFX_COLOR1 ? m_color1Button : m_color2Button, color);
      BuildRamp();
      Invalidate(FALSE);
      return TRUE;
    }
    case IDC_FILLFX_DROPPER1:
      // The other dropper goes off first, so that one at most is active; OnWndMsg tells from
      // IsActive alone which colour an incoming pick belongs to.
      m_dropper2.SwitchOff();
      m_dropper1.OnClicked(this);
      return TRUE;
    case IDC_FILLFX_DROPPER2:
      m_dropper1.SwitchOff();
      m_dropper2.OnClicked(this);
      return TRUE;
    default: return CDialog::OnCommand(wParam, lParam);
  }
}

BOOL CFillEffectsDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (message == CTemplatesView::kMsgEyeDropperColor) {
    // A colour arriving with no dropper active (a late one) changes nothing.
    if (m_dropper1.IsActive() || m_dropper2.IsActive()) {
      const bool first = m_dropper1.IsActive();
      (first ? m_color1 : m_color2) = COLORREF(lParam);
      ShowColor(first ? m_color1Button : m_color2Button, COLORREF(lParam));
      BuildRamp();
      Invalidate(FALSE);
    }
    if (result) *result = 0;
    return TRUE;
  }
  // Both droppers have to see the message. The first answer is therefore stored, and the second
  // call stands left of the || so that it is not skipped.
  const bool idle = m_dropper1.HandleDialogMessage(message, result);
  if (m_dropper2.HandleDialogMessage(message, result) || idle) return TRUE;
  return CDialog::OnWndMsg(message, wParam, lParam, result);
}
