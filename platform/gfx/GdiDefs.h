#pragma once
// Records and constants of the drawing interface the program was written against:
// pens, brushes and fonts as fixed-width records with their 32-bit Windows layout
// (they are stored inside project and settings files), text metrics, and the numeric
// constants that callers pass to the device context. Points, rectangles and colours
// live in platform/GdiTypes.h, bitmap headers in platform/DibFormat.h.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/DibFormat.h"
#include "platform/GdiTypes.h"

// ---- logical objects ------------------------------------------------------------

constexpr int LF_FACESIZE = 32;

// The 8-bit font description: 60 bytes, face name in Windows-1252, NUL-terminated.
struct LOGFONT {
  int32_t lfHeight;  // < 0: character (em) height; > 0: cell height; 0: default size
  int32_t lfWidth;   // average character width; 0 = the font's own proportions
  int32_t lfEscapement;   // tenths of a degree, counter-clockwise
  int32_t lfOrientation;  // tenths of a degree
  int32_t lfWeight;       // 0..1000, FW_NORMAL 400, FW_BOLD 700
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char lfFaceName[LF_FACESIZE];
};
static_assert(sizeof(LOGFONT) == 60);
static_assert(offsetof(LOGFONT, lfFaceName) == 28);

struct LOGPEN {
  uint32_t lopnStyle;
  POINT lopnWidth;  // only x is used
  COLORREF lopnColor;
};
static_assert(sizeof(LOGPEN) == 16);

struct LOGBRUSH {
  uint32_t lbStyle;
  COLORREF lbColor;
  uint32_t lbHatch;  // hatch style for BS_HATCHED
};
static_assert(sizeof(LOGBRUSH) == 12);

struct TEXTMETRIC {
  int32_t tmHeight;  // ascent + descent
  int32_t tmAscent;
  int32_t tmDescent;
  int32_t tmInternalLeading;  // tmHeight - em height
  int32_t tmExternalLeading;
  int32_t tmAveCharWidth;
  int32_t tmMaxCharWidth;
  int32_t tmWeight;
  int32_t tmOverhang;
  int32_t tmDigitizedAspectX;
  int32_t tmDigitizedAspectY;
  uint8_t tmFirstChar;
  uint8_t tmLastChar;
  uint8_t tmDefaultChar;
  uint8_t tmBreakChar;
  uint8_t tmItalic;
  uint8_t tmUnderlined;
  uint8_t tmStruckOut;
  uint8_t tmPitchAndFamily;
  uint8_t tmCharSet;
};

// The line metrics of the selected font that drawing of strike and underline bands
// needs, in logical units: the positions are distances above (strike) and below
// (underscore) the baseline.
struct OUTLINETEXTMETRIC {
  int32_t otmAscent;
  int32_t otmsStrikeoutSize;
  int32_t otmsStrikeoutPosition;
  int32_t otmsUnderscoreSize;
  int32_t otmsUnderscorePosition;
};


// Description of a device bitmap.
struct BITMAP {
  int32_t bmType;
  int32_t bmWidth;
  int32_t bmHeight;
  int32_t bmWidthBytes;
  uint16_t bmPlanes;
  uint16_t bmBitsPixel;
  void* bmBits;  // always null: device bitmaps are reached through GetDIBits
};

// Header of a region's rectangle list (region data).
struct RGNDATAHEADER {
  uint32_t dwSize;  // 32
  uint32_t iType;   // RDH_RECTANGLES
  uint32_t nCount;  // number of rectangles that follow
  uint32_t nRgnSize;
  RECT rcBound;
};
static_assert(sizeof(RGNDATAHEADER) == 32);
constexpr uint32_t RDH_RECTANGLES = 1;

// Face name helpers: the record holds Windows-1252, the program UTF-8.
namespace kv {
std::string LogFontFaceName(const LOGFONT& lf);
// Stores `utf8` (converted, cut to 31 bytes) as the face name.
void SetLogFontFaceName(LOGFONT& lf, std::string_view utf8);
// A LOGFONT with every field 0 and the given face, height and weight.
LOGFONT MakeLogFont(std::string_view faceUtf8, int32_t height, int32_t weight = 400);
}  // namespace kv

