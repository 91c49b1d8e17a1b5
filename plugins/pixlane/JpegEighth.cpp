// The scan of a JPEG file decoded at one eighth on several threads. The pixel arithmetic
// is the library's at this scale (the 1 x 1 transform, but the reduced 2 x 2 one for the
// colour blocks of 4:2:0 files; the library's fixed-point colour conversion), so a
// picture comes out as the library would give it.
#include "plugins/pixlane/JpegEighth.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/PictureAccess.h"

namespace kv::pixlane {

namespace {

constexpr int kLookBits = 12;
// Below this much scan data a second thread costs more than it saves.
constexpr size_t kLeastPartBytes = 64 * 1024;
constexpr int kMostThreads = 16;
// Parts per thread: threads take the next part as they finish one, so a processor busy
// with something else holds up only a small share.
constexpr size_t kPartsPerThread = 4;

// Zigzag position to natural position. Damaged data can run past the last coefficient;
// the library's table sends those to the last one, and so does this one.
constexpr uint8_t kNaturalOrder[80] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33,
                                       40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36,
                                       29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54,
                                       47, 55, 62, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

// --- Huffman tables -------------------------------------------------------------------

struct HuffDecoder {
  // By the next kLookBits bits: (code length << 8) | value, 0 where the code is longer.
  uint16_t look[1 << kLookBits];
  // AC tables: (code length + extra bits << 8) | value where both fit in kLookBits, else 0.
  uint16_t skip[1 << kLookBits];
  int32_t maxcode[18];
  int32_t valoffset[18];
  uint8_t values[256];

  // False for a table the library would refuse.
  bool Build(const JpegHuffmanTable& t, bool dc);
  // A code longer than kLookBits from the buffer's top bits: (length << 8) | value, or -1.
  int Slow(uint64_t bits) const {
    for (int l = kLookBits + 1; l <= 16; ++l) {
      const int32_t code = int32_t(bits >> (64 - l));
      if (code <= maxcode[l]) return (l << 8) | values[(code + valoffset[l]) & 0xFF];
    }
    return -1;
  }
};

bool HuffDecoder::Build(const JpegHuffmanTable& t, bool dc) {
  uint8_t sizes[257];
  int count = 0;
  for (int l = 1; l <= 16; ++l) {
    if (count + t.bits[l] > 256) return false;
    for (int i = 0; i < t.bits[l]; ++i) sizes[count++] = uint8_t(l);
  }
  sizes[count] = 0;
  uint32_t codes[256];
  uint32_t code = 0;
  int si = sizes[0];
  for (int p = 0; sizes[p];) {
    while (sizes[p] == si) codes[p++] = code++;
    // The last code of a length must not be all ones.
    if (code >= (uint32_t(1) << si)) return false;
    code <<= 1;
    ++si;
  }
  for (int l = 1, p = 0; l <= 16; ++l) {
    if (t.bits[l]) {
      valoffset[l] = p - int32_t(codes[p]);
      p += t.bits[l];
      maxcode[l] = int32_t(codes[p - 1]);
    } else {
      maxcode[l] = -1;
    }
  }
  valoffset[17] = 0;
  maxcode[17] = 0xFFFFF;
  if (dc)
    for (int i = 0; i < count; ++i)
      if (t.values[i] > 15) return false;
  std::memcpy(values, t.values, sizeof values);
  std::memset(look, 0, sizeof look);
  std::memset(skip, 0, sizeof skip);
  for (int l = 1, p = 0; l <= kLookBits; ++l)
    for (int i = 0; i < t.bits[l]; ++i, ++p) {
      const int extra = t.values[p] & 15;
      const uint32_t first = codes[p] << (kLookBits - l);
      for (uint32_t n = 0; n < (uint32_t(1) << (kLookBits - l)); ++n) {
        look[first + n] = uint16_t((l << 8) | t.values[p]);
        if (l + extra <= kLookBits) skip[first + n] = uint16_t(((l + extra) << 8) | t.values[p]);
      }
    }
  return true;
}

// --- Reading the entropy-coded bytes --------------------------------------------------

// Whether any of the eight bytes is 0xFF.
inline bool HasFF(uint64_t word) { return (((~word) - 0x0101010101010101ull) & word & 0x8080808080808080ull) != 0; }

// Bits of the scan, most significant first, with stuffed bytes taken out. At a marker
// (or the end of the file) it goes on with zero bits and notes where the data ended, so
// a decode can tell whether it needed bits that are not there. Codes are read through
// LocalBits.
class BitReader {
 public:
  BitReader() = default;
  BitReader(const uint8_t* p, const uint8_t* end) : p_(p), end_(end) {}

