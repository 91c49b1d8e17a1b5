// The records of enhanced metafiles: 32-bit type and byte size, then the fields at fixed
// offsets from the record's start. Objects name their slot in the object table, whose
// size the header gives; indexes with the top bit set are the stock objects.
#include <algorithm>
#include <cstring>

#include "foundation/MetafileCanvas.h"
#include "platform/Text.h"
#include "platform/LittleEndian.h"

namespace kv::meta {

namespace {

// The 16-bit point records from EMR_POLYBEZIER16 to EMR_POLYPOLYGON16 lie 83 above their 32-bit
// twins. PolyPoints relies on that distance for the first five.
enum : uint32_t {
  EMR_HEADER = 1,
  EMR_POLYBEZIER = 2,
  EMR_POLYGON = 3,
  EMR_POLYLINE = 4,
  EMR_POLYBEZIERTO = 5,
  EMR_POLYLINETO = 6,
  EMR_POLYPOLYLINE = 7,
  EMR_POLYPOLYGON = 8,
  EMR_SETWINDOWEXTEX = 9,
  EMR_SETWINDOWORGEX = 10,
  EMR_SETVIEWPORTEXTEX = 11,
  EMR_SETVIEWPORTORGEX = 12,
  EMR_EOF = 14,
  EMR_SETPIXELV = 15,
  EMR_SETMAPMODE = 17,
  EMR_SETBKMODE = 18,
  EMR_SETPOLYFILLMODE = 19,
  EMR_SETROP2 = 20,
  EMR_SETSTRETCHBLTMODE = 21,
  EMR_SETTEXTALIGN = 22,
  EMR_SETTEXTCOLOR = 24,
  EMR_SETBKCOLOR = 25,
  EMR_OFFSETCLIPRGN = 26,
  EMR_MOVETOEX = 27,
  EMR_EXCLUDECLIPRECT = 29,
  EMR_INTERSECTCLIPRECT = 30,
  EMR_SCALEVIEWPORTEXTEX = 31,
  EMR_SCALEWINDOWEXTEX = 32,
  EMR_SAVEDC = 33,
  EMR_RESTOREDC = 34,
  EMR_SETWORLDTRANSFORM = 35,
  EMR_MODIFYWORLDTRANSFORM = 36,
  EMR_SELECTOBJECT = 37,
  EMR_CREATEPEN = 38,
  EMR_CREATEBRUSHINDIRECT = 39,
  EMR_DELETEOBJECT = 40,
  EMR_ANGLEARC = 41,
  EMR_ELLIPSE = 42,
  EMR_RECTANGLE = 43,
  EMR_ROUNDRECT = 44,
  EMR_ARC = 45,
  EMR_CHORD = 46,
  EMR_PIE = 47,
  EMR_SELECTPALETTE = 48,
  EMR_CREATEPALETTE = 49,
  EMR_SETPALETTEENTRIES = 50,
  EMR_RESIZEPALETTE = 51,
  EMR_LINETO = 54,
  EMR_ARCTO = 55,
  EMR_POLYDRAW = 56,
  EMR_SETARCDIRECTION = 57,
  EMR_BEGINPATH = 59,
  EMR_ENDPATH = 60,
  EMR_CLOSEFIGURE = 61,
  EMR_FILLPATH = 62,
  EMR_STROKEANDFILLPATH = 63,
  EMR_STROKEPATH = 64,
  EMR_SELECTCLIPPATH = 67,
  EMR_ABORTPATH = 68,
  EMR_FILLRGN = 71,
  EMR_FRAMERGN = 72,
  EMR_INVERTRGN = 73,
  EMR_PAINTRGN = 74,
  EMR_EXTSELECTCLIPRGN = 75,
  EMR_BITBLT = 76,
  EMR_STRETCHBLT = 77,
  EMR_SETDIBITSTODEVICE = 80,
  EMR_STRETCHDIBITS = 81,
  EMR_EXTCREATEFONTINDIRECTW = 82,
  EMR_EXTTEXTOUTA = 83,
  EMR_EXTTEXTOUTW = 84,
  EMR_POLYBEZIER16 = 85,
  EMR_POLYGON16 = 86,
  EMR_POLYLINE16 = 87,
  EMR_POLYBEZIERTO16 = 88,
  EMR_POLYLINETO16 = 89,
  EMR_POLYPOLYLINE16 = 90,
  EMR_POLYPOLYGON16 = 91,
  EMR_POLYDRAW16 = 92,
  EMR_CREATEMONOBRUSH = 93,
  EMR_CREATEDIBPATTERNBRUSHPT = 94,
  EMR_EXTCREATEPEN = 95,
};

constexpr uint32_t kStockObject = 0x80000000u;
// Option bits of the text records: the string holds glyph numbers, the rectangle field is left
// out, and each advance is a pair of x and y.
constexpr unsigned kGlyphIndexes = 0x10, kNoRect = 0x100, kDxWithDy = 0x2000;


// One record: its bytes from the type field on. Reads outside answer 0; handlers check
// Has() for what they read.
class Record {
 public:
  // Only points into the metafile's bytes, so these must outlive the record.
  Record(const uint8_t* data, size_t bytes) : p_(data), n_(bytes) {}
  size_t Size() const { return n_; }
  bool Has(uint64_t end) const { return end <= n_; }
  // Subtracts instead of adding, so a huge length cannot wrap around. With 100 bytes, offset 96
  // and length 8 fail because 8 is more than the 4 left.
  bool HasRange(uint64_t offset, uint64_t length) const { return offset <= n_ && length <= n_ - offset; }
  uint32_t U32(size_t off) const { return Has(uint64_t(off) + 4) ? Le32(p_ + off) : 0; }
  int32_t I32(size_t off) const { return int32_t(U32(off)); }
  // The cast gives the sign: the bytes FF FF read as -1 here and as 65535 through U16.
  int16_t I16(size_t off) const { return Has(uint64_t(off) + 2) ? int16_t(p_[off] | (p_[off + 1] << 8)) : 0; }
  uint16_t U16(size_t off) const { return uint16_t(I16(off)); }
  // Copies the bit pattern, since a numeric conversion would turn the bits into a different value.
  float F32(size_t off) const {
    const uint32_t bits = U32(off);
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }
  DPoint Point(size_t off) const { return {double(I32(off)), double(I32(off + 4))}; }
  DPoint Point16(size_t off) const { return {double(I16(off)), double(I16(off + 2))}; }
  // The one accessor without a bounds check; the caller has to test the range first.
  const uint8_t* At(size_t off) const { return p_ + off; }

