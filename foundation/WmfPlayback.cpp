// The records of Windows metafiles: 16-bit words, each record a 32-bit size in words and
// a function number, parameters mostly in the reverse order of the drawing call's
// arguments. Objects take the lowest free slot of the object table when they are made.
#include <algorithm>
#include <cstring>

#include "foundation/MetafileCanvas.h"
#include "platform/Text.h"
#include "platform/LittleEndian.h"

namespace kv::meta {

namespace {

// Records are read from this offset, so the bytes passed in must begin with the standard header,
// with no placeable header in front of it.
constexpr size_t kHeaderBytes = 18;
constexpr size_t kMaxObjects = 65535;  // indexes are 16 bits

// Function numbers as they stand in a record. META_EOF ends the walk in ForEachRecord and so never
// reaches the player.
enum : uint16_t {
  META_EOF = 0x0000,
  META_SAVEDC = 0x001E,
  META_REALIZEPALETTE = 0x0035,
  META_SETPALENTRIES = 0x0037,
  META_CREATEPALETTE = 0x00F7,
  META_SETBKMODE = 0x0102,
  META_SETMAPMODE = 0x0103,
  META_SETROP2 = 0x0104,
  META_SETPOLYFILLMODE = 0x0106,
  META_SETSTRETCHBLTMODE = 0x0107,
  META_RESTOREDC = 0x0127,
  META_INVERTREGION = 0x012A,
  META_PAINTREGION = 0x012B,
  META_SELECTCLIPREGION = 0x012C,
  META_SELECTOBJECT = 0x012D,
  META_SETTEXTALIGN = 0x012E,
  META_RESIZEPALETTE = 0x0139,
  META_DIBCREATEPATTERNBRUSH = 0x0142,
  META_DELETEOBJECT = 0x01F0,
  META_CREATEPATTERNBRUSH = 0x01F9,
  META_SETBKCOLOR = 0x0201,
  META_SETTEXTCOLOR = 0x0209,
  META_SETWINDOWORG = 0x020B,
  META_SETWINDOWEXT = 0x020C,
  META_OFFSETWINDOWORG = 0x020F,
  META_LINETO = 0x0213,
  META_MOVETO = 0x0214,
  META_OFFSETCLIPRGN = 0x0220,
  META_FILLREGION = 0x0228,
  META_SELECTPALETTE = 0x0234,
  META_CREATEPENINDIRECT = 0x02FA,
  META_CREATEFONTINDIRECT = 0x02FB,
  META_CREATEBRUSHINDIRECT = 0x02FC,
  META_POLYGON = 0x0324,
  META_POLYLINE = 0x0325,
  META_SCALEWINDOWEXT = 0x0410,
  META_EXCLUDECLIPRECT = 0x0415,
  META_INTERSECTCLIPRECT = 0x0416,
  META_ELLIPSE = 0x0418,
  META_RECTANGLE = 0x041B,
  META_SETPIXEL = 0x041F,
  META_FRAMEREGION = 0x0429,
  META_TEXTOUT = 0x0521,
  META_POLYPOLYGON = 0x0538,
  META_ROUNDRECT = 0x061C,
  META_PATBLT = 0x061D,
  META_CREATEREGION = 0x06FF,
  META_ARC = 0x0817,
  META_PIE = 0x081A,
  META_CHORD = 0x0830,
  META_DIBBITBLT = 0x0940,
  META_EXTTEXTOUT = 0x0A32,
  META_DIBSTRETCHBLT = 0x0B41,
  META_STRETCHDIB = 0x0F43,
};


// The parameters of one record. Reads beyond them answer 0, but every handler asks
// Has() first, so a short record is skipped rather than played with made-up values.
class Params {
 public:
  // Takes the bytes after the record's 6-byte head. They are borrowed, not copied, so the metafile
  // must outlive this object.
  Params(const uint8_t* data, size_t bytes) : p_(data), n_(bytes) {}
  // Halves the byte count instead of doubling `words`, so a large count taken from a record cannot
  // overflow the test.
  bool Has(size_t words) const { return words <= n_ / 2; }
  size_t Words() const { return n_ / 2; }
  size_t Bytes() const { return n_; }
  int16_t S(size_t i) const { return int16_t(U(i)); }
  uint16_t U(size_t i) const { return Has(i + 1) ? Le16(p_ + 2 * i) : 0; }
  // Low word first: the words 0x5678, 0x1234 give 0x12345678.
  uint32_t U32(size_t i) const { return uint32_t(U(i)) | (uint32_t(U(i + 1)) << 16); }
  // Does no range check of its own: callers establish the range with Has() or Bytes() before they
  // read through the pointer.
  const uint8_t* At(size_t byte) const { return p_ + byte; }
  DPoint Point(size_t i) const { return {double(S(i + 1)), double(S(i))}; }  // y first
  // x first, the order of point arrays and of the rectangle in an extended text record.
  DPoint PointXY(size_t i) const { return {double(S(i)), double(S(i + 1))}; }