  // Data bits taken since the start.
  uint64_t Position() const { return loaded_ - uint64_t(count_); }
  bool Overran() const { return Position() > dataEnd_; }
  bool NearEnd() const { return Position() + 16 > dataEnd_; }
  // The next byte not yet loaded, and the marker met (null until then).
  const uint8_t* Next() const { return p_; }
  const uint8_t* Marker() const { return marker_; }

 private:
  friend class LocalBits;
  // Loads whole bytes at once while no 0xFF is among the next eight; false where they
  // must be taken one by one. The bits below the count are the next bytes' own, so
  // loading them again later changes nothing.
  static bool LoadWholeBytes(const uint8_t*& p, const uint8_t* end, uint64_t& buf, int& count, uint64_t& loaded) {
    if (end - p < 8) return false;
    uint64_t word;
    std::memcpy(&word, p, 8);
    word = __builtin_bswap64(word);
    if (HasFF(word)) return false;
    buf |= word >> count;
    const int take = (63 - count) >> 3;
    p += take;
    count += take * 8;
    loaded += uint64_t(take) * 8;
    return true;
  }
  __attribute__((noinline)) void RefillByBytes() {
    buf_ = count_ ? buf_ & ~(~uint64_t(0) >> count_) : 0;
    while (count_ <= 56) {
      uint64_t byte = 0;
      if (!marker_) {
        if (p_ >= end_) {
          marker_ = end_;
          dataEnd_ = loaded_;
        } else if (*p_ != 0xFF) {
          byte = *p_++;
        } else {
          // 0xFF, any fill bytes, then 0 is a data byte 0xFF; anything else a marker.
          const uint8_t* q = p_ + 1;
          while (q < end_ && *q == 0xFF) ++q;
          if (q < end_ && *q == 0) {
            byte = 0xFF;
            p_ = q + 1;
          } else {
            marker_ = q < end_ ? p_ : end_;
            dataEnd_ = loaded_;
          }
        }
      }
      buf_ |= byte << (56 - count_);
      count_ += 8;
      loaded_ += 8;
    }
  }

  const uint8_t* p_ = nullptr;
  const uint8_t* end_ = nullptr;
  const uint8_t* marker_ = nullptr;
  uint64_t buf_ = 0;
  int count_ = 0;
  uint64_t loaded_ = 0;
  uint64_t dataEnd_ = UINT64_MAX;
};

// The first marker at or after `p` (its first 0xFF), null when the data holds none;
// `code` is the byte after the 0xFF bytes.
const uint8_t* FindMarker(const uint8_t* p, const uint8_t* end, uint8_t& code) {
  while (p < end) {
    const auto* ff = static_cast<const uint8_t*>(std::memchr(p, 0xFF, size_t(end - p)));
    if (!ff) return nullptr;
    const uint8_t* q = ff + 1;
    while (q < end && *q == 0xFF) ++q;
    if (q >= end) return nullptr;
    if (*q != 0) {
      code = *q;
      return ff;
    }
    p = q + 1;
  }
  return nullptr;
}

bool IsRestart(uint8_t code) { return code >= 0xD0 && code <= 0xD7; }
constexpr uint8_t kEndOfImage = 0xD9;

// --- Blocks ---------------------------------------------------------------------------

inline int Extend(int v, int s) { return v < (1 << (s - 1)) ? v - (1 << s) + 1 : v; }

// The reader's bit buffer in registers through one block's codes, handed back when
// bytes have to be loaded and at the end.
class LocalBits {
 public:
  explicit LocalBits(BitReader& br) : br_(br), buf_(br.buf_), count_(br.count_) {}
  ~LocalBits() { Store(); }
  LocalBits(const LocalBits&) = delete;
  LocalBits& operator=(const LocalBits&) = delete;

  // At least 32 bits ready.
  void Fill() {
    if (count_ >= 32 || (!br_.marker_ && BitReader::LoadWholeBytes(br_.p_, br_.end_, buf_, count_, br_.loaded_)))
      return;
    Store();
    br_.RefillByBytes();
    buf_ = br_.buf_;
    count_ = br_.count_;
  }
  uint64_t Bits() const { return buf_; }
  uint32_t Peek(int n) const { return uint32_t(buf_ >> (64 - n)); }
  void Skip(int n) {
    buf_ <<= n;
    count_ -= n;
  }
  int Take(int n) {
    const int v = int(buf_ >> (64 - n));
    Skip(n);
    return v;
  }

