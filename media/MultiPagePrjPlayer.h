#pragma once
// Shows a book or newspaper project as an open book: two sides next to each other, the
// sides to come and those turned as a stack of edges, and turns the leaves with an
// eight-frame curl and a rustle. The player has no window of its own: its view hands it
// a device context to draw into and forwards timer 1, which drives the show.
//
// Sides are counted project-wide; an even index is a right-hand page, an odd one a
// left-hand page. Spread cur shows side cur - 1 on the left and side cur on the right;
// spread 0 the cover alone on the right.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/GdiTypes.h"
#include "platform/gfx/GdiDefs.h"

class CBaseProject;
class CBitmap;
class CDC;
class CSound;
class CWnd;
class CXmlSheet;

namespace kv {
class AudioDevice;
}

class CMultiPagePrjPlayer {
 public:
  // The largest interval of the show, seconds.
  static constexpr uint8_t kMaxInterval = 10;
  static constexpr unsigned kShowTimer = 1;
  // Each frame of a turn stays at least this long on the screen, so that the turn is
  // seen (the rustle lasts about as long as eight of them).
  static constexpr int kFrameMilliseconds = 50;
  // The most leaves a turn shows passing beside the turning one.
  static constexpr int kMostPassedLeaves = 5;

  CMultiPagePrjPlayer();
  ~CMultiPagePrjPlayer();
  CMultiPagePrjPlayer(const CMultiPagePrjPlayer&) = delete;
  CMultiPagePrjPlayer& operator=(const CMultiPagePrjPlayer&) = delete;

  // ---- set-up
  void SetProject(CBaseProject* project);
  void SetSize(CSize size) { m_size = size; }
  // The window the player paints and whose timer 1 drives the show (one per process).
  static void SetWindow(CWnd* window);
  static CWnd* GetWindow();
  void SetBackgroundColor(COLORREF color) { m_crBackground = color; }
  // Prepares the flip sound once; true also when there is no sound to be had.
  bool InitSound();
  // How long each frame of a turn stays at least, milliseconds (0: as fast as it paints).
  void SetFramePacing(int milliseconds) { m_nFrameMs = milliseconds; }
  // Called after each frame of a turn has been painted, with the frame number.
  void SetFrameObserver(std::function<void(int)> observer) { m_frameObserver = std::move(observer); }
  // Makes the bitmaps of a turn (the four page pictures and the leaf's strip) for the
  // stored view size and draws the sides of the turn to the next spread into them, so that
  // the first frame of that turn waits neither for fresh memory nor for the sides. The view
  // calls it once the still spread is on the screen. False when a bitmap cannot be made or
  // a side not drawn (a turn then tries again).
  bool PreparePictures();
  // The bitmaps of a turn are there for the stored view size, with the sides of the turn
  // to the next spread drawn in them.
  bool ArePicturesReady() const;

  // ---- queries
  bool HasProject() const { return m_pProject != nullptr; }
  CBaseProject* GetProject() const { return m_pProject; }
  int GetSheetCount() const;
  int GetCurrentIndex() const { return m_nCurrent; }
  CXmlSheet* GetCurrentSheet() const;
  bool IsPlaying() const { return m_bPlaying; }
  bool IsSoundOn() const { return m_bSoundOn; }
  uint8_t GetInterval() const { return m_nInterval; }
  CXmlSheet* GetChosenSheet() const { return m_pChosenSheet; }
  void SetChosenSheet(CXmlSheet* sheet) { m_pChosenSheet = sheet; }
  CSound* GetSound() const { return m_pSound.get(); }
  bool IsIdle() const { return m_bIdle; }
  int GetTargetIndex() const { return m_nTarget; }
  int GetFrame() const { return m_nFrame; }

  // ---- navigation (false: refused, nothing changed)
  bool GoToFirst();
  bool GoToPrevious();
  bool GoToNext();
  bool GoToLast();
  // Odd indices are raised to the spread that shows them; no animation.
  bool GoToSheet(int& index);
  // The spread "last" goes to: N for an even side count, N - 1 for an odd one.
  int GetLastSpread() const;

  // ---- the show
  bool StartTimer(int seconds);
  void PauseTimer();
  void StopShow();
  void SetInterval(uint8_t& seconds);
  void SoundOn() { m_bSoundOn = true; }
  void SoundOff() { m_bSoundOn = false; }
  // One tick of timer 1: the next spread, or the end of the show at the last one.
  void OnShowTimer();

