#pragma once
// Image lists: pictures of one size, each with its transparent parts, drawn on device
// contexts and shown by tree and list views beside their items. Strips of images
// (a bitmap of n × width pixels) are cut into single images when added; with ILC_MASK
// the pixels of the mask colour (or those white in a mask bitmap) are transparent.
#include <memory>
#include <string>

#include "platform/gfx/DeviceContext.h"
#include "platform/ui/WindowDefs.h"

class CWnd;
class QWidget;
struct ImageList__;
using HIMAGELIST = ImageList__*;

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLORDDB = 0x00FE;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_BLEND25 = 0x0002;
constexpr UINT ILD_FOCUS = 0x0002;
constexpr UINT ILD_BLEND50 = 0x0004;
constexpr UINT ILD_SELECTED = 0x0004;
constexpr UINT ILD_BLEND = 0x0004;
constexpr UINT ILD_MASK = 0x0010;
constexpr UINT ILD_OVERLAYMASK = 0x0F00;
constexpr UINT INDEXTOOVERLAYMASK(int i) { return UINT(i) << 8; }

struct IMAGEINFO {
  RECT rcImage;  // the image's place in the list's strip
};

class CImageList {
 public:
  CImageList();
  ~CImageList();
  CImageList(const CImageList&) = delete;
  CImageList& operator=(const CImageList&) = delete;

  // `initial` and `grow` only say how memory grows; the list starts empty.
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  // From a bitmap resource cut into images `cx` wide (as high as the bitmap); `mask`
  // is the transparent colour (CLR_NONE: none).
  BOOL Create(UINT bitmapId, int cx, int grow, COLORREF mask);
  BOOL Create(const char* bitmapName, int cx, int grow, COLORREF mask);
  BOOL DeleteImageList();
  HIMAGELIST GetSafeHandle() const { return m_hImageList; }
  static CImageList* FromHandle(HIMAGELIST handle);

  int GetImageCount() const;
  CSize GetImageSize() const;
  BOOL GetImageInfo(int index, IMAGEINFO* info) const;
  // Adds every image of the strip; the index of the first, -1 on failure. With a mask
  // bitmap, its white pixels are transparent.
  int Add(CBitmap* bitmap, CBitmap* mask);
  int Add(CBitmap* bitmap, COLORREF maskColor);
  BOOL Replace(int index, CBitmap* bitmap, CBitmap* mask);
  // The same with `maskColor` transparent.
  BOOL Replace(int index, CBitmap* bitmap, COLORREF maskColor);
  BOOL Remove(int index);  // -1: all
  // Overlay `overlay` (1..15) is image `image`, drawn over another with
  // INDEXTOOVERLAYMASK(overlay).
  BOOL SetOverlayImage(int image, int overlay);
  // CLR_NONE (the default): transparent parts stay transparent with ILD_NORMAL too.
  COLORREF SetBkColor(COLORREF color);
  COLORREF GetBkColor() const;
  BOOL Draw(CDC* dc, int image, POINT point, UINT style) const;

  // One image's pixels, 0x00RRGGBB row by row, and whether each is transparent.
  bool GetPixels(int index, std::vector<uint32_t>* rgb, std::vector<uint8_t>* transparent) const;
  // A picture of one image with what a style asks (blend, overlay, background).
  bool Compose(int index, UINT style, std::vector<uint32_t>* rgb, std::vector<uint8_t>* transparent) const;

  // Dragging a picture over the screen, one drag at a time. BeginDrag takes a copy of
  // the image: `hotSpot` is the point of the picture that stays under the mouse. The
  // points of DragEnter and DragMove are client coordinates of `lock` (null: the
  // screen). The picture shows in a frameless window of its own that lets the mouse
  // through, so the windows under it still get the drop.
  BOOL BeginDrag(int image, CPoint hotSpot);
  static BOOL DragEnter(CWnd* lock, CPoint point);
  static BOOL DragMove(CPoint point);
  // Hides the picture for a while (FALSE) or shows it again (TRUE).
  static BOOL DragShowNolock(BOOL show);
  static BOOL DragLeave(CWnd* lock);
  static void EndDrag();
  // The window of the drag image from BeginDrag until EndDrag, else null.
  static QWidget* GetDragWindow();

  HIMAGELIST m_hImageList = nullptr;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};