 private:
  void Store() {
    br_.buf_ = buf_;
    br_.count_ = count_;
  }
  BitReader& br_;
  uint64_t buf_;
  int count_;
};

inline int NextCode(LocalBits& br, const HuffDecoder& t) {
  br.Fill();
  const int e = t.look[br.Peek(kLookBits)];
  return e ? e : t.Slow(br.Bits());
}

inline bool ReadDc(BitReader& reader, const HuffDecoder& t, int& diff) {
  LocalBits br(reader);
  const int e = NextCode(br, t);
  if (e < 0) return false;
  br.Skip(e >> 8);
  const int s = e & 15;
  diff = s ? Extend(br.Take(s), s) : 0;
  return true;
}

// The AC codes of a block whose AC values are not needed, as the library steps over them.
inline bool SkipAc(BitReader& reader, const HuffDecoder& t) {
  LocalBits br(reader);
  for (int k = 1; k < 64;) {
    br.Fill();
    int e = t.skip[br.Peek(kLookBits)];
    int sym;
    if (e) {
      br.Skip(e >> 8);
      sym = e & 0xFF;
    } else {
      e = t.look[br.Peek(kLookBits)];
      if (!e && (e = t.Slow(br.Bits())) < 0) return false;
      br.Skip(e >> 8);
      sym = e & 0xFF;
      br.Skip(sym & 15);
    }
    const int r = sym >> 4;
    if (sym & 15)
      k += r + 1;
    else if (r == 15)
      k += 16;
    else
      break;
  }
  return true;
}

inline bool ReadAc(BitReader& reader, const HuffDecoder& t, int16_t* coef) {
  LocalBits br(reader);
  for (int k = 1; k < 64;) {
    const int e = NextCode(br, t);
    if (e < 0) return false;
    br.Skip(e >> 8);
    const int r = (e >> 4) & 15, s = e & 15;
    if (s) {
      k += r;
      coef[kNaturalOrder[k]] = int16_t(Extend(br.Take(s), s));
      ++k;
    } else if (r == 15) {
      k += 16;
    } else {
      break;
    }
  }
  return true;
}

inline int64_t Descale(int64_t x, int n) { return (x + (int64_t(1) << (n - 1))) >> n; }
inline int64_t OddPart(int64_t z1, int64_t z3, int64_t z5, int64_t z7) {
  return z7 * -5906 + z5 * 6967 + z3 * -10426 + z1 * 29692;
}
inline bool FitsShort(int64_t v) { return v >= -32768 && v <= 32767; }
inline bool FitsInt(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

// Marks colour terms the vector code of the library would not compute alike.
constexpr int32_t kUnusualTerms = INT32_MIN;

// The parts of a colour block's 2 x 2 picture that do not depend on its DC value: the
// odd part of column 0 and of each of the two rows.
void ChromaTerms(const int16_t* coef, const int16_t* q, int32_t* terms) {
  bool usual = true;
  auto deq = [&](int r, int c) {
    const int64_t v = int64_t(coef[r * 8 + c]) * q[r * 8 + c];
    usual = usual && FitsShort(v);
    return v;
  };
  int64_t ws[2][8] = {};
  for (int c : {1, 3, 5, 7}) {
    const int64_t even = deq(0, c) * (int64_t(1) << 15);
    const int64_t odd = OddPart(deq(1, c), deq(3, c), deq(5, c), deq(7, c));
    ws[0][c] = Descale(even + odd, 13);
    ws[1][c] = Descale(even - odd, 13);
    usual = usual && FitsInt(even + odd) && FitsInt(even - odd) && FitsShort(ws[0][c]) && FitsShort(ws[1][c]);
  }
  const int64_t t[3] = {OddPart(deq(1, 0), deq(3, 0), deq(5, 0), deq(7, 0)),
                        OddPart(ws[0][1], ws[0][3], ws[0][5], ws[0][7]),
                        OddPart(ws[1][1], ws[1][3], ws[1][5], ws[1][7])};
  for (int i = 0; i < 3; ++i) {
    usual = usual && t[i] >= INT32_MIN + 1 && t[i] <= INT32_MAX;
    terms[i] = int32_t(t[i]);
  }
  if (!usual) terms[0] = kUnusualTerms;
}

// The library's limit after an inverse transform: ten bits wrap, then 0..255.
inline uint8_t AfterTransform(int64_t v) {
  int x = int(v & 1023);
  if (x >= 512) x -= 1024;
  return uint8_t(std::clamp(x + 128, 0, 255));
}

// --- The scan -------------------------------------------------------------------------

struct Scan {
  HuffDecoder dcTables[3];
  HuffDecoder acTables[3];
  int blocks = 0;  // per MCU
  uint8_t comp[10] = {};
  const HuffDecoder* dc[10] = {};
  const HuffDecoder* ac[10] = {};
  bool chromaIdct = false;  // 4:2:0: the colour blocks keep their low coefficients
  int termsPerMcu = 0;
  int16_t q[3][64] = {};  // the library multiplies by 16-bit quantisers
  int lumaH = 1, lumaV = 1;
  int components = 1;
  int mcusPerRow = 0;
  uint64_t mcus = 0;
  unsigned restart = 0;
  int outW = 0, outH = 0;
};

// What one thread found, MCU by MCU.
struct Log {
  std::vector<uint64_t> pos;   // data bits from the part's start to the MCU's first code
  std::vector<int16_t> dc;     // DC differences, `blocks` per MCU
  std::vector<int32_t> terms;  // colour terms, `termsPerMcu` per MCU
  // MCU indices where a fresh guess begins after a code no table holds.
  std::vector<size_t> breaks;
};

enum class Mcu { Ok, Bad, Overran };

Mcu DecodeMcu(BitReader& br, const Scan& s, Log& log) {
  const size_t dcMark = log.dc.size(), termsMark = log.terms.size();
  bool bad = false;
  for (int b = 0; b < s.blocks && !bad; ++b) {
    int diff = 0;
    if (!ReadDc(br, *s.dc[b], diff)) {
      bad = true;
      break;
    }
    log.dc.push_back(int16_t(diff));
    if (s.chromaIdct && s.comp[b] != 0) {
      int16_t coef[64] = {};
      if (!ReadAc(br, *s.ac[b], coef)) {
        bad = true;
        break;
      }
      int32_t t[3];
      ChromaTerms(coef, s.q[s.comp[b]], t);
      log.terms.insert(log.terms.end(), t, t + 3);
    } else if (!SkipAc(br, *s.ac[b])) {
      bad = true;
    }
  }
  if (!bad && !br.Overran()) return Mcu::Ok;
  log.dc.resize(dcMark);
  log.terms.resize(termsMark);
  // A bad code read partly from the zeros after the data is the data's end.
  return bad && !br.NearEnd() ? Mcu::Bad : Mcu::Overran;
}

// One thread's share of the scan.
struct Part {
  const uint8_t* begin = nullptr;
  const uint8_t* limit = nullptr;   // where the next part begins
  const uint8_t* end = nullptr;     // of the file
  uint64_t dataBytes = 0;           // data bytes in [begin, limit), up to a marker
  const uint8_t* marker = nullptr;  // the first marker in [begin, limit)
  uint8_t markerCode = 0;
  uint64_t base = 0;  // data bits of the scan before `begin`
  BitReader br;
  Log log;
  enum class Stop { Limit, End, Bad } stop = Stop::Limit;
  // With restart markers: the marker this part starts after (none for the first), and
  // for each interval decoded its MCUs and the code of the marker after it.
  const uint8_t* startMarker = nullptr;
  const uint8_t* endMarker = nullptr;
  std::vector<std::pair<uint64_t, uint8_t>> intervals;
};

// Data bytes of a part's own bytes, up to the first marker.
void CountData(Part& part) {
  const uint8_t* p = part.begin;
  const uint8_t* stop = part.limit;
  uint64_t n = 0;
  while (p < stop) {
    const auto* ff = static_cast<const uint8_t*>(std::memchr(p, 0xFF, size_t(stop - p)));
    if (!ff) {
      n += uint64_t(stop - p);
      break;
    }
    n += uint64_t(ff - p);
    const uint8_t* q = ff + 1;
    while (q < part.end && *q == 0xFF) ++q;
    if (q < part.end && *q == 0) {
      ++n;
      p = q + 1;
    } else {
      part.marker = ff;
      part.markerCode = q < part.end ? *q : 0;
      break;
    }
  }
  part.dataBytes = n;
}

// Decodes MCUs until the reader passes the part's limit (the last part: the data's end).
// The first part starts where the scan does; the others start at a guess and begin a new
// guess one bit further on wherever a code fails.
void DecodeSpeculatively(Part& part, const Scan& s, bool first, bool last) {
  CountData(part);
  part.br = BitReader(part.begin, part.end);
  for (;;) {
    if (!last && part.br.Next() > part.limit && part.br.Next() - part.limit > 8) {
      part.stop = Part::Stop::Limit;
      return;
    }
    const BitReader at = part.br;
    const Mcu m = DecodeMcu(part.br, s, part.log);
    if (m == Mcu::Ok) {
      part.log.pos.push_back(at.Position());
      continue;
    }
    part.br = at;
    if (m == Mcu::Overran || first) {
      part.stop = m == Mcu::Overran ? Part::Stop::End : Part::Stop::Bad;
      return;
    }
    LocalBits bits(part.br);
    bits.Fill();
    bits.Skip(1);
    part.log.breaks.push_back(part.log.pos.size());
  }
}

// Decodes the restart intervals that start in the part, each from its own marker.
void DecodeIntervals(Part& part, const Scan& s, const uint8_t* scanStart, bool last) {
  const uint8_t* start = scanStart;
  int expect = 0;
  if (part.begin != scanStart) {
    uint8_t code = 0;
    const uint8_t* mk = FindMarker(part.begin, part.end, code);
    if (!mk || !IsRestart(code) || (!last && mk >= part.limit)) {
      // No interval starts here: the next part's or nobody's.
      part.stop = Part::Stop::End;
      return;
    }
    part.startMarker = mk;
    start = std::find_if(mk + 1, part.end, [](uint8_t b) { return b != 0xFF; }) + 1;
    expect = (code - 0xD0 + 1) & 7;
  }
  for (;;) {
    BitReader br(start, part.end);
    uint64_t count = 0;
    Mcu m = Mcu::Ok;
    while (count < s.restart) {
      const BitReader at = br;
      m = DecodeMcu(br, s, part.log);
      if (m != Mcu::Ok) {
        br = at;
        break;
      }
      part.log.pos.push_back(at.Position());
      ++count;
    }
    uint8_t code = 0;
    const uint8_t* mk = br.Marker();
    if (mk && mk < part.end) {
      const uint8_t* q = mk + 1;
      while (*q == 0xFF) ++q;
      code = *q;
    } else if (!mk) {
      mk = FindMarker(br.Next(), part.end, code);
    } else {
      mk = nullptr;
    }
    part.intervals.emplace_back(count, code);
    part.endMarker = mk;
    if (!mk || !IsRestart(code)) {
      // The scan's end: the last interval may be short; a bad code only counts if the
      // MCUs it cut off are needed, which the join decides.
      part.stop = m == Mcu::Bad ? Part::Stop::Bad : Part::Stop::End;
      return;
    }
    if (count < s.restart || code != 0xD0 + expect) {
      part.stop = Part::Stop::Bad;
      return;
    }
    expect = (expect + 1) & 7;
    start = std::find_if(mk + 1, part.end, [](uint8_t b) { return b != 0xFF; }) + 1;
    if (!last && mk >= part.limit) {
      part.stop = Part::Stop::Limit;
      return;
    }
  }
}

struct Segment {
  const Part* part;
  size_t from, to;               // MCU records of the part
  uint64_t first = 0;            // the picture's MCU number of the first
  uint16_t pred[3] = {0, 0, 0};  // DC values before it
};

// The first fresh guess after MCU record `from`; none: SIZE_MAX. A guess begun after the
// last record (its code failed, the part ended before another fell into step) cuts the
// chain too: the reader no longer stands where that record ended.
size_t FirstBreakAfter(const Log& log, size_t from) {
  for (size_t b : log.breaks)
    if (b > from) return b;
  return SIZE_MAX;
}

// Joins the parts of a scan without restart markers: each part's decode, true from where
// it fell into step, is carried on past its limit until it meets a later part's steps
// (the next one's, as a rule; a part that never fell into step is decoded over).
bool JoinSpeculative(std::vector<Part>& parts, const Scan& s, std::vector<Segment>& segments) {
  for (size_t i = 1; i < parts.size(); ++i) parts[i].base = parts[i - 1].base + 8 * parts[i - 1].dataBytes;
  uint64_t have = 0;
  size_t from = 0;
  for (size_t i = 0; i < parts.size();) {
    Part& p = parts[i];
    const size_t cut = FirstBreakAfter(p.log, from);
    size_t to = std::min(cut, p.log.pos.size());
    size_t met = 0, next = 0;  // the part met and its first MCU in step
    if (cut == SIZE_MAX && p.stop == Part::Stop::Limit) {
      size_t k = i + 1, j = 0;
      while (k < parts.size() && have + (p.log.pos.size() - from) < s.mcus) {
        const Part& nx = parts[k];
        const uint64_t at = p.base + p.br.Position();
        while (j < nx.log.pos.size() && nx.base + nx.log.pos[j] < at) ++j;
        if (j < nx.log.pos.size() && nx.base + nx.log.pos[j] == at) {
          met = k;
          next = j;
          break;
        }
        if (j == nx.log.pos.size() && nx.stop == Part::Stop::Limit) {
          ++k;
          j = 0;
          continue;
        }
        const BitReader before = p.br;
        if (DecodeMcu(p.br, s, p.log) != Mcu::Ok) {
          p.br = before;
          break;
        }
        p.log.pos.push_back(before.Position());
      }
      to = p.log.pos.size();
    }
    segments.push_back({&p, from, to});
    have += to - from;
    if (have >= s.mcus) break;
    if (!met) return false;
    i = met;
    from = next;
  }
  if (have < s.mcus) return false;
  // The scan must end in the end-of-image marker, as the library's finish expects.
  for (const Part& p : parts)
    if (p.marker) return p.markerCode == kEndOfImage;
  return false;
}

// Joins the parts of a scan with restart markers: each must begin at the marker where the
// one before ended.
bool JoinIntervals(const std::vector<Part>& parts, const Scan& s, std::vector<Segment>& segments) {
  uint64_t have = 0;
  const uint8_t* lastEnd = nullptr;
  for (size_t i = 0; i < parts.size(); ++i) {
    const Part& p = parts[i];
    if (i > 0 && p.intervals.empty()) continue;
    if (i > 0 && p.startMarker != lastEnd) return false;
    lastEnd = p.endMarker;
    for (const auto& [count, code] : p.intervals) {
      if (have + count >= s.mcus) {
        segments.push_back({&p, 0, p.log.pos.size()});
        // The interval that holds the last MCU must be followed by the end of the image.
        return code == kEndOfImage;
      }
      have += count;
    }
    segments.push_back({&p, 0, p.log.pos.size()});
    if (p.stop != Part::Stop::Limit) return false;
  }
  return false;
}

// --- Pixels ---------------------------------------------------------------------------

struct YccTables {
  int crR[256], cbB[256], crG[256], cbG[256];
  YccTables() {
    constexpr int kOneHalf = 1 << 15;
    auto fix = [](double v) { return int(v * 65536 + 0.5); };
    for (int i = 0; i < 256; ++i) {
      const int x = i - 128;
      crR[i] = (fix(1.40200) * x + kOneHalf) >> 16;
      cbB[i] = (fix(1.77200) * x + kOneHalf) >> 16;
      crG[i] = -fix(0.71414) * x;
      cbG[i] = -fix(0.34414) * x + kOneHalf;
    }
  }
};

inline uint8_t Clamp255(int v) { return uint8_t(std::clamp(v, 0, 255)); }

inline void PutYcc(const YccTables& t, uint8_t* px, int y, int cb, int cr) {
  px[0] = Clamp255(y + t.cbB[cb]);
  px[1] = Clamp255(y + ((t.cbG[cb] + t.crG[cr]) >> 16));
  px[2] = Clamp255(y + t.crR[cr]);
}

// One block's 1 x 1 picture.
inline uint8_t DcSample(int16_t dc, int16_t q) { return AfterTransform(Descale(int64_t(dc) * q, 3)); }

// Numbers the segments' MCUs and works out the DC values each segment starts from, so
// that the segments can be drawn apart; false when the MCUs fall short.
bool Chain(std::vector<Segment>& segments, const Scan& s) {
  uint16_t pred[3] = {0, 0, 0};
  uint64_t m = 0;
  for (Segment& seg : segments) {
    seg.first = m;
    seg.to = seg.from + size_t(std::min<uint64_t>(seg.to - seg.from, s.mcus - m));
    std::copy_n(pred, 3, seg.pred);
    const int16_t* d = seg.part->log.dc.data() + seg.from * size_t(s.blocks);
    for (size_t r = seg.from; r < seg.to; ++r, ++m)
      for (int b = 0; b < s.blocks; ++b, ++d) {
        if (b == 0 && s.restart && m % s.restart == 0) pred[0] = pred[1] = pred[2] = 0;
        pred[s.comp[b]] = uint16_t(pred[s.comp[b]] + uint16_t(*d));
      }
  }
  return m == s.mcus;
}

// Writes the MCUs of one segment into the picture, adding up the DC differences.
bool Render(const Segment& seg, const Scan& s, Raster& out) {
  static const YccTables ycc;
  uint16_t pred[3] = {seg.pred[0], seg.pred[1], seg.pred[2]};
  int16_t dcv[10];
  uint64_t m = seg.first;
  const Log& log = seg.part->log;
  for (size_t r = seg.from; r < seg.to; ++r, ++m) {
    if (s.restart && m % s.restart == 0) pred[0] = pred[1] = pred[2] = 0;
    const int16_t* d = &log.dc[r * size_t(s.blocks)];
    for (int b = 0; b < s.blocks; ++b) {
      pred[s.comp[b]] = uint16_t(pred[s.comp[b]] + uint16_t(d[b]));
      dcv[b] = int16_t(pred[s.comp[b]]);
    }
    const int mx = int(m % uint64_t(s.mcusPerRow)), my = int(m / uint64_t(s.mcusPerRow));
    if (s.components == 1) {
      out.Row(my)[mx] = DcSample(dcv[0], s.q[0][0]);
      continue;
    }
    const int x0 = mx * s.lumaH, y0 = my * s.lumaV;
    const int lumaBlocks = s.lumaH * s.lumaV;
    if (!s.chromaIdct) {
      const int cb = DcSample(dcv[lumaBlocks], s.q[1][0]), cr = DcSample(dcv[lumaBlocks + 1], s.q[2][0]);
      for (int j = 0; j < s.lumaV; ++j)
        for (int i = 0; i < s.lumaH; ++i)
          if (x0 + i < s.outW && y0 + j < s.outH)
            PutYcc(ycc, out.Row(y0 + j) + 3 * (x0 + i), DcSample(dcv[j * s.lumaH + i], s.q[0][0]), cb, cr);
      continue;
    }
    // 4:2:0: each colour block gives 2 x 2 samples through the reduced transform.
    const int32_t* t = &log.terms[r * size_t(s.termsPerMcu)];
    uint8_t chroma[2][2][2];  // component, row, column
    for (int c = 0; c < 2; ++c, t += 3) {
      if (t[0] == kUnusualTerms) return false;
      const int64_t dcq = int64_t(dcv[4 + c]) * s.q[1 + c][0];
      const int64_t ws[2] = {Descale(dcq * (int64_t(1) << 15) + t[0], 13),
                             Descale(dcq * (int64_t(1) << 15) - t[0], 13)};
      const int64_t dcEven = dcq * (int64_t(1) << 15);
      if (!FitsShort(dcq) || !FitsInt(dcEven + t[0]) || !FitsInt(dcEven - t[0]) || !FitsShort(ws[0]) ||
          !FitsShort(ws[1]))
        return false;
      for (int row = 0; row < 2; ++row) {
        // The library's vector code limits these samples by saturation, not wrapping.
        const int64_t even = ws[row] * (int64_t(1) << 15);
        if (!FitsInt(even + t[1 + row]) || !FitsInt(even - t[1 + row])) return false;
        chroma[c][row][0] = Clamp255(int(Descale(even + t[1 + row], 20)) + 128);
        chroma[c][row][1] = Clamp255(int(Descale(even - t[1 + row], 20)) + 128);
      }
    }
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i)
        if (x0 + i < s.outW && y0 + j < s.outH)
          PutYcc(ycc, out.Row(y0 + j) + 3 * (x0 + i), DcSample(dcv[j * 2 + i], s.q[0][0]), chroma[0][j][i],
                 chroma[1][j][i]);
  }
  return true;
}

bool SetUp(const JpegScanLayout& l, Scan& s) {
  if (l.width <= 0 || l.height <= 0) return false;
  if (l.components == 3) {
    if (l.lumaH < 1 || l.lumaH > 2 || l.lumaV < 1 || l.lumaV > 2) return false;
  } else if (l.components != 1) {
    return false;
  }
  s.components = l.components;
  s.lumaH = l.components == 3 ? l.lumaH : 1;
  s.lumaV = l.components == 3 ? l.lumaV : 1;
  for (int c = 0; c < l.components; ++c) {
    if (!s.dcTables[c].Build(l.dc[c], true) || !s.acTables[c].Build(l.ac[c], false)) return false;
    for (int k = 0; k < 64; ++k) s.q[c][k] = int16_t(l.quant[c][k]);
  }
  auto add = [&](int c) {
    s.comp[s.blocks] = uint8_t(c);
    s.dc[s.blocks] = &s.dcTables[c];
    s.ac[s.blocks] = &s.acTables[c];
    ++s.blocks;
  };
  for (int i = 0; i < s.lumaH * s.lumaV; ++i) add(0);
  if (l.components == 3) add(1), add(2);
  s.chromaIdct = l.components == 3 && s.lumaH == 2 && s.lumaV == 2;
  s.termsPerMcu = s.chromaIdct ? 6 : 0;
  s.outW = (l.width + 7) / 8;
  s.outH = (l.height + 7) / 8;
  s.mcusPerRow = (l.width + 8 * s.lumaH - 1) / (8 * s.lumaH);
  s.mcus = uint64_t(s.mcusPerRow) * uint64_t((l.height + 8 * s.lumaV - 1) / (8 * s.lumaV));
  s.restart = l.restartInterval;
  return true;
}

bool DecodeEighthScan(Bytes data, const JpegScanLayout& layout, size_t partBytes, Raster& out) {
  if (layout.scanStart >= data.size()) return false;
  auto scan = std::make_unique<Scan>();
  Scan& s = *scan;
  if (!SetUp(layout, s)) return false;

  // Parts of about equal size; the scan runs to the end-of-image marker, usually the
  // file's last two bytes.
  const uint8_t* start = data.data() + layout.scanStart;
  const uint8_t* end = data.data() + data.size();
  size_t scanBytes = size_t(end - start);
  if (scanBytes >= 2 && end[-2] == 0xFF && end[-1] == kEndOfImage) scanBytes -= 2;
  const int threads = std::min(kv::pic::UsableCores(), kMostThreads);
  size_t count = partBytes ? std::max<size_t>(1, (scanBytes + partBytes - 1) / partBytes)
                           : std::clamp<size_t>(scanBytes / kLeastPartBytes, 1, size_t(threads) * kPartsPerThread);
  count = std::min<size_t>(count, 256);
  std::vector<Part> parts(count);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* b = start + scanBytes * i / count;
    // Never start inside a run of 0xFF bytes or on the byte after one.
    while (i > 0 && b < end && b[-1] == 0xFF) ++b;
    parts[i].begin = i > 0 ? std::max(b, parts[i - 1].begin) : start;
    parts[i].end = end;
  }
  for (size_t i = 0; i < count; ++i) parts[i].limit = i + 1 < count ? parts[i + 1].begin : end;
  const size_t expected = size_t(s.mcus / count) + 16;
  // Nothing may be thrown out of a thread; memory running short fails the decode.
  std::atomic<bool> ok{true};
  std::atomic<size_t> nextPart{0};
  kv::pic::ParallelRows(int(std::min<size_t>(count, size_t(threads))), size_t(1) << 20, [&](int, int) {
    try {
      for (size_t i; (i = nextPart++) < count;) {
        Part& part = parts[i];
        part.log.pos.reserve(expected);
        part.log.dc.reserve(expected * size_t(s.blocks));
        part.log.terms.reserve(expected * size_t(s.termsPerMcu));
        if (s.restart)
          DecodeIntervals(part, s, start, i + 1 == count);
        else
          DecodeSpeculatively(part, s, i == 0, i + 1 == count);
      }
    } catch (...) {
      ok = false;
    }
  });
  if (!ok) return false;

