#include "media/MultiPagePrjPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <thread>
#include <vector>

#include "document/BaseProject.h"
#include "document/XmlSheet.h"
#include "foundation/Helpers.h"
#include "media/WaveOut.h"
#include "pageobjects/OutputRendering.h"
#include "platform/Paths.h"
#include "platform/audio/AudioOutput.h"
#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Wnd.h"

namespace {

CWnd* gPlayerWindow = nullptr;

// The lift of a leaf column per animation frame; frames 4..7 repeat 0..3.
using LiftCurve = double (*)(double);
constexpr LiftCurve kLiftCurves[8] = {PageLiftFlat, PageLiftSlight, PageLiftMedium, PageLiftStrong,
                                      PageLiftFlat, PageLiftSlight, PageLiftMedium, PageLiftStrong};
constexpr int kForwardFrames[8] = {0, 1, 2, 3, 7, 6, 5, 4};
constexpr int kBackwardFrames[8] = {4, 5, 6, 7, 3, 2, 1, 0};

// The parity of the page each picture of a turn shows, in the order of the pictures (front
// face, back face, left and right under-page): a turn runs between spreads, whose right
// page is even and whose left page is odd.
constexpr int kPictureParity[] = {0, 1, 1, 0};

// x + 0.5 taken toward zero.
int Near(double x) { return int(x + 0.5); }

// Nearest integer, halves away from zero.
int RoundLift(double y) { return int(std::lround(y)); }

// The flip sound is a few kilobytes; anything much larger is not it.
constexpr std::uintmax_t kMaxSoundFileBytes = 16u << 20;

bool ReadSoundFile(std::vector<uint8_t>& bytes) {
  std::error_code error;
  const std::filesystem::path path = kv::DataPathForReading("res/flip.wav");
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size == 0 || size > kMaxSoundFileBytes) return false;
  std::ifstream in(path, std::ios::binary);
  bytes.resize(size_t(size));
  return bool(in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(size)));
}

}  // namespace

// A picture of one page: its memory context and its bitmap, kept from turn to turn while
// the page keeps its size on the screen.
struct CMultiPagePrjPlayer::PagePicture {
  CDC dc;
  std::unique_ptr<CBitmap> bitmap;
  CBitmap* previous = nullptr;
  CSize size{0, 0};
  // The bitmap shows the side of the current turn.
  bool rendered = false;

  ~PagePicture() { DropBitmap(); }
  void DropBitmap() {
    if (bitmap) dc.SelectObject(previous);
    bitmap.reset();
    previous = nullptr;
    size = CSize(0, 0);
    rendered = false;
  }
  // The bitmap is `wanted` large, or with `atLeast` no smaller.
  bool Fits(CSize wanted, bool atLeast) const {
    if (!bitmap) return false;
    return atLeast ? size.cx >= wanted.cx && size.cy >= wanted.cy : size == wanted;
  }
};

CMultiPagePrjPlayer::CMultiPagePrjPlayer() = default;

CMultiPagePrjPlayer::~CMultiPagePrjPlayer() {
  m_pSound.reset();
  m_pAudioDevice.reset();
}

void CMultiPagePrjPlayer::SetProject(CBaseProject* project) {
  m_pProject = project;
  m_nCurrent = 0;
}

void CMultiPagePrjPlayer::SetWindow(CWnd* window) { gPlayerWindow = window; }

CWnd* CMultiPagePrjPlayer::GetWindow() { return gPlayerWindow; }

bool CMultiPagePrjPlayer::InitSound() {
  if (m_pSound) return true;
  auto sound = std::make_unique<CWaveOut>();
  if (!gPlayerWindow) return true;
  std::shared_ptr<kv::AudioDevice> device = kv::AudioDevice::GetDefault();
  if (!device) return true;
  sound->SetDevice(device, CSound::kDeviceKindWave);
  std::vector<uint8_t> image;
  if (!ReadSoundFile(image) || !sound->LoadFromMemory(gPlayerWindow, image.data(), image.size())) return true;
  m_pAudioDevice = std::move(device);
  m_pSound = std::move(sound);
  return true;
}

int CMultiPagePrjPlayer::GetSheetCount() const { return m_pProject ? m_pProject->GetSheetCount() : 0; }