// ---- constants ------------------------------------------------------------------

enum : int {
  // results
  ERROR_REGION = 0,
  NULLREGION = 1,
  SIMPLEREGION = 2,
  COMPLEXREGION = 3,
};
constexpr int GDI_ERROR = -1;  // failure result of the bitmap transfers
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

enum : int {
  // mapping modes
  MM_TEXT = 1,
  MM_LOMETRIC = 2,
  MM_HIMETRIC = 3,
  MM_LOENGLISH = 4,
  MM_HIENGLISH = 5,
  MM_TWIPS = 6,
  MM_ISOTROPIC = 7,
  MM_ANISOTROPIC = 8,
};

enum : int {
  // GetDeviceCaps indexes
  DRIVERVERSION = 0,
  TECHNOLOGY = 2,
  HORZSIZE = 4,
  VERTSIZE = 6,
  HORZRES = 8,
  VERTRES = 10,
  BITSPIXEL = 12,
  PLANES = 14,
  NUMCOLORS = 24,
  RASTERCAPS = 38,
  LOGPIXELSX = 88,
  LOGPIXELSY = 90,
  SIZEPALETTE = 104,
  PHYSICALWIDTH = 110,
  PHYSICALHEIGHT = 111,
  PHYSICALOFFSETX = 112,
  PHYSICALOFFSETY = 113,
  // TECHNOLOGY answers
  DT_PLOTTER = 0,
  DT_RASDISPLAY = 1,
  DT_RASPRINTER = 2,
  // RASTERCAPS bits
  RC_BITBLT = 1,
  RC_STRETCHBLT = 0x800,
  RC_STRETCHDIB = 0x2000,
  RC_DI_BITMAP = 0x80,
  RC_DIBTODEV = 0x200,
};

// Ternary raster operations of the blits.
enum : uint32_t {
  SRCCOPY = 0x00CC0020,
  SRCPAINT = 0x00EE0086,
  SRCAND = 0x008800C6,
  SRCINVERT = 0x00660046,
  NOTSRCCOPY = 0x00330008,
  DSTINVERT = 0x00550009,
  PATCOPY = 0x00F00021,
  PATINVERT = 0x005A0049,
  BLACKNESS = 0x00000042,
  WHITENESS = 0x00FF0062,
};

enum : int {
  // binary raster operations of pens and brushes
  R2_BLACK = 1,
  R2_NOTMERGEPEN = 2,
  R2_MASKNOTPEN = 3,
  R2_NOTCOPYPEN = 4,
  R2_MASKPENNOT = 5,
  R2_NOT = 6,
  R2_XORPEN = 7,
  R2_NOTMASKPEN = 8,
  R2_MASKPEN = 9,
  R2_NOTXORPEN = 10,
  R2_NOP = 11,
  R2_MERGENOTPEN = 12,
  R2_COPYPEN = 13,
  R2_MERGEPENNOT = 14,
  R2_MERGEPEN = 15,
  R2_WHITE = 16,
};

enum : int {
  // stretch modes
  BLACKONWHITE = 1,
  WHITEONBLACK = 2,
  COLORONCOLOR = 3,
  HALFTONE = 4,
  STRETCH_ANDSCANS = BLACKONWHITE,
  STRETCH_ORSCANS = WHITEONBLACK,
  STRETCH_DELETESCANS = COLORONCOLOR,
  STRETCH_HALFTONE = HALFTONE,
};

enum : unsigned {
  DIB_RGB_COLORS = 0,
  DIB_PAL_COLORS = 1,
};

enum : int {
  // background modes
  TRANSPARENT = 1,
  OPAQUE = 2,
  // polygon fill modes
  ALTERNATE = 1,
  WINDING = 2,
};

enum : int {
  // region combination
  RGN_AND = 1,
  RGN_OR = 2,
  RGN_XOR = 3,
  RGN_DIFF = 4,
  RGN_COPY = 5,
};

