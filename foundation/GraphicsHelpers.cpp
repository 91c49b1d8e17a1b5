/*
 * Computes rotated bounds, curve points and angles for drawing, and makes bitmaps from resources
 * and from text. The geometry functions are independent of each other and work on plain
 * coordinates in double precision before returning to integers, so how each one rounds or
 * truncates is part of its result. The resource loaders all lead to one helper, and the text
 * renderer draws the same text twice on one surface to obtain an image and its matching mask.
 */
#include "foundation/GraphicsHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "foundation/DrawSurface.h"
#include "foundation/PictureInfo.h"
#include "foundation/TransPicture.h"
#include "platform/gfx/DeviceContext.h"

namespace {

constexpr double kPi = std::numbers::pi;

// 0.5 added, then truncated toward zero.
int Rounded(double v) { return int(v + 0.5); }

// The picture object owns the pixels while the device bitmap is made from them. Width and height
// may be null, and they are written as soon as the resource has loaded, before the bitmap is
// attempted.
bool LoadBitmapResource(CBitmap& bitmap, const std::string& name, int* width, int* height,
                        const std::filesystem::path& moduleFolder) {
  CPictureInfo picture;
  if (!picture.LoadFromResource(name, moduleFolder)) return false;
  if (width) *width = picture.GetWidth();
  if (height) *height = picture.GetHeight();
  // The bitmap is replaced only once the new one exists.
  return bitmap.CreateFromDib(reinterpret_cast<const BITMAPINFO*>(picture.GetInfoHeader()), picture.GetBits());
}

}  // namespace

bool LoadResourceBitmap(CBitmap& bitmap, const std::string& name, CDC* /*reference*/,
                        const std::filesystem::path& moduleFolder) {
  return LoadBitmapResource(bitmap, name, nullptr, nullptr, moduleFolder);
}

bool LoadResourceBitmap(CBitmap& bitmap, int id, CDC* reference, const std::filesystem::path& moduleFolder) {
  // A numeric resource is looked up by its decimal digits, so id 105 becomes the name "105".
  return LoadResourceBitmap(bitmap, std::to_string(id), reference, moduleFolder);
}

bool LoadResourceBitmapEx(CBitmap& bitmap, const std::string& name, CDC* /*reference*/, int* width, int* height,
                          const std::filesystem::path& moduleFolder) {
  return LoadBitmapResource(bitmap, name, width, height, moduleFolder);
}

bool LoadResourceBitmapEx(CBitmap& bitmap, int id, CDC* reference, int* width, int* height,
                          const std::filesystem::path& moduleFolder) {
  return LoadResourceBitmapEx(bitmap, std::to_string(id), reference, width, height, moduleFolder);
}

// Takes the four corners as directions from the centre, adds the angle to each and keeps the
// extremes of the turned positions. A rectangle 100,100,300,200 turned by 900 has centre 200,150
// and becomes 150,50,250,250. Whole turns return the rectangle untouched, without any rounding.
CRect GetRotatedBoundingRect(CRect rect, int angle) {
  int a = angle % 3600;
  if (a == 0) return rect;
  // Work where the left and bottom edges are not negative; shifted back at the end.
  const int shiftX = rect.left < 0 ? -rect.left : 0;
  const int shiftY = rect.bottom < 0 ? -rect.bottom : 0;
  rect.OffsetRect(shiftX, shiftY);
  // The remainder keeps the sign of the angle in C++, so -900 becomes 2700 here.
  if (a < 0) a += 3600;
  const double cx = (double(rect.left) + rect.right) / 2, cy = (double(rect.top) + rect.bottom) / 2;
  const double w = rect.Width() / 2.0, h = rect.Height() / 2.0;
  // An empty rectangle has no corner direction, since w / h would be 0 / 0; the shift is undone
  // and it is returned as it came.
  if (w == 0 && h == 0) {
    rect.OffsetRect(-shiftX, -shiftY);
    return rect;
  }
  const double r = std::sqrt(w * w + h * h);
  // The angle between the vertical and the half diagonal, in tenths of a degree: 450 for a square.
  // Zero height is handled apart to avoid the division and takes its direction from the sign of w.
  const double diag = (h == 0 ? (w > 0 ? kPi / 2 : -kPi / 2) : std::atan(w / h)) * 1800 / kPi;
  // Zero points down and 900 points right, as x uses the sine and y the cosine. Unturned, a square
  // gives 2250, 1350, 450 and 3150: top left, top right, bottom right and bottom left.
  const double corners[4] = {diag + 1800 + a, 1800 - diag + a, diag + a, 3600 - diag + a};
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (int i = 0; i < 4; ++i) {
    const double t = corners[i] * kPi / 1800;
    const double x = cx + r * std::sin(t), y = cy + r * std::cos(t);
    // The first corner sets all four limits, so the zeros they start with never take part.
    if (i == 0 || x < minX) minX = x;
    if (i == 0 || x > maxX) maxX = x;
    if (i == 0 || y < minY) minY = y;
    if (i == 0 || y > maxY) maxY = y;
  }
  const double dx = maxX - minX, dy = maxY - minY;
  CRect out;
  // The far edge is measured from the near edge after rounding, so the fraction of the centre does
  // not change the size.
  out.top = Rounded(cy - dy / 2);
  out.bottom = Rounded(out.top + dy);
  out.left = Rounded(cx - dx / 2);
  out.right = Rounded(out.left + dx);
  out.OffsetRect(-shiftX, -shiftY);
  return out;
}