  std::vector<Segment> segments;
  if (!(s.restart ? JoinIntervals(parts, s, segments) : JoinSpeculative(parts, s, segments))) return false;

  const bool grey = s.components == 1;
  Raster r;
  if (!r.AllocateForEveryRow(s.outW, s.outH, grey ? 8 : 24, grey ? 256 : 0)) return false;
  if (grey) {
    RGBQUAD* table = r.Colors();
    for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  }
  if (!Chain(segments, s)) return false;
  r.ChargeAllRows();
  kv::pic::ParallelRows(int(segments.size()), size_t(1) << 20, [&](int first, int last) {
    for (int i = first; i < last; ++i)
      if (!Render(segments[size_t(i)], s, r)) ok = false;
  });
  if (!ok) return false;
  for (int y = 0; y < s.outH; ++y) r.ClearPadding(y);
  out = std::move(r);
  return true;
}

}  // namespace

bool DecodeJpegEighthScan(Bytes data, const JpegScanLayout& layout, size_t partBytes, Raster& out) {
  try {
    return DecodeEighthScan(data, layout, partBytes, out);
  } catch (const kv::PictureTooLarge&) {
    throw;  // the picture's budget is spent: the library's way would be refused too
  } catch (...) {
    return false;  // memory ran short; the library may still manage
  }
}

}  // namespace kv::pixlane
