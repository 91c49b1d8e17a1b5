#pragma once
// Geometry and small bitmaps shared by the page objects, the editor, the skinned windows
// and the dialogs. Angles are tenths of a degree, counter-clockwise as seen on a screen
// whose y axis points down; "rounded" means 0.5 added, then truncated toward zero.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/GdiTypes.h"
#include "platform/gfx/GdiDefs.h"

class CBitmap;
class CDC;
class CTransPicture;

// Bitmap resources of the program (the .bmp files named after the resource in "res" of
// the program folder, or of `moduleFolder`) as device bitmaps. False, with the bitmap
// left as it was, when the resource is missing, damaged or cannot be made a bitmap.
bool LoadResourceBitmap(CBitmap& bitmap, const std::string& name, CDC* reference,
                        const std::filesystem::path& moduleFolder = {});
bool LoadResourceBitmap(CBitmap& bitmap, int id, CDC* reference, const std::filesystem::path& moduleFolder = {});
// Also reports the resource's width and height, even when the bitmap cannot be made.
bool LoadResourceBitmapEx(CBitmap& bitmap, const std::string& name, CDC* reference, int* width, int* height,
                          const std::filesystem::path& moduleFolder = {});
bool LoadResourceBitmapEx(CBitmap& bitmap, int id, CDC* reference, int* width, int* height,
                          const std::filesystem::path& moduleFolder = {});

// The bounding rectangle of `rect` turned about its centre.
CRect GetRotatedBoundingRect(CRect rect, int angle);
// Turns the points about `centre` in place; coordinates are truncated toward zero.
void RotatePoints(double angle, const POINT& centre, POINT* points, int count);
// Four closed cubic segments (13 points) approximating the inscribed ellipse.
POINT* GetEllipseBezierPoints(const RECT& rect, POINT* points);
// Eight closed cubic segments (25 points) of a rounded rectangle with corners of
// cornerWidth x cornerHeight; `rect` is normalised in place.
void GetRoundRectBezierPoints(RECT& rect, POINT* points, int cornerWidth, int cornerHeight);
// `base` plus the angle that carries the direction of `first` onto that of `second` seen
// from `centre`; a negative sum is raised by 3600 once.
int GetAngleBetween(int base, const POINT& first, const POINT& second, const POINT& centre);
// The text, centred on one line, as a transparent picture: the image in the text colour on
// the background colour, the mask white where the text is; both 8 bits per pixel. Null
// when the font cannot be made or the text measures empty.
std::unique_ptr<CTransPicture> RenderTextBitmap(std::string_view text, const LOGFONT& font, COLORREF textColor,
                                                COLORREF backgroundColor);