 private:
  const uint8_t* p_;
  size_t n_;
};

class EmfPlayer {
 public:
  // The table has at least one entry even when the header gives zero or a negative number, because
  // slot 0 exists but is not usable.
  EmfPlayer(Canvas& canvas, int handles) : c_(canvas), objects_(size_t(std::max(handles, 1))) {}
  void Play(uint32_t type, const Record& r);

 private:
  PlaybackState& S() { return c_.State(); }
  // A table of 5 admits the slots 1 to 4. Stock indexes fail too, as their top bit puts them
  // beyond any size an int can give.
  bool SlotOk(uint32_t index) const { return index > 0 && index < objects_.size(); }
  // A slot outside the table is ignored; an object already in the slot is replaced.
  void Store(uint32_t index, GdiObject object) {
    if (SlotOk(index)) objects_[index] = std::move(object);
  }
  // Null when the slot is out of range, empty or holds another kind of object, so a record naming
  // the wrong object draws nothing.
  template <typename T>
  const T* ObjectAs(uint32_t index) const {
    return SlotOk(index) ? std::get_if<T>(&objects_[index]) : nullptr;
  }
  void Select(uint32_t index);
  void SelectStock(uint32_t stock);
  std::vector<DPoint> ReadPoints(const Record& r, size_t countOff, size_t pointsOff, bool small, size_t* end = nullptr);
  void PolyPoints(uint32_t type, const Record& r);
  void PolyPoly(const Record& r, bool small, bool polygon);
  void PolyDraw(const Record& r, bool small);
  void CreateFont(const Record& r);
  void CreatePalette(const Record& r);
  void SetPaletteEntries(const Record& r);
  void CreateExtPen(const Record& r);
  void CreatePatternBrush(const Record& r);
  std::optional<RegionDesc> ReadRegion(const Record& r, size_t sizeOff, size_t dataOff);
  void Text(const Record& r, bool wide);
  std::optional<CheckedDib> ReadDib(const Record& r, size_t offBmi, size_t offBits, unsigned usage);
  void Blt(const Record& r, bool stretch);
  void StretchDiBits(const Record& r);
  void SetDiBitsToDevice(const Record& r);