CXmlSheet* CMultiPagePrjPlayer::SheetAt(int index) const {
  return m_pProject && index >= 0 && index < GetSheetCount() ? m_pProject->GetSheet(index) : nullptr;
}

CXmlSheet* CMultiPagePrjPlayer::GetCurrentSheet() const { return SheetAt(m_nCurrent); }

// ---- navigation -----------------------------------------------------------------------------

int CMultiPagePrjPlayer::GetLastSpread() const {
  const int count = GetSheetCount();
  return count % 2 == 0 ? count : count - 1;
}

bool CMultiPagePrjPlayer::GoToFirst() {
  if (!m_pProject) return false;
  if (m_nCurrent == 0) return true;
  return Turn(0);
}

bool CMultiPagePrjPlayer::GoToPrevious() {
  if (!m_pProject || m_nCurrent - 2 < 0) return false;
  return Turn(m_nCurrent - 2);
}

bool CMultiPagePrjPlayer::GoToNext() {
  if (!m_pProject || m_nCurrent + 2 > GetSheetCount()) return false;
  return Turn(m_nCurrent + 2);
}

bool CMultiPagePrjPlayer::GoToLast() {
  if (!m_pProject) return false;
  const int last = GetLastSpread();
  if (m_nCurrent == last) return true;
  return Turn(last);
}

bool CMultiPagePrjPlayer::GoToSheet(int& index) {
  if (!m_pProject || index < 0 || index > GetSheetCount()) return false;
  if (index % 2 != 0) ++index;
  m_nCurrent = index;
  return true;
}

bool CMultiPagePrjPlayer::Turn(int target) {
  const int current = m_nCurrent;
  m_nDirection = target > current ? 1 : -1;
  m_nTarget = target;
  m_bIdle = false;
  const bool forward = m_nDirection > 0;
  const bool prepared = CachePicture(kFrontFace, forward ? current : target) &&
                        CachePicture(kBackFace, forward ? target - 1 : current - 1) &&
                        CachePicture(kLeftUnder, forward ? current - 1 : target - 1) &&
                        CachePicture(kRightUnder, forward ? target : current);
  if (!prepared) {
    m_bIdle = true;
    m_nTarget = -1;
    m_nDirection = 0;
    return false;
  }
  if (m_pSound) {
    m_pSound->Stop();
    if (m_bSoundOn) m_pSound->Play();
  }
  for (int frame : forward ? kForwardFrames : kBackwardFrames) ShowFrame(frame);
  m_nTarget = -1;
  m_bIdle = true;
  m_nDirection = 0;
  m_nFrame = 0;
  m_nCurrent = target;
  return true;
}

void CMultiPagePrjPlayer::ShowFrame(int frame) {
  m_nFrame = frame;
  const auto start = std::chrono::steady_clock::now();
  if (gPlayerWindow && gPlayerWindow->GetSafeHwnd()) {
    gPlayerWindow->Invalidate(TRUE);
    gPlayerWindow->UpdateWindow();
    gPlayerWindow->ShowPaintedNow();
  }
  if (m_frameObserver) m_frameObserver(frame);
  if (gPlayerWindow && m_nFrameMs > 0)
    std::this_thread::sleep_until(start + std::chrono::milliseconds(m_nFrameMs));
  else
    std::this_thread::yield();
}

void CMultiPagePrjPlayer::Repaint() {
  if (!gPlayerWindow || !gPlayerWindow->GetSafeHwnd()) return;
  gPlayerWindow->Invalidate(TRUE);
  gPlayerWindow->UpdateWindow();
}

// ---- the show ---------------------------------------------------------------------------------

bool CMultiPagePrjPlayer::StartTimer(int seconds) {
  if (!gPlayerWindow || !gPlayerWindow->GetSafeHwnd() || m_bPlaying) return false;
  const unsigned interval = seconds >= 0 ? uint8_t(seconds) : m_nInterval;
  // Interval 0: the platform's shortest period, one turn right after the other.
  gPlayerWindow->SetTimer(kShowTimer, std::max(10u, interval * 1000u));
  m_bPlaying = true;
  return true;
}