// With centre 100,100 and an angle of 900, the point 110,100 moves to 100,90, which is
// counter-clockwise on screen. A count of zero or less leaves the points alone.
void RotatePoints(double angle, const POINT& centre, POINT* points, int count) {
  if (!points) return;
  const double rad = kPi * (angle / 10) / 180;
  const double s = std::sin(rad), c = std::cos(rad);
  const double cx = centre.x, cy = centre.y;
  for (int i = count - 1; i >= 0; --i) {
    // Both offsets are taken before either coordinate is overwritten, as each new coordinate needs
    // both old ones.
    const double x = points[i].x - cx, y = points[i].y - cy;
    points[i].x = int32_t(cx + x * c + y * s);
    points[i].y = int32_t(cy - x * s + y * c);
  }
}

// The caller provides room for 13 points and gets the same pointer back. Neighbouring segments
// share an end point, hence 1 + 4 * 3. The path starts at the middle of the left side and runs
// over the top; for a rectangle 0,0,100,100 the offset is 27, so the control points beside the top
// point lie at x 23 and 77.
POINT* GetEllipseBezierPoints(const RECT& rect, POINT* p) {
  // Two thirds of (sqrt(2) - 1): half the circle factor, as it is applied to the full
  // width and height.
  constexpr double K = 0.2761423749154;
  const int ox = int((rect.right - rect.left) * K), oy = int((rect.bottom - rect.top) * K);
  const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
  const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  const POINT pts[13] = {{l, cy},      {l, cy - oy}, {cx - ox, t}, {cx, t},      {cx + ox, t},
                         {r, cy - oy}, {r, cy},      {r, cy + oy}, {cx + ox, b}, {cx, b},
                         {cx - ox, b}, {l, cy + oy}, {l, cy}};
  std::copy(pts, pts + 13, p);
  return p;
}

// Four straight sides alternate with four corner curves, giving 1 + 8 * 3 points, for which the
// caller provides room. A side is a curve whose two control points coincide at its middle. The
// corner sizes are full ellipse diameters: with a width of 20 the curve ends 10 from the side and
// its control point lies 5 from it.
void GetRoundRectBezierPoints(RECT& rect, POINT* p, int cornerWidth, int cornerHeight) {
  const int cx = (rect.left + rect.right) / 2, cy = (rect.top + rect.bottom) / 2;
  CRect n(rect);
  n.NormalizeRect();
  rect = n;
  const double L = n.left, T = n.top, R = n.right, B = n.bottom;
  const double W = cornerWidth, H = cornerHeight;
  // Left insets are truncated and right ones rounded so that they match: a corner width of 10 on
  // the span 0 to 100 puts the control points at 2 and 98.
  auto r = [](double v) { return int32_t(Rounded(v)); };
  auto t = [](double v) { return int32_t(v); };
  const POINT pts[25] = {
      {n.left, r(B - H / 2)},  {n.left, cy},           {n.left, cy},           {n.left, r(T + H / 2)},
      {n.left, r(T + H / 4)},  {t(L + W / 4), n.top},  {t(L + W / 2), n.top},  {cx, n.top},
      {cx, n.top},             {r(R - W / 2), n.top},  {r(R - W / 4), n.top},  {n.right, r(T + H / 4)},
      {n.right, r(T + H / 2)}, {n.right, cy},          {n.right, cy},          {n.right, r(B - H / 2)},
      {n.right, r(B - H / 4)}, {r(R - W / 4), n.bottom}, {r(R - W / 2), n.bottom}, {cx, n.bottom},
      {cx, n.bottom},          {t(L + W / 2), n.bottom}, {t(L + W / 4), n.bottom}, {n.left, r(B - H / 4)},
      {n.left, r(B - H / 2)}};
  std::copy(pts, pts + 25, p);
}