  Canvas& c_;
  // Indexed by the slot numbers in the records; std::monostate marks an empty slot.
  std::vector<GdiObject> objects_;
};

// Stock objects have no slot in the table, so their values are written straight into the playback
// state. An unknown number changes nothing.
void EmfPlayer::SelectStock(uint32_t stock) {
  switch (stock) {
    case WHITE_BRUSH: S().brush = BrushDesc{BS_SOLID, RGB(255, 255, 255), 0, nullptr}; break;
    case LTGRAY_BRUSH: S().brush = BrushDesc{BS_SOLID, RGB(192, 192, 192), 0, nullptr}; break;
    case GRAY_BRUSH: S().brush = BrushDesc{BS_SOLID, RGB(128, 128, 128), 0, nullptr}; break;
    case DKGRAY_BRUSH: S().brush = BrushDesc{BS_SOLID, RGB(64, 64, 64), 0, nullptr}; break;
    case BLACK_BRUSH: S().brush = BrushDesc{BS_SOLID, RGB(0, 0, 0), 0, nullptr}; break;
    case NULL_BRUSH: S().brush = BrushDesc{BS_NULL, 0, 0, nullptr}; break;
    case WHITE_PEN: S().pen = PenDesc{PS_SOLID, 0, RGB(255, 255, 255)}; break;
    case BLACK_PEN: S().pen = PenDesc{PS_SOLID, 0, RGB(0, 0, 0)}; break;
    case NULL_PEN: S().pen = PenDesc{PS_NULL, 0, 0}; break;
    case 15: S().palette.reset(); break;                                              // the default palette
    case 18: S().brush = BrushDesc{BS_SOLID, RGB(255, 255, 255), 0, nullptr}; break;  // the context's brush
    case 19: S().pen = PenDesc{PS_SOLID, 0, RGB(0, 0, 0)}; break;                     // and pen
    default:
      // Number 15 lies in this span but is the palette handled above. The others all give the same
      // default font with normal weight.
      if (stock >= 10 && stock <= 17) {  // the stock fonts
        S().font = FontDesc{};
        S().font.lf.lfWeight = FW_NORMAL;
      }
      break;
  }
}

// Copies the object into the state, so deleting or refilling its slot later does not affect what
// is selected. Palettes are not selected here; they have a record type of their own.
void EmfPlayer::Select(uint32_t index) {
  if (index & kStockObject) {
    SelectStock(index & ~kStockObject);
    return;
  }
  if (!SlotOk(index)) return;
  const GdiObject& o = objects_[index];
  if (const auto* pen = std::get_if<PenDesc>(&o)) S().pen = *pen;
  if (const auto* brush = std::get_if<BrushDesc>(&o)) S().brush = *brush;
  if (const auto* font = std::get_if<FontDesc>(&o)) S().font = *font;
}

// Reads a 32-bit count and that many points of 4 or 8 bytes. The result is empty when the count is
// 0 or the points do not fit in the record. `end` receives the offset behind the last point: 3
// small points from offset 28 end at 40.
std::vector<DPoint> EmfPlayer::ReadPoints(const Record& r, size_t countOff, size_t pointsOff, bool small, size_t* end) {
  std::vector<DPoint> pts;
  // Held in 64 bits, so the largest count times 8 does not overflow in the range check.
  const uint64_t count = r.U32(countOff);
  const uint64_t step = small ? 4 : 8;
  if (!r.Has(countOff + 4) || !r.HasRange(pointsOff, count * step)) return pts;
  // Reserved after the range check, so a false count cannot ask for more memory than the record's
  // own size justifies.
  pts.reserve(size_t(count));
  for (uint64_t i = 0; i < count; ++i)
    pts.push_back(small ? r.Point16(size_t(pointsOff + i * step)) : r.Point(size_t(pointsOff + i * step)));
  if (end) *end = size_t(pointsOff + count * step);
  return pts;
}

void EmfPlayer::PolyPoints(uint32_t type, const Record& r) {
  // Play passes only the ten types of this layout, and those with 32-bit points all lie below 85.
  // Type 87 becomes 87 - 83 = 4, EMR_POLYLINE.
  const bool small = type >= EMR_POLYBEZIER16;
  const uint32_t kind = small ? type - (EMR_POLYBEZIER16 - EMR_POLYBEZIER) : type;
  // Bounds (16 bytes) behind the record header, then the count and the points.
  const std::vector<DPoint> pts = ReadPoints(r, 24, 28, small);
  if (pts.empty()) return;
  switch (kind) {
    case EMR_POLYBEZIER: c_.PolyBezier(pts); break;
    case EMR_POLYGON: c_.Polygon(pts); break;
    case EMR_POLYLINE: c_.Polyline(pts); break;
    case EMR_POLYBEZIERTO: c_.PolyBezierTo(pts); break;
    case EMR_POLYLINETO: c_.PolylineTo(pts); break;
    default: break;
  }
}

// Number of parts at 24, total of points at 28, one count per part from 32 on, then the points of
// all parts without gaps.
void EmfPlayer::PolyPoly(const Record& r, bool small, bool polygon) {
  if (!r.Has(32)) return;
  const uint64_t polys = r.U32(24), total = r.U32(28);
  const uint64_t step = small ? 4 : 8;
  // The counts must fit before the points' offset, which is derived from their number, means
  // anything.
  if (!r.HasRange(32, polys * 4)) return;
  const uint64_t pointsOff = 32 + polys * 4;
  if (!r.HasRange(pointsOff, total * step)) return;
  std::vector<std::vector<DPoint>> parts;
  // Runs on across the parts, so each one starts where the last ended. With a total of 10 and
  // counts 4 and 7, the second asks for 7 of the 6 left and nothing is drawn, as drawing waits
  // until all parts are read.
  uint64_t used = 0;
  for (uint64_t i = 0; i < polys; ++i) {
    const uint64_t n = r.U32(size_t(32 + 4 * i));
    if (n > total - used) return;  // the counts must add up within the points given
    std::vector<DPoint> part;
    part.reserve(size_t(n));
    for (uint64_t k = 0; k < n; ++k, ++used) {
      const size_t off = size_t(pointsOff + used * step);
      part.push_back(small ? r.Point16(off) : r.Point(off));
    }
    parts.push_back(std::move(part));
  }
  // Polygons are handed over in one call because GDI fills the parts of a polypolygon as one
  // figure. Polylines have no inside and can be drawn one by one.
  if (polygon) {
    c_.PolyPolygon(parts);
  } else {
    for (const auto& part : parts) c_.Polyline(part);
  }
}

// Behind the points comes one type byte per point: 3 small points end at 40, so their types are
// the bytes 40 to 42.
void EmfPlayer::PolyDraw(const Record& r, bool small) {
  size_t end = 0;
  const std::vector<DPoint> pts = ReadPoints(r, 24, 28, small, &end);
  // The test for no points comes first, because `end` is still 0 when ReadPoints refuses the
  // record.
  if (pts.empty() || !r.HasRange(end, pts.size())) return;
  std::vector<uint8_t> types(r.At(end), r.At(end) + pts.size());
  c_.PolyDraw(pts, types);
}

void EmfPlayer::CreateFont(const Record& r) {
  // Slot, then the font record with a face name of 32 UTF-16 units.
  if (!r.Has(12 + 92)) return;
  FontDesc f;
  LOGFONT& lf = f.lf;
  lf.lfHeight = r.I32(12);
  lf.lfWidth = r.I32(16);
  lf.lfEscapement = r.I32(20);
  lf.lfOrientation = r.I32(24);
  lf.lfWeight = r.I32(28);
  // The eight one-byte fields at 32 to 39, between the five integers (12 to 31) and the face name
  // (40 to 103); together they make the 92 bytes checked above.
  ReadLogFontFlags(lf, r.At(32));
  std::string face;
  for (size_t i = 0; i < 32; ++i) {
    const uint16_t unit = r.U16(40 + 2 * i);
    // The name may also fill all 32 units without a terminating zero.
    if (unit == 0) break;
    // Units are converted one at a time, so each surrogate gives a replacement character of its
    // own.
    kv::AppendUtf8(face, unit >= 0xD800 && unit <= 0xDFFF ? U'\uFFFD' : char32_t(unit));
  }
  kv::SetLogFontFaceName(lf, face);
  Store(r.U32(8), f);
}

void EmfPlayer::CreatePalette(const Record& r) {
  if (!r.Has(16)) return;
  // Shared, not copied: table and playback state can hold the same palette, so later changes to
  // its entries also reach a palette already selected.
  auto palette = std::make_shared<PaletteDesc>();
  const uint64_t n = r.U16(14);
  // When the entries do not fit, the palette is stored empty, and the slot still holds a palette
  // for later records.
  if (r.HasRange(16, n * 4))
    for (uint64_t i = 0; i < n; ++i) {
      const uint8_t* e = r.At(size_t(16 + 4 * i));
      palette->entries.push_back(PALETTEENTRY{e[0], e[1], e[2], e[3]});
    }
  Store(r.U32(8), palette);
}

// Slot at 8, first entry at 12, number at 16, new entries from 20 on.
void EmfPlayer::SetPaletteEntries(const Record& r) {
  if (!r.Has(20)) return;
  const auto* palette = ObjectAs<std::shared_ptr<PaletteDesc>>(r.U32(8));
  if (!palette || !*palette) return;
  const uint64_t start = r.U32(12), n = r.U32(16);
  if (!r.HasRange(20, n * 4)) return;
  auto& entries = (*palette)->entries;
  // Entries beyond the palette's end are dropped, the palette does not grow: with 16 entries,
  // start 14 and 4 new ones, only 14 and 15 change.
  for (uint64_t i = 0; i < n && start + i < entries.size(); ++i) {
    const uint8_t* e = r.At(size_t(20 + 4 * i));
    entries[size_t(start + i)] = PALETTEENTRY{e[0], e[1], e[2], e[3]};
  }
}

void EmfPlayer::CreateExtPen(const Record& r) {
  if (!r.Has(52)) return;
  const uint32_t style = r.U32(28);
  // These style bits hold the pen type. Only a geometric pen keeps its recorded width; any other
  // gets width 0, like the stock pens.
  const bool geometric = (style & 0x000F0000u) == 0x00010000u;
  PenDesc pen{style & PS_STYLE_MASK, geometric ? double(r.U32(32)) : 0.0, r.U32(40)};
  if (r.U32(36) == BS_NULL) pen.style = PS_NULL;  // a pen drawn with the hollow brush
  Store(r.U32(8), pen);
}

void EmfPlayer::CreatePatternBrush(const Record& r) {
  if (!r.Has(32)) return;
  // Solid black stays as the fallback when the bitmap cannot be read or gives no pattern, so the
  // slot is filled either way.
  BrushDesc brush{BS_SOLID, RGB(0, 0, 0), 0, nullptr};
  if (auto dib = ReadDib(r, 16, 24, r.U32(12))) {
    brush.pattern = Canvas::MakePatternBrush(*dib);
    if (brush.pattern) brush.style = BS_PATTERN;
  }
  Store(r.U32(8), std::move(brush));
}

// The byte size of the region data is at sizeOff, the data itself at dataOff: a header of at least
// 32 bytes with its own size, type and rectangle count, then 16 bytes per rectangle.
std::optional<RegionDesc> EmfPlayer::ReadRegion(const Record& r, size_t sizeOff, size_t dataOff) {
  const uint64_t bytes = r.U32(sizeOff);
  if (!r.Has(sizeOff + 4) || bytes < 32 || !r.HasRange(dataOff, bytes)) return std::nullopt;
  const uint64_t headerSize = r.U32(dataOff), count = r.U32(dataOff + 8);
  if (headerSize < 32 || r.U32(dataOff + 4) != RDH_RECTANGLES) return std::nullopt;
  // The header size is tested first so that the subtraction cannot wrap. 80 bytes with a 32-byte
  // header leave room for (80 - 32) / 16 = 3 rectangles.
  if (headerSize > bytes || count > (bytes - headerSize) / 16) return std::nullopt;
  // Regions are recorded in pixels of the device the metafile was made on.
  RegionDesc region;
  region.referenceDevice = true;
  // Starts behind the header size the data states, which may be more than 32.
  const size_t first = size_t(dataOff + headerSize);
  for (uint64_t i = 0; i < count; ++i) {
    const size_t off = size_t(first + 16 * i);
    region.rects.push_back(RECT{r.I32(off), r.I32(off + 4), r.I32(off + 8), r.I32(off + 12)});
  }
  return region;
}

void EmfPlayer::Text(const Record& r, bool wide) {
  // Bounds, graphics mode, scales, then the text record: reference point, length, string
  // offset, options, rectangle (unless left out) and the advances' offset.
  if (!r.Has(76)) return;
  const DPoint at = r.Point(36);
  const uint64_t chars = r.U32(44), offString = r.U32(48);
  const unsigned options = r.U32(52);
  // Without the 16-byte rectangle the advances' offset moves up from 72 to 56.
  const size_t dxField = (options & kNoRect) ? 56 : 72;
  std::optional<std::pair<DPoint, DPoint>> rect;
  if (!(options & kNoRect)) rect = std::make_pair(r.Point(56), r.Point(64));
  const uint64_t unit = wide ? 2 : 1;
  if (!r.HasRange(offString, chars * unit)) return;
  std::string utf8;
  // How many recorded units each decoded character took. Advances are recorded per unit, so this
  // is needed to add them up per character.
  std::vector<size_t> unitsPerChar;
  if (options & kGlyphIndexes) {
    // Glyph numbers of a font we cannot know: only the opaque box is drawn.
  } else if (wide) {
    for (uint64_t i = 0; i < chars; ++i) {
      char32_t cp = r.U16(size_t(offString + 2 * i));
      size_t units = 1;
      if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < chars) {
        const char32_t low = r.U16(size_t(offString + 2 * i + 2));
        if (low >= 0xDC00 && low <= 0xDFFF) {
          // Joins a surrogate pair: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600. The
          // extra step of `i` skips the low half.
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          units = 2;
          ++i;
        }
      }
      // Catches a surrogate without its partner, which has no valid UTF-8 form; it still counts as
      // one unit.
      if (cp >= 0xD800 && cp <= 0xDFFF) cp = U'\uFFFD';
      kv::AppendUtf8(utf8, cp);
      unitsPerChar.push_back(units);
    }
  } else {
    utf8 = kv::Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(r.At(size_t(offString))), size_t(chars)));
    // In the single-byte code page every byte is one character, so advances map one to one.
    unitsPerChar.assign(size_t(chars), 1);
  }
  std::vector<double> advances;
  const uint64_t offDx = r.U32(dxField);
  const uint64_t dxStep = (options & kDxWithDy) ? 8 : 4;
  // An offset of 0, or advances that do not fit in the record, leave the list empty; the text is
  // still passed on.
  if (offDx != 0 && r.HasRange(offDx, chars * dxStep)) {
    size_t unitIndex = 0;
    for (size_t units : unitsPerChar) {
      double sum = 0;
      // Units 12 and 0 of a surrogate pair give one advance of 12. With x and y pairs the step is
      // 8, and only the x part is read.
      for (size_t k = 0; k < units; ++k, ++unitIndex) sum += r.I32(size_t(offDx + unitIndex * dxStep));
      advances.push_back(sum);
    }
  }
  c_.Text(at, options, rect, utf8, advances);
}