void CMultiPagePrjPlayer::PauseTimer() {
  if (gPlayerWindow && gPlayerWindow->GetSafeHwnd()) gPlayerWindow->KillTimer(kShowTimer);
  m_bPlaying = false;
}

void CMultiPagePrjPlayer::StopShow() {
  if (gPlayerWindow && gPlayerWindow->GetSafeHwnd()) gPlayerWindow->KillTimer(kShowTimer);
  GoToFirst();
  Repaint();
  m_bPlaying = false;
}

void CMultiPagePrjPlayer::SetInterval(uint8_t& seconds) {
  m_nInterval = seconds;
  if (!m_bPlaying) return;
  PauseTimer();
  StartTimer(-1);
}

void CMultiPagePrjPlayer::OnShowTimer() {
  if (!GoToNext()) StopShow();
  Repaint();
}

// ---- geometry ---------------------------------------------------------------------------------

double CMultiPagePrjPlayer::GetScale(const CRect& view) const {
  if (!m_pProject) return 0;
  const CSize page = m_pProject->GetPageSize(0);
  // A damaged project with an empty first page has nothing to show.
  if (page.cx <= 0 || page.cy <= 0) return 0;
  const CRect content(view.left + m_margins[0], view.top + m_margins[1], view.right - m_margins[2],
                      view.bottom - m_margins[3]);
  const double scale = std::min(double(content.Width()) / (2.0 * page.cx), double(content.Height()) / page.cy);
  return scale > 0 ? scale : 0;
}

CRect CMultiPagePrjPlayer::GetSheetScreenRect(int index, const CRect& view) const {
  const double s = GetScale(view);
  if (s <= 0) return CRect(0, 0, 0, 0);
  const CSize page = m_pProject->GetPageSize(0);
  const CRect content(view.left + m_margins[0], view.top + m_margins[1], view.right - m_margins[2],
                      view.bottom - m_margins[3]);
  const CSize onScreen(Near(page.cx * s), Near(page.cy * s));
  const CPoint origin(content.left + Near((content.Width() - 2.0 * onScreen.cx) / 2),
                      content.top + Near((content.Height() - double(onScreen.cy)) / 2));
  const int left = index % 2 == 0 ? page.cx : 0;
  CRect rect(Near(left * s), 0, Near((left + page.cx) * s), Near(page.cy * s));
  rect.OffsetRect(origin);
  return rect;
}

int CMultiPagePrjPlayer::GetStackDepth(int index) const {
  const int depth = index % 2 == 0 ? (GetSheetCount() - index) / 2 : index / 2;
  return std::clamp(depth, 0, 5);
}

// ---- drawing ----------------------------------------------------------------------------------

void CMultiPagePrjPlayer::DrawStack(CDC* dc, int index, const CRect& page) {
  const int depth = GetStackDepth(index);
  const bool right = index % 2 == 0;
  for (int j = 1; j < depth; ++j) {
    const int offset = 2 * (depth - j);
    CRect edge = page;
    edge.OffsetRect(right ? offset : -offset, offset);
    dc->Rectangle(&edge);
  }
}

bool CMultiPagePrjPlayer::RenderSheet(CDC* dc, CXmlSheet* sheet, int width, int height) {
  if (!dc || !sheet) return false;
  if (m_pProject) {
    CXmlPage* page = m_pProject->FindPageOfSheet(sheet);
    if (page && m_pProject->NeedsInitialize(page))
      m_pProject->Initialize(m_pProject->GetPageIndex(page), -1, nullptr);
  }
  dc->Rectangle(0, 0, width, height);
  const CPoint old = dc->OffsetViewportOrg(1, 1);
  if (width > 2 && height > 2) {
    kv::OutputRenderingScope output;
    sheet->Render(dc, CRect(0, 0, width - 2, height - 2), false, true, false, false, true);
  }
  dc->SetViewportOrg(old);
  return true;
}

void CMultiPagePrjPlayer::DrawLivePage(CDC* dc, int index, const CRect& view) {
  CXmlSheet* sheet = SheetAt(index);
  if (!sheet) return;
  const CRect page = GetSheetScreenRect(index, view);
  if (page.IsRectEmpty()) return;
  DrawStack(dc, index, page);
  const CPoint old = dc->OffsetViewportOrg(page.left, page.top);
  RenderSheet(dc, sheet, page.Width(), page.Height());
  dc->SetViewportOrg(old);
}