enum : uint32_t {
  // pen styles
  PS_SOLID = 0,
  PS_DASH = 1,
  PS_DOT = 2,
  PS_DASHDOT = 3,
  PS_DASHDOTDOT = 4,
  PS_NULL = 5,
  PS_INSIDEFRAME = 6,
  PS_STYLE_MASK = 0x0F,
  // brush styles
  BS_SOLID = 0,
  BS_NULL = 1,
  BS_HOLLOW = BS_NULL,
  BS_HATCHED = 2,
  BS_PATTERN = 3,
  // hatch styles
  HS_HORIZONTAL = 0,
  HS_VERTICAL = 1,
  HS_FDIAGONAL = 2,
  HS_BDIAGONAL = 3,
  HS_CROSS = 4,
  HS_DIAGCROSS = 5,
};

enum : int {
  // stock objects
  WHITE_BRUSH = 0,
  LTGRAY_BRUSH = 1,
  GRAY_BRUSH = 2,
  DKGRAY_BRUSH = 3,
  BLACK_BRUSH = 4,
  NULL_BRUSH = 5,
  HOLLOW_BRUSH = NULL_BRUSH,
  WHITE_PEN = 6,
  BLACK_PEN = 7,
  NULL_PEN = 8,
  SYSTEM_FONT = 13,
  DEFAULT_GUI_FONT = 17,
};

enum : int {
  // font weights
  FW_DONTCARE = 0,
  FW_THIN = 100,
  FW_LIGHT = 300,
  FW_NORMAL = 400,
  FW_MEDIUM = 500,
  FW_SEMIBOLD = 600,
  FW_BOLD = 700,
  FW_HEAVY = 900,
};

enum : uint8_t {
  // character sets
  ANSI_CHARSET = 0,
  DEFAULT_CHARSET = 1,
  SYMBOL_CHARSET = 2,
  // quality
  DEFAULT_QUALITY = 0,
  DRAFT_QUALITY = 1,
  PROOF_QUALITY = 2,
  NONANTIALIASED_QUALITY = 3,
  ANTIALIASED_QUALITY = 4,
  CLEARTYPE_QUALITY = 5,
  // pitch and family
  DEFAULT_PITCH = 0,
  FIXED_PITCH = 1,
  VARIABLE_PITCH = 2,
  FF_DONTCARE = 0x00,
  FF_ROMAN = 0x10,
  FF_SWISS = 0x20,
  FF_MODERN = 0x30,
  FF_SCRIPT = 0x40,
  FF_DECORATIVE = 0x50,
  // precisions
  OUT_DEFAULT_PRECIS = 0,
  OUT_TT_PRECIS = 4,
  CLIP_DEFAULT_PRECIS = 0,
};

enum : unsigned {
  // DrawText formats
  DT_TOP = 0x0,
  DT_LEFT = 0x0,
  DT_CENTER = 0x1,
  DT_RIGHT = 0x2,
  DT_VCENTER = 0x4,
  DT_BOTTOM = 0x8,
  DT_WORDBREAK = 0x10,
  DT_SINGLELINE = 0x20,
  DT_EXPANDTABS = 0x40,
  DT_TABSTOP = 0x80,
  DT_NOCLIP = 0x100,
  DT_EXTERNALLEADING = 0x200,
  DT_CALCRECT = 0x400,
  DT_NOPREFIX = 0x800,
  DT_PATH_ELLIPSIS = 0x4000,
  DT_END_ELLIPSIS = 0x8000,
  // text alignment of TextOut
  TA_NOUPDATECP = 0,
  TA_UPDATECP = 1,
  TA_LEFT = 0,
  TA_RIGHT = 2,
  TA_CENTER = 6,
  TA_TOP = 0,
  TA_BOTTOM = 8,
  TA_BASELINE = 24,
  // ExtTextOut options
  ETO_OPAQUE = 0x2,
  ETO_CLIPPED = 0x4,
};
