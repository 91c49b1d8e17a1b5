/*
 * Shrinks a box to a picture's proportions and draws the picture there, scaled beforehand where
 * that succeeds and otherwise directly.
 */
#include "albums/ItemPreview.h"

#include <memory>

#include "foundation/PictureInfo.h"

namespace kv::albums {

CRect FitToProportions(const CRect& box, int width, int height) {
  CRect fit = box;
  if (width <= 0 || height <= 0 || box.Height() <= 0) return fit;
  const double ratio = double(width) / height;
  // A 200 x 100 box is too wide for a square picture, so (200 - 100 * 1) / 2 = 50 goes from each
  // side. For a 200 x 100 picture, a 100 x 100 box loses 25 at top and bottom.
  if (double(box.Width()) / box.Height() > ratio) {
    const int cut = int((box.Width() - box.Height() * ratio) / 2);
    fit.DeflateRect(cut, 0);
  } else {
    const int cut = int((box.Height() - box.Width() / ratio) / 2);
    fit.DeflateRect(0, cut);
  }
  return fit;
}

void DrawPictureFitted(CDC* dc, const CPictureInfo& picture, const CRect& box) {
  if (!dc || !picture.IsValid()) return;
  const CRect fit = FitToProportions(box, picture.GetWidth(), picture.GetHeight());
  if (fit.Width() <= 0 || fit.Height() <= 0) return;
  if (std::unique_ptr<CPictureInfo> scaled = picture.Scale(CSize(fit.Width(), fit.Height()), 0, 0))
    scaled->Draw(dc, fit, SRCCOPY, false);
  else
    picture.Draw(dc, fit, SRCCOPY, false);
}

}  // namespace kv::albums