// Each of the two fields is an offset from the record's start followed by a byte size, first for
// the bitmap header, then for the pixels.
std::optional<CheckedDib> EmfPlayer::ReadDib(const Record& r, size_t offBmiField, size_t offBitsField, unsigned usage) {
  const uint64_t offBmi = r.U32(offBmiField), cbBmi = r.U32(offBmiField + 4);
  const uint64_t offBits = r.U32(offBitsField), cbBits = r.U32(offBitsField + 4);
  if (!r.Has(offBitsField + 8) || cbBmi == 0 || !r.HasRange(offBmi, cbBmi) || !r.HasRange(offBits, cbBits))
    return std::nullopt;
  // Uses the palette selected at this moment, so palette records must be played before the bitmaps
  // that depend on them.
  return CheckedDib::Make(r.At(size_t(offBmi)), size_t(cbBmi), r.At(size_t(offBits)), size_t(cbBits), usage,
                          S().palette.get());
}

// Both records share their first 100 bytes; the stretching one adds the source size at 100 and
// 104. Without it the source is as large as the destination.
void EmfPlayer::Blt(const Record& r, bool stretch) {
  if (!r.Has(stretch ? 108 : 100)) return;
  const DPoint dest = r.Point(24), destSize = r.Point(32);
  const uint32_t rop = r.U32(40);
  const int xSrc = r.I32(44), ySrc = r.I32(48);
  const int srcW = stretch ? r.I32(100) : int(destSize.x), srcH = stretch ? r.I32(104) : int(destSize.y);
  // A header size of 0 means the record carries no bitmap. A bitmap that is present but unreadable
  // draws nothing instead.
  if (r.U32(88) == 0) {  // no source bitmap: a pattern operation
    c_.PatBlt(dest, destSize, rop);
    return;
  }
  if (auto dib = ReadDib(r, 84, 92, r.U32(80))) c_.StretchDib(dest, destSize, xSrc, ySrc, srcW, srcH, *dib, rop, true);
}