  // ---- drawing and picking
  void Draw(CDC* dc, const CRect& view, const CRect& clip);
  // A paint of the view inside `clip`: the background where no page covers it, then the
  // spread or the turn's frame (Draw), with the background colour set for the leaf.
  void Paint(CDC* dc, const CRect& view, const CRect& clip, COLORREF background);
  // The part of the view the frame shown last changed: the whole view for the first frame
  // of a turn, then where the leaf was and where it is now.
  CRect GetFrameRect() const { return m_frameRect; }
  CXmlSheet* HitTestPage(CPoint point) const;

  // ---- geometry, from a view rectangle (pixels per tenth of a millimetre; 0 without a
  // usable first page)
  double GetScale(const CRect& view) const;
  CRect GetSheetScreenRect(int index, const CRect& view) const;
  CRect GetViewRect() const { return CRect(0, 0, m_size.cx, m_size.cy); }
  // How many edges of the stack show beside side `index`.
  int GetStackDepth(int index) const;

 private:
  struct PagePicture;
  struct Leaf;
  enum Picture { kFrontFace, kBackFace, kLeftUnder, kRightUnder, kPictureCount };

  CXmlSheet* SheetAt(int index) const;
  bool Turn(int target);
  // The sides a turn from the current spread to `target` shows, in picture order.
  void SidesOfTurn(int target, int (&sides)[kPictureCount]) const;
  // Picture `which` has a bitmap with a side drawn in it.
  bool IsDrawn(int which) const;
  // Picture `which` shows side `index`, drawn for the stored view size.
  bool Shows(int which, int index) const;
  // `frame` is a frame of a running turn.
  bool IsTurnFrame(int frame) const;
  // The pictures of a turn to `target` are drawn (a missing under-page needs none).
  bool IsTurnReady(int target) const;
  // Draws the four pictures of a turn to `target`; a side drawn before moves to the
  // picture that shows it now instead of being drawn again.
  bool CachePictures(int target);
  bool CachePicture(Picture which, int index);
  // The size of a page picture of the given parity (an even index: the right page), from
  // the stored view size.
  CSize PictureSize(int parity) const;
  // The strip for the widest leaf with the most passed leaves beside it.
  CSize LargestStripSize() const;
  // Gives the picture (made with its context when missing) a bitmap of `size`, or, with
  // `atLeast`, of at least that size; a bitmap that fits is kept.
  static bool FitBitmap(std::unique_ptr<PagePicture>& picture, CSize size, bool atLeast);
  bool RenderSheet(CDC* dc, CXmlSheet* sheet, int width, int height);
  void DrawStack(CDC* dc, int index, const CRect& page);
  void DrawLivePage(CDC* dc, int index, const CRect& view);
  // `hidden`: a part of the view that something drawn later covers in full.
  void DrawUnderPage(CDC* dc, Picture which, int index, const CRect& view, const CRect& hidden);
  // Where the turning leaf lies at `frame` (false: it shows nothing).
  bool LeafAt(int frame, Leaf& leaf) const;
  // The part of the stored view the leaf covers at `frame`, with its lift.
  CRect LeafBounds(int frame) const;
  // What Draw covers in full: the pages drawn, and the flat leaf of frames 0 and 4.
  CRect CoveredRect(const CRect& view) const;
  void DrawTurningLeaf(CDC* dc, int frame);
  void ShowFrame(int frame);
  void Repaint();

  COLORREF m_crBackground = 0;
  bool m_bSoundOn = true;
  bool m_bPlaying = false;
  uint8_t m_nInterval = kMaxInterval / 3;
  CSize m_size{0, 0};
  int m_margins[4] = {10, 10, 10, 10};
  int m_nCurrent = -1;
  CBaseProject* m_pProject = nullptr;
  CXmlSheet* m_pChosenSheet = nullptr;
  std::unique_ptr<CSound> m_pSound;
  std::shared_ptr<kv::AudioDevice> m_pAudioDevice;
  std::unique_ptr<PagePicture> m_pictures[kPictureCount];
  std::unique_ptr<PagePicture> m_strip;
  int m_nTarget = -1;
  int m_nDirection = 0;
  int m_nFrame = -1;
  bool m_bIdle = true;
  int m_nFrameMs = kFrameMilliseconds;
  // The leaf's part of the view in the frame shown last (empty before a turn's first).
  CRect m_lastLeaf;
  CRect m_frameRect;
  std::function<void(int)> m_frameObserver;
};
