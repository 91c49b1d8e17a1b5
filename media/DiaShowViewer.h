#pragma once
// The slide show of album pictures: one picture at a time over the whole screen, centred
// and never enlarged, on blue, with its title, the path of its file and, stepping through
// an album, "Bild 3 von 12". The arrow keys step (Right next, Left previous, Up first,
// Down last), Escape or a left click closes. The window deletes itself when it closes.
#include "platform/gfx/GdiObjects.h"
#include "platform/ui/Wnd.h"

class CKVAlbum;
class CKVObj;

class CDiaShowViewer : public CWnd {
  DECLARE_DYNAMIC(CDiaShowViewer)

 public:
  static constexpr COLORREF kBackground = RGB(33, 97, 189);

  CDiaShowViewer();
  ~CDiaShowViewer() override;

  // Opens a viewer of `item` over the whole screen, owned by `parent`: with `album` the
  // arrow keys step through it (its first item when `item` is null). The window is the
  // user's until closed; null when it could not be created.
  static CDiaShowViewer* Open(CWnd* parent, CKVAlbum* album, CKVObj* item);

  // Neither the album nor its items become the viewer's.
  void SetAlbum(CKVAlbum* album) { m_pAlbum = album; }
  // With an album the position follows the item's place in it.
  void SetCurrentItem(CKVObj* item);
  CKVObj* GetCurrentItem() const { return m_pCurrent; }
  // 1 for the album's first item; 0 before any.
  int GetPosition() const { return m_nPosition; }

  void ShowNext();
  void ShowPrevious();
  void ShowFirst();
  void ShowLast();

  // Where the picture of `width` x `height` pixels lies: reduced to fit the picture area,
  // never enlarged, centred in it. Empty for a picture without size.
  CRect PictureRect(int width, int height) const;
  const CRect& GetPictureArea() const { return m_imageRect; }
  const CRect& GetTitleArea() const { return m_titleRect; }
  const CRect& GetPathArea() const { return m_pathRect; }
  const CRect& GetCounterArea() const { return m_counterRect; }

 protected:
  int OnCreate(LPCREATESTRUCT cs) override;
  BOOL OnEraseBkgnd(CDC* dc) override;
  void OnPaint() override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnLButtonDown(UINT flags, CPoint point) override;
  void PostNcDestroy() override { delete this; }

 private:
  // The new item's data loaded, the window painted at once.
  void Step(CKVObj* item, int position);
  void Draw(CDC& dc);

  CFont m_font;
  COLORREF m_textColor = RGB(255, 255, 255);
  CKVObj* m_pCurrent = nullptr;
  int m_nPosition = 0;
  CKVAlbum* m_pAlbum = nullptr;
  CRect m_imageRect;
  CRect m_titleRect;
  CRect m_pathRect;
  CRect m_counterRect;
};