 private:
  const uint8_t* p_;
  size_t n_;
};

// Visits every record inside `metafile` until the end record, the end of the bytes or a
// record whose size does not fit.
template <typename Fn>
void ForEachRecord(std::string_view metafile, Fn&& fn) {
  const auto* data = reinterpret_cast<const uint8_t*>(metafile.data());
  size_t pos = kHeaderBytes;
  while (pos + 6 <= metafile.size()) {
    // Computed in 64 bits: in 32 bits a size of 0x80000003 words would wrap to 6 bytes and pass as
    // a valid record.
    const uint64_t bytes = uint64_t(Le32(data + pos)) * 2;
    const uint16_t function = Le16(data + pos + 4);
    // A record is at least its own head of 6 bytes. A smaller size would make the parameter length
    // below wrap, and a size of 0 would keep the loop on the same record for ever.
    if (bytes < 6 || bytes > metafile.size() - pos || function == META_EOF) return;
    fn(function, Params(data + pos + 6, size_t(bytes) - 6));
    pos += size_t(bytes);
  }
}

// Turns records into calls on the canvas. The drawing state and its saved copies belong to the
// canvas; the player itself keeps only the object table, because records name pens, brushes,
// fonts, palettes and regions by their slot number there.
class WmfPlayer {
 public:
  explicit WmfPlayer(Canvas& canvas) : c_(canvas) {}

  void Play(uint16_t function, const Params& p);

 private:
  PlaybackState& S() { return c_.State(); }
  void AddObject(GdiObject object);
  // Null for an index past the table and for a freed slot, so callers need one test for both.
  const GdiObject* Object(uint16_t index) const {
    return index < objects_.size() && !std::holds_alternative<std::monostate>(objects_[index]) ? &objects_[index]
                                                                                               : nullptr;
  }
  template <typename T>
  const T* ObjectAs(uint16_t index) const {
    // get_if adds a third case for null: the slot holds another kind of object, such as the
    // UnusableObject left by a record that was too short.
    const GdiObject* o = Object(index);
    return o ? std::get_if<T>(o) : nullptr;
  }
  void Select(uint16_t index);
  void Points(const Params& p, bool polygon);
  void PolyPolygon(const Params& p);
  void TextOut(const Params& p);
  void ExtTextOut(const Params& p);
  void DrawText(DPoint at, unsigned options, const std::optional<std::pair<DPoint, DPoint>>& rect, const uint8_t* text,
                size_t length, const Params& p, size_t dxWord);
  void CreateFont(const Params& p);
  void CreatePalette(const Params& p);
  void CreateRegion(const Params& p);
  void CreateDibPatternBrush(const Params& p);
  void SetPaletteEntries(const Params& p);
  void Dib(const Params& p, size_t dibByte, DPoint dest, DPoint destSize, int xSrc, int ySrc, int srcW, int srcH,
           uint32_t rop, unsigned usage, bool topDown);

