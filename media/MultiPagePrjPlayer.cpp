#include "media/MultiPagePrjPlayer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "document/BaseProject.h"
#include "document/XmlSheet.h"
#include "foundation/Helpers.h"
#include "media/WaveOut.h"
#include "pageobjects/OutputRendering.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"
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
  kv::RegularFileStream in(path);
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
  // The bitmap shows side `side` (kept from a turn, or drawn ahead of the next one).
  bool rendered = false;
  int side = -1;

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
  for (std::unique_ptr<PagePicture>& picture : m_pictures)
    if (picture) picture->rendered = false;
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

bool CMultiPagePrjPlayer::IsTurnFrame(int frame) const {
  return frame >= 0 && frame <= 7 && (m_nDirection == 1 || m_nDirection == -1);
}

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
  if (!CachePictures(target)) {
    m_bIdle = true;
    m_nTarget = -1;
    m_nDirection = 0;
    return false;
  }
  if (m_pSound) {
    m_pSound->Stop();
    if (m_bSoundOn) m_pSound->Play();
  }
  m_lastLeaf.SetRectEmpty();
  for (int frame : forward ? kForwardFrames : kBackwardFrames) ShowFrame(frame);
  m_lastLeaf.SetRectEmpty();
  m_frameRect = GetViewRect();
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
  // The turn's first frame replaces the still spread; each later one changes the view only
  // where the leaf was and where it is now, as the pages under it stay.
  const CRect leaf = LeafBounds(frame);
  if (m_lastLeaf.IsRectEmpty())
    m_frameRect = GetViewRect();
  else
    m_frameRect.UnionRect(m_lastLeaf, leaf);
  m_lastLeaf = leaf;
  if (gPlayerWindow && gPlayerWindow->GetSafeHwnd()) {
    gPlayerWindow->InvalidateRect(&m_frameRect, TRUE);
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
  const auto edgeAt = [&](int offset) {
    CRect edge = page;
    edge.OffsetRect(right ? offset : -offset, offset);
    return edge;
  };
  for (int j = 1; j < depth; ++j) {
    const int offset = 2 * (depth - j);
    const CRect edge = edgeAt(offset);
    // The next edge, or at last the page, goes over this one but for a band two pixels
    // wide beside it and below it: only those bands are drawn, not a page of pixels.
    const CRect next = edgeAt(offset - 2);
    const CRect parts[] = {
        right ? CRect(next.right, edge.top, edge.right, edge.bottom) : CRect(edge.left, edge.top, next.left, edge.bottom),
        CRect(edge.left, next.bottom, edge.right, edge.bottom),
    };
    for (const CRect& part : parts) {
      if (part.IsRectEmpty()) continue;
      const int saved = dc->SaveDC();
      dc->IntersectClipRect(&part);
      dc->Rectangle(&edge);
      dc->RestoreDC(saved);
    }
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
  if (!FitBitmap(m_strip, LargestStripSize(), true)) return false;
  return m_nCurrent + 2 > GetSheetCount() || CachePictures(m_nCurrent + 2);
}

bool CMultiPagePrjPlayer::ArePicturesReady() const {
  if (!m_pProject || GetScale(GetViewRect()) <= 0) return false;
  for (int which = 0; which < kPictureCount; ++which)
    if (!m_pictures[which] || !m_pictures[which]->Fits(PictureSize(kPictureParity[which]), false)) return false;
  if (!m_strip || !m_strip->Fits(LargestStripSize(), true)) return false;
  return m_nCurrent + 2 > GetSheetCount() || IsTurnReady(m_nCurrent + 2);
}

void CMultiPagePrjPlayer::SidesOfTurn(int target, int (&sides)[kPictureCount]) const {
  const int current = m_nCurrent;
  const bool forward = target > current;
  sides[kFrontFace] = forward ? current : target;
  sides[kBackFace] = forward ? target - 1 : current - 1;
  sides[kLeftUnder] = forward ? current - 1 : target - 1;
  sides[kRightUnder] = forward ? target : current;
}

bool CMultiPagePrjPlayer::IsDrawn(int which) const {
  const PagePicture* picture = m_pictures[which].get();
  return picture && picture->bitmap && picture->rendered;
}

bool CMultiPagePrjPlayer::Shows(int which, int index) const {
  return IsDrawn(which) && m_pictures[which]->side == index && SheetAt(index) &&
         m_pictures[which]->size == PictureSize(index & 1);
}

bool CMultiPagePrjPlayer::IsTurnReady(int target) const {
  int sides[kPictureCount];
  SidesOfTurn(target, sides);
  for (int which = 0; which < kPictureCount; ++which)
    if (SheetAt(sides[which]) && !Shows(which, sides[which])) return false;
  return true;
}

bool CMultiPagePrjPlayer::CachePictures(int target) {
  int sides[kPictureCount];
  SidesOfTurn(target, sides);
  // A side the pictures already show (from the turn before, or drawn ahead of this one)
  // moves to the picture that shows it in this turn; only the others are drawn.
  for (int which = 0; which < kPictureCount; ++which) {
    if (Shows(which, sides[which])) continue;
    for (int other = 0; other < kPictureCount; ++other) {
      if (other == which || Shows(other, sides[other]) || !Shows(other, sides[which])) continue;
      std::swap(m_pictures[which], m_pictures[other]);
      break;
    }
  }
  for (int which = 0; which < kPictureCount; ++which)
    if (!CachePicture(Picture(which), sides[which])) return false;
  return true;
}

bool CMultiPagePrjPlayer::CachePicture(Picture which, int index) {
  if (Shows(which, index)) return true;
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
  picture->side = index;
  return picture->rendered;
}

void CMultiPagePrjPlayer::DrawUnderPage(CDC* dc, Picture which, int index, const CRect& view, const CRect& hidden) {
  if (!SheetAt(index) || !IsDrawn(which)) return;
  const PagePicture* picture = m_pictures[which].get();
  const CRect page = GetSheetScreenRect(index, view);
  if (page.IsRectEmpty()) return;
  DrawStack(dc, index, page);
  CRect both;
  if (both.UnionRect(hidden, page) && both == hidden) return;
  const int oldMode = dc->SetStretchBltMode(COLORONCOLOR);
  dc->StretchBlt(page.left, page.top, page.Width(), page.Height(), const_cast<CDC*>(&picture->dc), 0, 0,
                 picture->size.cx, picture->size.cy, SRCCOPY);
  dc->SetStretchBltMode(oldMode);
}

// Where the leaf of a frame lies: the page rectangle of the side that gives it its
// geometry, the strip's size and where its first column goes.
struct CMultiPagePrjPlayer::Leaf {
  bool front = true;
  CRect q;
  int width = 0;  // of the leaf, pixels
  int extra = 0;  // passed leaves beside it
  int stripWidth = 0, stripHeight = 0;
  int left = 0;  // the strip's left edge in the view
};

bool CMultiPagePrjPlayer::LeafAt(int frame, Leaf& leaf) const {
  if (!IsTurnFrame(frame)) return false;
  leaf.front = frame < 4;
  const bool forward = m_nDirection > 0;
  const int geometry =
      forward ? (leaf.front ? m_nCurrent : m_nTarget - 1) : (leaf.front ? m_nTarget : m_nCurrent - 1);
  leaf.q = GetSheetScreenRect(geometry, GetViewRect());
  const int w = leaf.q.Width(), h = leaf.q.Height();
  if (w <= 0 || h <= 0) return false;
  const int k = frame % 4;
  const int left = leaf.q.left < 1 ? 0 : leaf.q.left;
  leaf.width = std::min(leaf.q.left + Near(w * (4 - k) / 4.0), int(m_size.cx)) - left;
  if (leaf.width <= 0) return false;
  leaf.extra = std::min(kMostPassedLeaves, (std::abs(m_nCurrent - m_nTarget) - 1) / 2);
  leaf.stripWidth = leaf.width + 2 * leaf.extra;
  leaf.stripHeight = h + 2 * leaf.extra;
  // The back face's strip ends at the spine.
  leaf.left = leaf.front ? left : left + w - leaf.stripWidth;
  return true;
}

CRect CMultiPagePrjPlayer::LeafBounds(int frame) const {
  Leaf leaf;
  if (!LeafAt(frame, leaf)) return CRect();
  const LiftCurve lift = kLiftCurves[frame];
  int highest = 0, lowest = 0;
  for (int x = 0; x < leaf.stripWidth; ++x) {
    const int y = RoundLift(lift(x));
    highest = std::max(highest, y);
    lowest = std::min(lowest, y);
  }
  CRect bounds;
  bounds.IntersectRect(CRect(leaf.left, leaf.q.top - highest, leaf.left + leaf.stripWidth,
                             leaf.q.top - lowest + leaf.stripHeight),
                       GetViewRect());
  return bounds;
}

void CMultiPagePrjPlayer::DrawTurningLeaf(CDC* dc, int frame) {
  Leaf leaf;
  if (!LeafAt(frame, leaf)) return;
  if (!IsDrawn(leaf.front ? kFrontFace : kBackFace)) return;
  const PagePicture* face = m_pictures[leaf.front ? kFrontFace : kBackFace].get();
  const int lr = leaf.width, h = leaf.q.Height(), extra = leaf.extra;
  const int stripWidth = leaf.stripWidth, stripHeight = leaf.stripHeight;
  CDC* faceDC = const_cast<CDC*>(&face->dc);
  const LiftCurve lift = kLiftCurves[frame];
  // A flat leaf of the face's own size with no passed leaves beside it is the face as it
  // is (the back face's mirrored strip goes over mirrored again): it goes straight over.
  if (lift == PageLiftFlat && extra == 0 && CSize(lr, h) == face->size) {
    dc->BitBlt(leaf.left, leaf.q.top, lr, h, faceDC, 0, 0, SRCCOPY);
    return;
  }

  // The strip: the face squeezed to the leaf's width over the edges of the passed leaves.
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
  // A mirrored copy covers the columns between its two edges: (lr, -lr) is 0 .. lr - 1.
  if (leaf.front)
    strip.StretchBlt(0, 0, lr, h, faceDC, 0, 0, face->size.cx, face->size.cy, SRCCOPY);
  else
    strip.StretchBlt(lr, 0, -lr, h, faceDC, 0, 0, face->size.cx, face->size.cy, SRCCOPY);

  // Columns with the same lift go over in one run; x counts from the spine.
  const int top = leaf.q.top;
  for (int x = 0; x < stripWidth;) {
    const int y = RoundLift(lift(x));
    int run = 1;
    while (x + run < stripWidth && RoundLift(lift(x + run)) == y) ++run;
    if (leaf.front)
      dc->BitBlt(leaf.left + x, top - y, run, stripHeight, &strip, x, 0, SRCCOPY);
    else
      dc->StretchBlt(leaf.left + stripWidth - x, top - y, -run, stripHeight, &strip, x, 0, run, stripHeight,
                     SRCCOPY);
    x += run;
  }
}

CRect CMultiPagePrjPlayer::CoveredRect(const CRect& view) const {
  CRect covered;
  const auto add = [&](int index, bool drawn) {
    if (drawn) covered.UnionRect(covered, GetSheetScreenRect(index, view));
  };
  if (m_bIdle) {
    add(m_nCurrent - 1, SheetAt(m_nCurrent - 1) != nullptr);
    add(m_nCurrent, SheetAt(m_nCurrent) != nullptr);
    return covered;
  }
  if (!IsTurnFrame(m_nFrame)) return covered;
  // The under-pages that Draw copies.
  int sides[kPictureCount];
  SidesOfTurn(m_nTarget, sides);
  for (const Picture under : {kLeftUnder, kRightUnder})
    add(sides[under], SheetAt(sides[under]) && IsDrawn(under));
  return covered;
}

void CMultiPagePrjPlayer::Draw(CDC* dc, const CRect& view, const CRect& clip) {
  if (!m_pProject || !dc || GetScale(view) <= 0) return;
  if (m_bIdle) {
    DrawLivePage(dc, m_nCurrent - 1, view);
    DrawLivePage(dc, m_nCurrent, view);
    return;
  }
  if (!IsTurnFrame(m_nFrame)) return;
  // A flat leaf hides the page it lies on: that page's picture is not copied for nothing.
  CRect hidden;
  Leaf leaf;
  if (m_nFrame % 4 == 0 && LeafAt(m_nFrame, leaf) && IsDrawn(leaf.front ? kFrontFace : kBackFace))
    hidden = CRect(leaf.left, leaf.q.top, leaf.left + leaf.stripWidth, leaf.q.top + leaf.stripHeight);
  int sides[kPictureCount];
  SidesOfTurn(m_nTarget, sides);
  DrawUnderPage(dc, kLeftUnder, sides[kLeftUnder], view, hidden);
  DrawUnderPage(dc, kRightUnder, sides[kRightUnder], view, hidden);
  DrawTurningLeaf(dc, m_nFrame);
}

void CMultiPagePrjPlayer::Paint(CDC* dc, const CRect& view, const CRect& clip, COLORREF background) {
  CRect area;
  if (!dc || !area.IntersectRect(view, clip)) return;
  SetBackgroundColor(background);
  const int saved = dc->SaveDC();
  dc->IntersectClipRect(&area);
  // The background goes only where no page will cover it: around the covered block.
  CRect covered;
  if (m_pProject && GetScale(view) > 0) covered.IntersectRect(CoveredRect(view), area);
  if (covered.IsRectEmpty()) {
    dc->FillSolidRect(&area, background);
  } else {
    const CRect around[] = {
        CRect(area.left, area.top, area.right, covered.top),
        CRect(area.left, covered.bottom, area.right, area.bottom),
        CRect(area.left, covered.top, covered.left, covered.bottom),
        CRect(covered.right, covered.top, area.right, covered.bottom),
    };
    for (const CRect& part : around)
      if (!part.IsRectEmpty()) dc->FillSolidRect(&part, background);
  }
  Draw(dc, view, area);
  dc->RestoreDC(saved);
}

CXmlSheet* CMultiPagePrjPlayer::HitTestPage(CPoint point) const {
  const CRect view = GetViewRect();
  if (GetScale(view) <= 0) return nullptr;
  if (GetSheetScreenRect(1, view).PtInRect(point) && SheetAt(m_nCurrent - 1)) return SheetAt(m_nCurrent - 1);
  if (GetSheetScreenRect(0, view).PtInRect(point)) return SheetAt(m_nCurrent);
  return nullptr;
}