CSize CMultiPagePrjPlayer::PictureSize(int parity) const { return GetSheetScreenRect(parity, GetViewRect()).Size(); }

CSize CMultiPagePrjPlayer::LargestStripSize() const {
  const CSize left = PictureSize(1), right = PictureSize(0);
  return CSize(std::max(left.cx, right.cx) + 2 * kMostPassedLeaves,
               std::max(left.cy, right.cy) + 2 * kMostPassedLeaves);
}

bool CMultiPagePrjPlayer::FitBitmap(std::unique_ptr<PagePicture>& picture, CSize size, bool atLeast) {
  if (!picture) {
    auto made = std::make_unique<PagePicture>();
    if (!made->dc.CreateCompatibleDC(nullptr)) return false;
    picture = std::move(made);
  }
  if (size.cx <= 0 || size.cy <= 0) {
    picture->DropBitmap();
    return false;
  }
  if (picture->Fits(size, atLeast)) return true;
  // A strip grows to the larger of the sizes it has met and is used in its top-left corner.
  if (atLeast && picture->bitmap)
    size = CSize(std::max(size.cx, picture->size.cx), std::max(size.cy, picture->size.cy));
  picture->DropBitmap();
  auto bitmap = std::make_unique<CBitmap>();
  if (!bitmap->CreateCompatibleBitmap(&picture->dc, size.cx, size.cy)) return false;
  picture->previous = picture->dc.SelectObject(bitmap.get());
  picture->bitmap = std::move(bitmap);
  picture->size = size;
  return true;
}

bool CMultiPagePrjPlayer::PreparePictures() {
  if (!m_pProject || GetScale(GetViewRect()) <= 0) return false;
  for (int which = 0; which < kPictureCount; ++which)
    if (!FitBitmap(m_pictures[which], PictureSize(kPictureParity[which]), false)) return false;
  return FitBitmap(m_strip, LargestStripSize(), true);
}

bool CMultiPagePrjPlayer::ArePicturesReady() const {
  if (!m_pProject || GetScale(GetViewRect()) <= 0) return false;
  for (int which = 0; which < kPictureCount; ++which)
    if (!m_pictures[which] || !m_pictures[which]->Fits(PictureSize(kPictureParity[which]), false)) return false;
  return m_strip && m_strip->Fits(LargestStripSize(), true);
}

bool CMultiPagePrjPlayer::CachePicture(Picture which, int index) {
  CXmlSheet* sheet = SheetAt(index);
  std::unique_ptr<PagePicture>& picture = m_pictures[which];
  const bool under = which == kLeftUnder || which == kRightUnder;
  if (!sheet) {
    // A missing side under the leaf is simply not drawn (its bitmap is kept for the next
    // turn); a face cannot be missing.
    if (picture) picture->rendered = false;
    return under;
  }
  const int parity = which == kLeftUnder ? 1 : which == kRightUnder ? 0 : index;
  const CSize size = PictureSize(parity);
  // The side is rendered over the whole bitmap, so one of the right size serves again.
  if (!FitBitmap(picture, size, false)) return false;
  picture->rendered = RenderSheet(&picture->dc, sheet, size.cx, size.cy);
  return picture->rendered;
}

void CMultiPagePrjPlayer::DrawUnderPage(CDC* dc, Picture which, int index, const CRect& view) {
  const PagePicture* picture = m_pictures[which].get();
  if (!SheetAt(index) || !picture || !picture->bitmap || !picture->rendered) return;
  const CRect page = GetSheetScreenRect(index, view);
  if (page.IsRectEmpty()) return;
  DrawStack(dc, index, page);
  const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
  dc->StretchBlt(page.left, page.top, page.Width(), page.Height(), const_cast<CDC*>(&picture->dc), 0, 0,
                 picture->size.cx, picture->size.cy, SRCCOPY);
  dc->SetStretchBltMode(oldMode);
}