  Canvas& c_;
  // A deleted object leaves an empty slot (monostate) and the table never shrinks, so the indexes
  // of the other objects stay valid.
  std::vector<GdiObject> objects_;
};

// With slots 0 to 2 in use and 1 deleted, the next object lands in 1 and the one after it in 3.
// Each create record must come through here even when it cannot be read; otherwise every later
// object would land in a different slot from the one the metafile refers to.
void WmfPlayer::AddObject(GdiObject object) {
  for (GdiObject& slot : objects_)
    if (std::holds_alternative<std::monostate>(slot)) {
      slot = std::move(object);
      return;
    }
  // With all slots taken the object is dropped, since no 16-bit index could be relied on to name
  // it.
  if (objects_.size() < kMaxObjects) objects_.push_back(std::move(object));
}

// The object's type decides what is replaced, and an unusable object changes nothing. Pen, brush
// and font are copied into the state, so deleting their slot later does not affect drawing. A
// palette is shared with the table, so later changes to its entries show in both. A region becomes
// the clip region.
void WmfPlayer::Select(uint16_t index) {
  const GdiObject* o = Object(index);
  if (!o) return;
  if (const auto* pen = std::get_if<PenDesc>(o)) S().pen = *pen;
  if (const auto* brush = std::get_if<BrushDesc>(o)) S().brush = *brush;
  if (const auto* font = std::get_if<FontDesc>(o)) S().font = *font;
  if (const auto* palette = std::get_if<std::shared_ptr<PaletteDesc>>(o)) S().palette = *palette;
  if (const auto* region = std::get_if<RegionDesc>(o)) c_.SelectClipRegion(region, RGN_COPY);
}

void WmfPlayer::Points(const Params& p, bool polygon) {
  if (!p.Has(1)) return;
  const size_t n = p.U(0);
  // One word for the count and two per point: 3 points need 7 words.
  if (!p.Has(1 + 2 * n)) return;
  std::vector<DPoint> pts;
  pts.reserve(n);
  for (size_t i = 0; i < n; ++i) pts.push_back(p.PointXY(1 + 2 * i));
  if (polygon)
    c_.Polygon(pts);
  else
    c_.Polyline(pts);
}

// The record holds the number of polygons, then the point count of each, then all points in one
// run. Two polygons of 3 and 4 points have their counts in words 1 and 2 and their points from
// word 3, 17 words in all.
void WmfPlayer::PolyPolygon(const Params& p) {
  if (!p.Has(1)) return;
  const size_t polys = p.U(0);
  if (!p.Has(1 + polys)) return;
  size_t total = 0;
  for (size_t i = 0; i < polys; ++i) total += p.U(1 + i);
  size_t word = 1 + polys;
  // Checked before anything is allocated or drawn: a record whose counts promise more points than
  // it holds is skipped whole.
  if (!p.Has(word + 2 * total)) return;
  std::vector<std::vector<DPoint>> parts(polys);
  for (size_t i = 0; i < polys; ++i) {
    const size_t n = p.U(1 + i);
    parts[i].reserve(n);
    // `word` is not reset between polygons, as each one's points follow directly on the last
    // one's.
    for (size_t k = 0; k < n; ++k, word += 2) parts[i].push_back(p.PointXY(word));
  }
  c_.PolyPolygon(parts);
}

void WmfPlayer::DrawText(DPoint at, unsigned options, const std::optional<std::pair<DPoint, DPoint>>& rect,
                         const uint8_t* text, size_t length, const Params& p, size_t dxWord) {
  // One Windows-1252 byte may become several UTF-8 bytes, so the advances below are counted per
  // byte of the record's text, not per byte of `utf8`.
  const std::string utf8 = kv::Cp1252ToUtf8(std::string_view(reinterpret_cast<const char*>(text), length));
  std::vector<double> advances;
  // A `dxWord` of 0 stands for a record without spacing. A spacing array that is cut short is
  // ignored whole, and the canvas gets an empty list.
  if (dxWord > 0 && p.Has(dxWord + length)) {
    for (size_t i = 0; i < length; ++i) advances.push_back(p.S(dxWord + i));
  }
  c_.Text(at, options, rect, utf8, advances);
}

void WmfPlayer::TextOut(const Params& p) {
  if (!p.Has(1)) return;
  const size_t length = p.U(0);
  // The text is padded to whole words, and the position follows it, y first. A text of 5 bytes
  // fills words 1 to 3, which puts y in word 4 and x in word 5.
  const size_t textWords = (length + 1) / 2;
  if (!p.Has(1 + textWords + 2)) return;
  const DPoint at{double(p.S(2 + textWords)), double(p.S(1 + textWords))};
  DrawText(at, 0, std::nullopt, p.At(2), length, p, 0);
}

void WmfPlayer::ExtTextOut(const Params& p) {
  if (!p.Has(4)) return;
  const DPoint at{double(p.S(1)), double(p.S(0))};
  const size_t length = p.U(2);
  const unsigned options = p.U(3);
  size_t word = 4;
  std::optional<std::pair<DPoint, DPoint>> rect;
  // The rectangle is present only when one of these flags is set. It moves the start of the text
  // from word 4 to word 8.
  if (options & (ETO_OPAQUE | ETO_CLIPPED)) {
    if (!p.Has(8)) return;
    rect = std::make_pair(p.PointXY(4), p.PointXY(6));
    word = 8;
  }
  if (!p.Has(word + (length + 1) / 2)) return;
  // The spacing follows the padded text. With a rectangle and 5 characters the text fills words 8
  // to 10 and the spacing words 11 to 15. DrawText checks whether the spacing is there, as it is
  // optional.
  DrawText(at, options, rect, p.At(2 * word), length, p, word + (length + 1) / 2);
}

void WmfPlayer::CreateFont(const Params& p) {
  // The numbers and flags take 9 words. A shorter record still fills a slot, so that later objects
  // keep their indexes.
  if (!p.Has(9)) {
    AddObject(UnusableObject{});
    return;
  }
  FontDesc f;
  LOGFONT& lf = f.lf;
  lf.lfHeight = p.S(0);
  lf.lfWidth = p.S(1);
  lf.lfEscapement = p.S(2);
  lf.lfOrientation = p.S(3);
  lf.lfWeight = p.S(4);
  // The one-byte LOGFONT fields, from lfItalic to lfPitchAndFamily, fill bytes 10 to 17, between
  // the five words above and the face name at byte 18.
  ReadLogFontFlags(lf, p.At(10));
  // The face name is Windows-1252 like the record's.
  const size_t avail = std::min<size_t>(p.Bytes() - 18, LF_FACESIZE - 1);
  // Stops at the first zero byte, at the record's end or after LF_FACESIZE - 1 bytes, which leaves
  // room for the terminator.
  for (size_t i = 0; i < avail && p.At(18)[i]; ++i) lf.lfFaceName[i] = char(p.At(18)[i]);
  AddObject(f);
}

// The entry count is word 1, and entries of 4 bytes each start at byte 4. When the record is too
// short for its count the palette stays empty but still takes its slot.
void WmfPlayer::CreatePalette(const Params& p) {
  auto palette = std::make_shared<PaletteDesc>();
  if (p.Has(2)) {
    const size_t n = p.U(1);
    if (p.Has(2 + 2 * n))
      for (size_t i = 0; i < n; ++i) {
        const uint8_t* e = p.At(4 + 4 * i);
        palette->entries.push_back(PALETTEENTRY{e[0], e[1], e[2], e[3]});
      }
  }
  AddObject(palette);
}

// Changes the selected palette, not one named by index. The entries are shared with the object
// table, so the palette keeps the change when it is selected again.
void WmfPlayer::SetPaletteEntries(const Params& p) {
  if (!p.Has(2) || !S().palette) return;
  const size_t start = p.U(0), n = p.U(1);
  if (!p.Has(2 + 2 * n)) return;
  auto& entries = S().palette->entries;
  // Entries past the palette's end are dropped: with 16 entries, a start of 14 and a count of 4
  // change only entries 14 and 15.
  for (size_t i = 0; i < n && start + i < entries.size(); ++i) {
    const uint8_t* e = p.At(4 + 4 * i);
    entries[start + i] = PALETTEENTRY{e[0], e[1], e[2], e[3]};
  }
}

void WmfPlayer::CreateRegion(const Params& p) {
  // Object header (10 bytes), region size, scan count, largest scan, bounding box, scans.
  if (!p.Has(11)) {
    AddObject(UnusableObject{});
    return;
  }
  RegionDesc region;
  // The scan count is word 5, the bounding box fills words 7 to 10 and the scans begin at word 11.
  const size_t scans = p.U(5);
  size_t word = 11;
  for (size_t i = 0; i < scans; ++i) {
    // A scan that is cut short ends the reading, and the rectangles gathered so far make up the
    // region.
    if (!p.Has(word + 3)) break;
    // A scan is its number of x values, top, bottom, the x values in left-right pairs, and the
    // number once more. With 4 values it gives two rectangles of the same height and takes 8
    // words.
    const size_t coords = p.U(word);
    const int16_t top = p.S(word + 1), bottom = p.S(word + 2);
    if (!p.Has(word + 3 + coords + 1)) break;
    for (size_t k = 0; k + 1 < coords; k += 2)
      region.rects.push_back(RECT{p.S(word + 3 + k), top, p.S(word + 4 + k), bottom});
    word += 3 + coords + 1;
  }
  // A region that declares no scans is its bounding box. One whose scans were cut short does not
  // fall back to it.
  if (scans == 0) region.rects.push_back(RECT{p.S(7), p.S(8), p.S(9), p.S(10)});
  AddObject(std::move(region));
}

void WmfPlayer::CreateDibPatternBrush(const Params& p) {
  // Solid black is the fallback: a record that is too short, an old device bitmap or an unreadable
  // packed bitmap still yields a brush and takes a slot.
  BrushDesc brush{BS_SOLID, RGB(0, 0, 0), 0, nullptr};
  if (p.Has(2)) {
    const uint16_t style = p.U(0);
    const unsigned usage = p.U(1);
    // Style 3 carries an old device bitmap, which is not read; 5 and 6 a packed bitmap.
    if (style != BS_PATTERN) {
      if (auto dib = CheckedDib::MakePacked(p.At(4), p.Bytes() - 4, usage, S().palette.get())) {
        brush.pattern = Canvas::MakePatternBrush(*dib);
        brush.style = BS_PATTERN;
      }
    }
  }
  AddObject(std::move(brush));
}

// The shared end of the bitmap records. `dibByte` is where the packed bitmap begins, right after
// the fixed parameters: byte 22, 20 or 16 for 11, 10 or 8 words. A bitmap that cannot be read
// draws nothing.
void WmfPlayer::Dib(const Params& p, size_t dibByte, DPoint dest, DPoint destSize, int xSrc, int ySrc, int srcW,
                    int srcH, uint32_t rop, unsigned usage, bool topDown) {
  // Keeps the length in the next line from wrapping below zero.
  if (dibByte > p.Bytes()) return;
  auto dib = CheckedDib::MakePacked(p.At(dibByte), p.Bytes() - dibByte, usage, S().palette.get());
  if (!dib) return;
  c_.StretchDib(dest, destSize, xSrc, ySrc, srcW, srcH, *dib, rop, topDown);
}

// Plays one record. Since the parameters run backwards, Point(0) is the last pair of the drawing
// call's arguments and the highest index the first. A record too short for its function does
// nothing, except that the create records still fill a slot.
void WmfPlayer::Play(uint16_t function, const Params& p) {
  switch (function) {
    case META_SETBKCOLOR:
      if (p.Has(2)) S().bkColor = p.U32(0);
      break;
    case META_SETTEXTCOLOR:
      if (p.Has(2)) S().textColor = p.U32(0);
      break;
    case META_SETBKMODE:
      if (p.Has(1)) S().bkMode = p.U(0);
      break;
    case META_SETMAPMODE:
      if (p.Has(1)) c_.SetMapMode(p.U(0));
      break;
    case META_SETROP2:
      if (p.Has(1)) S().rop2 = p.U(0);
      break;
    case META_SETPOLYFILLMODE:
      if (p.Has(1)) S().polyFillMode = p.U(0);
      break;
    case META_SETSTRETCHBLTMODE:
      if (p.Has(1)) S().stretchMode = p.U(0);
      break;
    case META_SETTEXTALIGN:
      if (p.Has(1)) S().textAlign = p.U(0);
      break;
    case META_SETWINDOWORG:
      // Word 0 is y and word 1 is x, hence the swapped order here and in the window records below.
      if (p.Has(2)) c_.SetWindowOrg(p.S(1), p.S(0));
      break;
    case META_SETWINDOWEXT:
      if (p.Has(2)) c_.SetWindowExt(p.S(1), p.S(0));
      break;
    case META_OFFSETWINDOWORG:
      if (p.Has(2)) c_.OffsetWindowOrg(p.S(1), p.S(0));
      break;
    case META_SCALEWINDOWEXT:
      // The words run y divisor, y factor, x divisor, x factor, and reading them backwards gives
      // the argument order of ScaleWindowExtEx.
      if (p.Has(4)) c_.ScaleWindowExt(p.S(3), p.S(2), p.S(1), p.S(0));
      break;
    // The viewport records are left out: the picture's window is fitted to the target.
    case META_SAVEDC: c_.Save(); break;
    case META_RESTOREDC:
      // Read as signed, because RestoreDC counts a negative number back from the current state.
      if (p.Has(1)) c_.Restore(p.S(0));
      break;
    case META_MOVETO:
      if (p.Has(2)) c_.MoveTo(p.Point(0));
      break;
    case META_LINETO:
      if (p.Has(2)) c_.LineTo(p.Point(0));
      break;
    case META_RECTANGLE:
      // The words are bottom, right, top, left, so Point(2) is the top left corner and Point(0)
      // the bottom right one.
      if (p.Has(4)) c_.Rectangle(p.Point(2), p.Point(0));
      break;
    case META_ELLIPSE:
      if (p.Has(4)) c_.Ellipse(p.Point(2), p.Point(0));
      break;
    case META_ROUNDRECT:
      // Words 0 and 1 are the height and width of the corner ellipse, sizes rather than a point.
      if (p.Has(6)) c_.RoundRect(p.Point(4), p.Point(2), p.S(1), p.S(0));
      break;
    case META_ARC:
    case META_PIE:
    case META_CHORD:
      if (p.Has(8)) {
        const ArcKind kind = function == META_ARC ? ArcKind::Arc : function == META_PIE ? ArcKind::Pie : ArcKind::Chord;
        // Words 6 and 7 and words 4 and 5 are the corners of the ellipse's box, words 2 and 3 the
        // start point and words 0 and 1 the end point.
        c_.ArcShape(kind, p.Point(6), p.Point(4), p.Point(2), p.Point(0));
      }
      break;
    case META_POLYGON: Points(p, true); break;
    case META_POLYLINE: Points(p, false); break;
    case META_POLYPOLYGON: PolyPolygon(p); break;
    case META_SETPIXEL:
      // The colour fills words 0 and 1, and the position follows it.
      if (p.Has(4)) c_.SetPixel(p.Point(2), p.U32(0));
      break;
    case META_TEXTOUT: TextOut(p); break;
    case META_EXTTEXTOUT: ExtTextOut(p); break;
    case META_PATBLT:
      // The raster operation comes first, then height and width, then the position.
      if (p.Has(6)) c_.PatBlt(p.Point(4), p.Point(2), p.U32(0));
      break;
    case META_INTERSECTCLIPRECT:
      if (p.Has(4)) c_.IntersectClipRect(p.Point(2), p.Point(0));
      break;
    case META_EXCLUDECLIPRECT:
      if (p.Has(4)) c_.ExcludeClipRect(p.Point(2), p.Point(0));
      break;
    case META_OFFSETCLIPRGN:
      if (p.Has(2)) c_.OffsetClipRegion(p.Point(0));
      break;
    case META_SELECTCLIPREGION:
      // Unlike Select, this passes null on to the canvas when the index names no region, instead
      // of ignoring the record.
      if (p.Has(1)) c_.SelectClipRegion(ObjectAs<RegionDesc>(p.U(0)), RGN_COPY);
      break;
    case META_FILLREGION:
      if (p.Has(2)) {
        const auto* region = ObjectAs<RegionDesc>(p.U(0));
        const auto* brush = ObjectAs<BrushDesc>(p.U(1));
        if (region && brush) c_.FillRegion(*region, *brush);
      }
      break;
    case META_PAINTREGION:
      if (p.Has(1))
        if (const auto* region = ObjectAs<RegionDesc>(p.U(0))) c_.FillRegion(*region, S().brush);
      break;
    case META_FRAMEREGION:
      if (p.Has(4)) {
        const auto* region = ObjectAs<RegionDesc>(p.U(0));
        const auto* brush = ObjectAs<BrushDesc>(p.U(1));
        // Word 3 is the frame's width and word 2 its height.
        if (region && brush) c_.FrameRegion(*region, *brush, p.S(3), p.S(2));
      }
      break;
    case META_INVERTREGION:
      if (p.Has(1))
        if (const auto* region = ObjectAs<RegionDesc>(p.U(0))) c_.InvertRegion(*region);
      break;
    case META_SELECTOBJECT:
      if (p.Has(1)) Select(p.U(0));
      break;
    case META_SELECTPALETTE:
      if (p.Has(1))
        if (const auto* palette = ObjectAs<std::shared_ptr<PaletteDesc>>(p.U(0))) S().palette = *palette;
      break;
    case META_DELETEOBJECT:
      // The slot is only emptied, not erased from the table, so the indexes behind it do not move.
      if (p.Has(1) && p.U(0) < objects_.size()) objects_[p.U(0)] = std::monostate{};
      break;
    case META_CREATEPENINDIRECT:
      // Words are style, width, an unread second half of the width point, and the colour in words
      // 3 and 4.
      if (p.Has(5))
        AddObject(PenDesc{p.U(0), double(std::abs(int(p.S(1)))), p.U32(3)});
      else
        AddObject(UnusableObject{});
      break;
    case META_CREATEBRUSHINDIRECT:
      // Words are style, the colour in words 1 and 2, and the hatch.
      if (p.Has(4))
        AddObject(BrushDesc{p.U(0), p.U32(1), p.U(3), nullptr});
      else
        AddObject(UnusableObject{});
      break;
    case META_CREATEFONTINDIRECT: CreateFont(p); break;
    case META_CREATEPALETTE: CreatePalette(p); break;
    case META_SETPALENTRIES: SetPaletteEntries(p); break;
    case META_RESIZEPALETTE:
      // Entries that remain keep their colours and added ones are black. The selected palette is
      // shared with its table slot, which changes too.
      if (p.Has(1) && S().palette) S().palette->entries.resize(p.U(0), PALETTEENTRY{0, 0, 0, 0});
      break;
    case META_CREATEREGION: CreateRegion(p); break;
    case META_DIBCREATEPATTERNBRUSH: CreateDibPatternBrush(p); break;
    case META_CREATEPATTERNBRUSH:  // an old device bitmap: drawn as a plain black fill
      AddObject(BrushDesc{BS_SOLID, RGB(0, 0, 0), 0, nullptr});
      break;
    case META_STRETCHDIB:
      // Words 0 and 1 are the raster operation, 2 the colour usage, 3 to 6 the source height,
      // width, y and x, 7 to 10 the same four for the destination. The bitmap starts at byte 22.
      if (p.Has(11)) Dib(p, 22, p.Point(9), p.Point(7), p.S(6), p.S(5), p.S(4), p.S(3), p.U32(0), p.U(2), false);
      break;
    case META_DIBSTRETCHBLT:
      // Without a bitmap the record has an extra word 6 in front of the destination, so its size
      // and position sit one word later than in the branch below.
      if (p.Words() == 11) {  // without a bitmap: a pattern fill
        c_.PatBlt(p.Point(9), p.Point(7), p.U32(0));
      } else if (p.Has(10)) {
        // This record has no usage word, so the bitmap's colour table is taken as RGB values.
        Dib(p, 20, p.Point(8), p.Point(6), p.S(5), p.S(4), p.S(3), p.S(2), p.U32(0), DIB_RGB_COLORS, true);
      }
      break;
    case META_DIBBITBLT:
      // Here too a record without a bitmap has an extra word, in front of the size.
      if (p.Words() == 9) {
        c_.PatBlt(p.Point(7), p.Point(5), p.U32(0));
      } else if (p.Has(8)) {
        // Nothing is stretched in this record: the one size serves both source and destination.
        const DPoint size = p.Point(4);
        Dib(p, 16, p.Point(6), size, p.S(3), p.S(2), int(size.x), int(size.y), p.U32(0), DIB_RGB_COLORS, true);
      }
      break;
    case META_REALIZEPALETTE:
    default: break;  // records the program's pictures do not need
  }
}

// Widens the box the drawing reaches (for metafiles that set no window).
void AddExtent(WmfExtent& e, DPoint p) {
  // The first point sets all four edges. Widening a box of zeros instead would always pull the
  // origin into it.
  if (!e.hasDrawing) {
    e.left = e.right = p.x;
    e.top = e.bottom = p.y;
    e.hasDrawing = true;
    return;
  }
  e.left = std::min(e.left, p.x);
  e.right = std::max(e.right, p.x);
  e.top = std::min(e.top, p.y);
  e.bottom = std::max(e.bottom, p.y);
}

}  // namespace

// Each call starts with an empty object table. State set by the records stays in the canvas
// afterwards, as nothing is restored here.
void PlayWmfRecords(Canvas& canvas, std::string_view metafile) {
  WmfPlayer player(canvas);
  ForEachRecord(metafile, [&](uint16_t function, const Params& p) { player.Play(function, p); });
}

// Reads the metafile without drawing, to find its window and the box its shapes reach. Coordinates
// are taken as they stand in the records, with no mapping applied, and only the records listed
// below widen the box: text, single pixels and pattern fills without a bitmap record do not.
WmfExtent ScanWmf(std::string_view metafile) {
  WmfExtent e;
  bool hasOrg = false;
  ForEachRecord(metafile, [&](uint16_t function, const Params& p) {
    switch (function) {
      case META_SETWINDOWORG:
        // Only the first origin counts; later ones do not move the picture's window.
        if (!hasOrg && p.Has(2)) {
          e.windowOrg = p.Point(0);
          hasOrg = true;
        }
        break;
      case META_SETWINDOWEXT:
        // The first extent with two non-zero sides counts. One with a zero side spans no area, so
        // the search goes on to the next.
        if (!e.hasWindowExt && p.Has(2) && p.S(0) != 0 && p.S(1) != 0) {
          e.windowExt = p.Point(0);
          e.hasWindowExt = true;
        }
        break;
      case META_MOVETO:
      case META_LINETO:
        if (p.Has(2)) AddExtent(e, p.Point(0));
        break;
      case META_RECTANGLE:
      case META_ELLIPSE:
        if (p.Has(4)) AddExtent(e, p.Point(0)), AddExtent(e, p.Point(2));
        break;
      case META_ROUNDRECT:
        // Words 0 and 1 are the corner size and must not be taken for a point.
        if (p.Has(6)) AddExtent(e, p.Point(2)), AddExtent(e, p.Point(4));
        break;
      case META_ARC:
      case META_PIE:
      case META_CHORD:
        // Only the ellipse's box counts. The start and end points in words 0 to 3 merely give
        // directions and may lie far outside the drawing.
        if (p.Has(8)) AddExtent(e, p.Point(4)), AddExtent(e, p.Point(6));
        break;
      case META_POLYGON:
      case META_POLYLINE:
        // The count is checked against the record's length as in Points, so a polygon the player
        // skips does not widen the box either.
        if (p.Has(1) && p.Has(1 + 2 * size_t(p.U(0))))
          for (size_t i = 0; i < p.U(0); ++i) AddExtent(e, p.PointXY(1 + 2 * i));
        break;
      case META_POLYPOLYGON:
        if (p.Has(1) && p.Has(1 + size_t(p.U(0)))) {
          size_t total = 0;
          for (size_t i = 0; i < p.U(0); ++i) total += p.U(1 + i);
          // The points of all polygons form one run behind the counts, so they can be visited
          // without regard to which polygon they belong to.
          const size_t first = 1 + p.U(0);
          if (p.Has(first + 2 * total))
            for (size_t i = 0; i < total; ++i) AddExtent(e, p.PointXY(first + 2 * i));
        }
        break;
      case META_STRETCHDIB:
        if (p.Has(11)) {
          const DPoint at = p.Point(9), size = p.Point(7);
          // A negative size is fine, as AddExtent sorts the edges: x 100 with width -40 gives 60
          // to 100.
          AddExtent(e, at), AddExtent(e, {at.x + size.x, at.y + size.y});
        }
        break;
      case META_DIBSTRETCHBLT:
        if (p.Has(10)) {
          // The same one-word shift as in Play for a record of exactly 11 words, which has no
          // bitmap.
          const size_t w = p.Words() == 11 ? 7 : 6;
          const DPoint at = p.Point(w + 2), size = p.Point(w);
          AddExtent(e, at), AddExtent(e, {at.x + size.x, at.y + size.y});
        }
        break;
      default: break;
    }
  });
  // Without an origin record the window starts at 0, 0, the default of a device context.
  if (!hasOrg) e.windowOrg = {0, 0};
  return e;
}

}  // namespace kv::meta