int GetAngleBetween(int base, const POINT& first, const POINT& second, const POINT& centre) {
  // Both differences are taken as centre minus point, which turns both directions by half a turn
  // and so cancels out in the subtraction. From a point right of the centre to one above it the
  // result is a quarter turn, 900 tenths. A point on the centre itself counts as direction 0.
  const double t1 = std::atan2(double(centre.y) - first.y, double(centre.x) - first.x);
  const double t2 = std::atan2(double(centre.y) - second.y, double(centre.x) - second.x);
  double v = base + (t1 - t2) * 180 / kPi * 10;
  if (v < 0) v += 3600;
  return int(v);
}

// The text is measured first, then drawn on a surface of exactly that size. Image and mask come
// from the same drawing call with different colours, so their pixels correspond one to one.
std::unique_ptr<CTransPicture> RenderTextBitmap(std::string_view text, const LOGFONT& logFont, COLORREF textColor,
                                                COLORREF backgroundColor) {
  CFont font;
  if (!font.CreateFontIndirect(&logFont)) return nullptr;
  CDC measure;
  if (!measure.CreateCompatibleDC(nullptr)) return nullptr;
  CFont* oldFont = measure.SelectObject(&font);
  RECT r{0, 0, 0, 0};
  measure.DrawText(text, &r, DT_CALCRECT | DT_VCENTER | DT_CENTER);
  // The old font goes back before the device context ends, because `font` is needed again for the
  // drawing passes.
  measure.SelectObject(oldFont);
  const CRect rect(r);
  if (rect.IsRectEmpty()) return nullptr;

  kv::pic::DrawSurface surface;
  if (!surface.Create(rect.Width(), rect.Height())) return nullptr;
  CDC& dc = surface.Dc();
  const RECT area{0, 0, rect.Width(), rect.Height()};
  constexpr unsigned kFlags =
      DT_CENTER | DT_VCENTER | DT_WORDBREAK | DT_SINGLELINE | DT_EXPANDTABS | DT_NOCLIP | DT_NOPREFIX;
  auto pass = [&](COLORREF fill, COLORREF ink) -> std::unique_ptr<CPictureInfo> {
    // The fill wipes what the previous pass drew, so the passes do not mix.
    surface.Fill(fill);
    const COLORREF oldText = dc.SetTextColor(ink);
    const COLORREF oldBk = dc.SetBkColor(fill);
    CFont* old = dc.SelectObject(&font);
    // DrawText takes the rectangle by non-const pointer, so each pass hands it a fresh copy.
    RECT box = area;
    dc.DrawText(text, &box, kFlags);
    dc.SelectObject(old);
    dc.SetTextColor(oldText);
    dc.SetBkColor(oldBk);
    auto drawn = surface.TakePicture();
    // Scaling to the unchanged size serves to bring the picture to 8 bits per pixel.
    return drawn ? drawn->Scale(CSize(area.right, area.bottom), 8, 0) : nullptr;
  };
  auto image = pass(backgroundColor, textColor);
  auto mask = pass(RGB(0, 0, 0), RGB(255, 255, 255));
  if (!image || !mask) return nullptr;
  mask->NormalizeGrayPalette();
  auto out = std::make_unique<CTransPicture>();
  out->m_pImage = std::move(image);
  out->m_pMask = std::move(mask);
  return out;
}