void EmfPlayer::StretchDiBits(const Record& r) {
  if (!r.Has(80)) return;
  // The destination's size stands at the end of the fixed part, apart from its origin; the source
  // rectangle lies at 32 to 47.
  const DPoint dest = r.Point(24), destSize = r.Point(72);
  if (auto dib = ReadDib(r, 48, 56, r.U32(64)))
    c_.StretchDib(dest, destSize, r.I32(32), r.I32(36), r.I32(40), r.I32(44), *dib, r.U32(68), false);
}

void EmfPlayer::SetDiBitsToDevice(const Record& r) {
  if (!r.Has(76)) return;
  // Only transfers of whole bitmaps; a band of rows would need the rows around it.
  auto dib = ReadDib(r, 48, 56, r.U32(64));
  // The first row is at 68 and the number of rows at 72. For a bitmap of 100 rows, 0 and 100 are
  // drawn, 0 and 50 are not.
  if (!dib || r.U32(68) != 0 || r.U32(72) != uint32_t(dib->Height())) return;
  const double w = r.I32(40), h = r.I32(44);
  // This record does not scale, so one size serves for source and destination, with a plain copy
  // as the raster operation.
  c_.StretchDib(r.Point(24), {w, h}, r.I32(32), r.I32(36), int(w), int(h), *dib, SRCCOPY, false);
}