void CMultiPagePrjPlayer::DrawTurningLeaf(CDC* dc, int frame) {
  const bool front = frame < 4;
  const bool forward = m_nDirection > 0;
  const int geometry = forward ? (front ? m_nCurrent : m_nTarget - 1) : (front ? m_nTarget : m_nCurrent - 1);
  const PagePicture* face = m_pictures[front ? kFrontFace : kBackFace].get();
  if (!face || !face->bitmap || !face->rendered) return;
  const CRect q = GetSheetScreenRect(geometry, GetViewRect());
  const int w = q.Width(), h = q.Height();
  if (w <= 0 || h <= 0) return;
  const int k = frame % 4;
  const int leafWidth = Near(w * (4 - k) / 4.0);
  CRect leaf(q.left < 1 ? 0 : q.left, 0, 0, h);
  leaf.right = std::min(q.left + leafWidth, int(m_size.cx));
  const int lr = leaf.Width();
  if (lr <= 0) return;
  const int extra = std::min(kMostPassedLeaves, (std::abs(m_nCurrent - m_nTarget) - 1) / 2);

  // The strip: the face squeezed to the leaf's width over the edges of the passed leaves.
  const int stripWidth = lr + 2 * extra, stripHeight = h + 2 * extra;
  // One strip serves every frame.
  if (!FitBitmap(m_strip, CSize(stripWidth, stripHeight), true)) return;
  CDC& strip = m_strip->dc;
  // Without passed leaves the face covers the whole strip.
  if (extra > 0) strip.FillSolidRect(0, 0, stripWidth, stripHeight, m_crBackground);
  for (int i = 0; i < extra; ++i) {
    const int a = 2 * (extra - i);
    strip.Rectangle(a, a, a + lr, a + h);
  }
  strip.SetStretchBltMode(COLORONCOLOR);
  CDC* faceDC = const_cast<CDC*>(&face->dc);
  // A mirrored copy covers the columns between its two edges: (lr, -lr) is 0 .. lr - 1.
  if (front)
    strip.StretchBlt(0, 0, lr, h, faceDC, 0, 0, face->size.cx, face->size.cy, SRCCOPY);
  else
    strip.StretchBlt(lr, 0, -lr, h, faceDC, 0, 0, face->size.cx, face->size.cy, SRCCOPY);
  // The back face's strip ends at the spine.
  if (!front) leaf.OffsetRect(w - stripWidth, 0);

  // Columns with the same lift go over in one run; x counts from the spine.
  const LiftCurve lift = kLiftCurves[frame];
  for (int x = 0; x < stripWidth;) {
    const int y = RoundLift(lift(x));
    int run = 1;
    while (x + run < stripWidth && RoundLift(lift(x + run)) == y) ++run;
    if (front)
      dc->BitBlt(leaf.left + x, q.top - y, run, stripHeight, &strip, x, 0, SRCCOPY);
    else
      dc->StretchBlt(leaf.left + stripWidth - x, q.top - y, -run, stripHeight, &strip, x, 0, run, stripHeight,
                     SRCCOPY);
    x += run;
  }
}

void CMultiPagePrjPlayer::Draw(CDC* dc, const CRect& view, const CRect& clip) {
  if (!m_pProject || !dc || GetScale(view) <= 0) return;
  if (m_bIdle) {
    DrawLivePage(dc, m_nCurrent - 1, view);
    DrawLivePage(dc, m_nCurrent, view);
    return;
  }
  if (m_nFrame < 0 || m_nFrame > 7 || (m_nDirection != 1 && m_nDirection != -1)) return;
  const bool forward = m_nDirection > 0;
  DrawUnderPage(dc, kLeftUnder, forward ? m_nCurrent - 1 : m_nTarget - 1, view);
  DrawUnderPage(dc, kRightUnder, forward ? m_nTarget : m_nCurrent, view);
  DrawTurningLeaf(dc, m_nFrame);
}

CXmlSheet* CMultiPagePrjPlayer::HitTestPage(CPoint point) const {
  const CRect view = GetViewRect();
  if (GetScale(view) <= 0) return nullptr;
  if (GetSheetScreenRect(1, view).PtInRect(point) && SheetAt(m_nCurrent - 1)) return SheetAt(m_nCurrent - 1);
  if (GetSheetScreenRect(0, view).PtInRect(point)) return SheetAt(m_nCurrent);
  return nullptr;
}