// Sends one record to the canvas, the playback state or the object table. Fields start at offset
// 8, behind type and size. A record too short for its fields is skipped, because reads outside
// answer 0 and would otherwise play as real coordinates or settings.
void EmfPlayer::Play(uint32_t type, const Record& r) {
  switch (type) {
    case EMR_POLYBEZIER:
    case EMR_POLYGON:
    case EMR_POLYLINE:
    case EMR_POLYBEZIERTO:
    case EMR_POLYLINETO:
    case EMR_POLYBEZIER16:
    case EMR_POLYGON16:
    case EMR_POLYLINE16:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINETO16: PolyPoints(type, r); break;
    case EMR_POLYPOLYLINE: PolyPoly(r, false, false); break;
    case EMR_POLYPOLYGON: PolyPoly(r, false, true); break;
    case EMR_POLYPOLYLINE16: PolyPoly(r, true, false); break;
    case EMR_POLYPOLYGON16: PolyPoly(r, true, true); break;
    case EMR_POLYDRAW: PolyDraw(r, false); break;
    case EMR_POLYDRAW16: PolyDraw(r, true); break;
    case EMR_SETWINDOWEXTEX:
      if (r.Has(16)) c_.SetWindowExt(r.I32(8), r.I32(12));
      break;
    case EMR_SETWINDOWORGEX:
      if (r.Has(16)) c_.SetWindowOrg(r.I32(8), r.I32(12));
      break;
    case EMR_SETVIEWPORTEXTEX:
      if (r.Has(16)) c_.SetViewportExt(r.I32(8), r.I32(12));
      break;
    case EMR_SETVIEWPORTORGEX:
      if (r.Has(16)) c_.SetViewportOrg(r.I32(8), r.I32(12));
      break;
    case EMR_SCALEVIEWPORTEXTEX:
      if (r.Has(24)) c_.ScaleViewportExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
      break;
    case EMR_SCALEWINDOWEXTEX:
      if (r.Has(24)) c_.ScaleWindowExt(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
      break;
    case EMR_SETWORLDTRANSFORM:
      // Six floats from 8 on, which is why 32 bytes are needed; the modifying record adds its mode
      // at 32.
      if (r.Has(32)) c_.SetWorldTransform(Affine{r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28)});
      break;
    case EMR_MODIFYWORLDTRANSFORM:
      if (r.Has(36))
        c_.ModifyWorldTransform(Affine{r.F32(8), r.F32(12), r.F32(16), r.F32(20), r.F32(24), r.F32(28)}, r.U32(32));
      break;
    case EMR_SETMAPMODE:
      if (r.Has(12)) c_.SetMapMode(r.I32(8));
      break;
    case EMR_SETBKMODE:
      if (r.Has(12)) S().bkMode = r.I32(8);
      break;
    case EMR_SETPOLYFILLMODE:
      if (r.Has(12)) S().polyFillMode = r.I32(8);
      break;
    case EMR_SETROP2:
      if (r.Has(12)) S().rop2 = r.I32(8);
      break;
    case EMR_SETSTRETCHBLTMODE:
      if (r.Has(12)) S().stretchMode = r.I32(8);
      break;
    case EMR_SETTEXTALIGN:
      if (r.Has(12)) S().textAlign = r.U32(8);
      break;
    case EMR_SETTEXTCOLOR:
      if (r.Has(12)) S().textColor = r.U32(8);
      break;
    case EMR_SETBKCOLOR:
      if (r.Has(12)) S().bkColor = r.U32(8);
      break;
    case EMR_SETARCDIRECTION:
      if (r.Has(12)) S().clockwise = r.U32(8) == 2;
      break;
    case EMR_SAVEDC: c_.Save(); break;
    case EMR_RESTOREDC:
      if (r.Has(12)) c_.Restore(r.I32(8));
      break;
    case EMR_MOVETOEX:
      if (r.Has(16)) c_.MoveTo(r.Point(8));
      break;
    case EMR_LINETO:
      if (r.Has(16)) c_.LineTo(r.Point(8));
      break;
    case EMR_SETPIXELV:
      if (r.Has(20)) c_.SetPixel(r.Point(8), r.U32(16));
      break;
    case EMR_RECTANGLE:
      if (r.Has(24)) c_.Rectangle(r.Point(8), r.Point(16));
      break;
    case EMR_ELLIPSE:
      if (r.Has(24)) c_.Ellipse(r.Point(8), r.Point(16));
      break;
    case EMR_ROUNDRECT:
      if (r.Has(32)) c_.RoundRect(r.Point(8), r.Point(16), r.I32(24), r.I32(28));
      break;
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
    case EMR_ARCTO:
      // The four arc records share one layout: two corners of the box, then the two points that
      // fix start and end of the arc.
      if (r.Has(40)) {
        const ArcKind kind = type == EMR_ARC     ? ArcKind::Arc
                             : type == EMR_CHORD ? ArcKind::Chord
                             : type == EMR_PIE   ? ArcKind::Pie
                                                 : ArcKind::ArcTo;
        c_.ArcShape(kind, r.Point(8), r.Point(16), r.Point(24), r.Point(32));
      }
      break;
    case EMR_ANGLEARC:
      if (r.Has(28)) c_.AngleArc(r.Point(8), r.U32(16), r.F32(20), r.F32(24));
      break;
    case EMR_SELECTOBJECT:
      if (r.Has(12)) Select(r.U32(8));
      break;
    case EMR_DELETEOBJECT:
      // Frees the slot for reuse. SlotOk keeps stock objects and slot 0 out, and a selected copy
      // in the state stays in effect.
      if (r.Has(12) && SlotOk(r.U32(8))) objects_[r.U32(8)] = std::monostate{};
      break;
    case EMR_CREATEPEN:
      // The width is made positive in 64 bits, as the smallest 32-bit number has no positive twin
      // in 32 bits. Offset 20, the unused half of the width point, is passed over.
      if (r.Has(28)) Store(r.U32(8), PenDesc{r.U32(12), double(std::abs(int64_t(r.I32(16)))), r.U32(24)});
      break;
    case EMR_EXTCREATEPEN: CreateExtPen(r); break;
    case EMR_CREATEBRUSHINDIRECT:
      if (r.Has(24)) Store(r.U32(8), BrushDesc{r.U32(12), r.U32(16), r.U32(20), nullptr});
      break;
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_CREATEMONOBRUSH: CreatePatternBrush(r); break;
    case EMR_EXTCREATEFONTINDIRECTW: CreateFont(r); break;
    case EMR_CREATEPALETTE: CreatePalette(r); break;
    case EMR_SELECTPALETTE:
      if (r.Has(12)) {
        const uint32_t index = r.U32(8);
        // Any stock index resets to the default palette, whatever its number. Otherwise the state
        // shares the palette in the slot.
        if (index & kStockObject)
          S().palette.reset();
        else if (const auto* palette = ObjectAs<std::shared_ptr<PaletteDesc>>(index))
          S().palette = *palette;
      }
      break;
    case EMR_SETPALETTEENTRIES: SetPaletteEntries(r); break;
    case EMR_RESIZEPALETTE:
      // At most 4096 entries, so a size of 10000 gives 4096 and a false number cannot claim huge
      // memory. Added entries are all zero.
      if (r.Has(16))
        if (const auto* palette = ObjectAs<std::shared_ptr<PaletteDesc>>(r.U32(8)); palette && *palette)
          (*palette)->entries.resize(std::min<uint32_t>(r.U32(12), 4096), PALETTEENTRY{0, 0, 0, 0});
      break;
    case EMR_BEGINPATH: c_.BeginPath(); break;
    case EMR_ENDPATH: c_.EndPath(); break;
    case EMR_ABORTPATH: c_.AbortPath(); break;
    case EMR_CLOSEFIGURE: c_.CloseFigure(); break;
    case EMR_FILLPATH: c_.FillPath(); break;
    case EMR_STROKEPATH: c_.StrokePath(); break;
    case EMR_STROKEANDFILLPATH: c_.StrokeAndFillPath(); break;
    case EMR_SELECTCLIPPATH:
      if (r.Has(12)) c_.SelectClipPath(r.I32(8));
      break;
    case EMR_INTERSECTCLIPRECT:
      if (r.Has(24)) c_.IntersectClipRect(r.Point(8), r.Point(16));
      break;
    case EMR_EXCLUDECLIPRECT:
      if (r.Has(24)) c_.ExcludeClipRect(r.Point(8), r.Point(16));
      break;
    case EMR_OFFSETCLIPRGN:
      if (r.Has(16)) c_.OffsetClipRegion(r.Point(8));
      break;
    case EMR_EXTSELECTCLIPRGN:
      if (r.Has(16)) {
        // Without a readable region, RGN_COPY removes the clip region, while the other modes leave
        // the clipping as it is.
        const int mode = r.I32(12);
        if (auto region = ReadRegion(r, 8, 16))
          c_.SelectClipRegion(&*region, mode);
        else if (mode == RGN_COPY)
          c_.SelectClipRegion(nullptr, RGN_COPY);
      }
      break;
    case EMR_FILLRGN:
      // Region size at 24, brush slot at 28, region data from 32. The brush comes from the object
      // table, not from the current selection.
      if (r.Has(32))
        if (auto region = ReadRegion(r, 24, 32))
          if (const auto* brush = ObjectAs<BrushDesc>(r.U32(28))) c_.FillRegion(*region, *brush);
      break;
    case EMR_FRAMERGN:
      // Frame width and height at 32 and 36 push the region data back to 40.
      if (r.Has(40))
        if (auto region = ReadRegion(r, 24, 40))
          if (const auto* brush = ObjectAs<BrushDesc>(r.U32(28))) c_.FrameRegion(*region, *brush, r.I32(32), r.I32(36));
      break;
    case EMR_PAINTRGN:
      // Fills with the selected brush, so there is no slot field and the data starts at 28.
      // ReadRegion's own checks cover a short record.
      if (auto region = ReadRegion(r, 24, 28)) c_.FillRegion(*region, S().brush);
      break;
    case EMR_INVERTRGN:
      if (auto region = ReadRegion(r, 24, 28)) c_.InvertRegion(*region);
      break;
    case EMR_BITBLT: Blt(r, false); break;
    case EMR_STRETCHBLT: Blt(r, true); break;
    case EMR_STRETCHDIBITS: StretchDiBits(r); break;
    case EMR_SETDIBITSTODEVICE: SetDiBitsToDevice(r); break;
    case EMR_EXTTEXTOUTA: Text(r, false); break;
    case EMR_EXTTEXTOUTW: Text(r, true); break;
    default: break;  // comments, colour management and the rest the pictures do not need
  }
}

}  // namespace

// Plays the records in order on one player, so objects made by one record are there for the next.
// `handles` is the size of the object table.
void PlayEmfRecords(Canvas& canvas, std::string_view metafile, int handles) {
  EmfPlayer player(canvas, handles);
  const auto* data = reinterpret_cast<const uint8_t*>(metafile.data());
  size_t pos = 0;
  while (pos + 8 <= metafile.size()) {
    const uint32_t type = Le32(data + pos), size = Le32(data + pos + 4);
    // Ends the playback at the end record or the first damaged size; what was drawn before stays.
    // A size below 8 could stop `pos` from moving on, and one larger than the bytes left would
    // reach past the data.
    if (size < 8 || size % 4 != 0 || size > metafile.size() - pos || type == EMR_EOF) return;
    if (type != EMR_HEADER) player.Play(type, Record(data + pos, size));
    pos += size;
  }
}

}  // namespace kv::meta
