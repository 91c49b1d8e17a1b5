// JPEG over libjpeg-turbo. The library reports fatal errors through error_exit, which
// must not return; ours jumps back to the call that started the work, so a damaged file
// ends in a failure result instead of ending the process.
#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "foundation/PictureFileInfo.h"
#include "plugins/PluginInterface.h"
#include "plugins/pixlane/Codecs.h"
#include "plugins/pixlane/JpegEighth.h"
#include "plugins/pixlane/Pixlane.h"

namespace kv::pixlane {

namespace {

// Scans of a progressive file: more than any encoder writes, and fewer the larger the
// picture (each scan passes over all of it), so a crafted file of endless scans cannot
// keep the decoder busy for minutes.
constexpr int kMaxScans = 500;
constexpr int kMinScans = 40;
constexpr uint64_t kScanPixelBudget = 500'000'000;

// Where the file's entropy-coded data lies: one range per scan, from its first byte to the
// next marker other than a restart (so bytes a writer left behind a scan's last block lie
// inside it, and the library reports them as discarded when it skips them).
using ScanRanges = std::vector<std::pair<size_t, size_t>>;

// The real pixel data of a decode as the library consumes it: the scan bytes it has read,
// less the bytes it discarded inside scans, never headers, tables, application segments,
// comments or what follows the picture. Reported to the picture budget as it grows.
struct RealScanData {
  const uint8_t* base = nullptr;
  ScanRanges ranges;
  uint64_t discarded = 0;

  uint64_t ConsumedBefore(size_t pos) const {
    uint64_t bytes = 0;
    for (const auto& [start, end] : ranges) {
      if (start >= pos) break;
      bytes += std::min(end, pos) - start;
    }
    return bytes;
  }
  bool InsideScan(size_t pos) const {
    for (const auto& [start, end] : ranges)
      if (pos >= start && pos < end) return true;
    return false;
  }
  void Observe(j_decompress_ptr cinfo) {
    if (!base || !cinfo->src || !cinfo->src->next_input_byte) return;
    const size_t pos = size_t(cinfo->src->next_input_byte - base);
    const uint64_t consumed = ConsumedBefore(pos);
    NoteRealPixelData(consumed > discarded ? consumed - discarded : 0);
  }
};

struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  bool truncated = false;
  int maxScans = kMaxScans;
  RealScanData* real = nullptr;
};

[[noreturn]] void ErrorExit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  std::longjmp(err->jump, 1);
}

void EmitMessage(j_common_ptr cinfo, int level) {
  // Warnings about damaged data are tolerated as every viewer does, except where the
  // data ends before the picture does (the end of the file, or an end marker in the
  // middle of a scan) or a scan refines what no scan has started: the rest would be
  // made up, so the decoder stops at once.
  if (level >= 0) return;
  const int code = cinfo->err->msg_code;
  // Bytes skipped before a marker (behind a scan's last block, before a restart) are no
  // pixel data: they lie just before the marker the library has now read.
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (code == JWRN_EXTRANEOUS_DATA && err->real && cinfo->is_decompressor) {
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    const size_t pos = d->src && d->src->next_input_byte ? size_t(d->src->next_input_byte - err->real->base) : 0;
    const uint64_t skipped = uint64_t(std::max(cinfo->err->msg_parm.i[0], 0));
    if (pos >= 2 + skipped && err->real->InsideScan(pos - 2 - skipped)) err->real->discarded += skipped;
  }
  if (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER || code == JWRN_BOGUS_PROGRESSION) {
    reinterpret_cast<ErrorManager*>(cinfo->err)->truncated = true;
    ErrorExit(cinfo);
  }
}

void OutputMessage(j_common_ptr) {}

void InstallErrorManager(ErrorManager& err, j_common_ptr cinfo) {
  cinfo->err = jpeg_std_error(&err.pub);
  err.pub.error_exit = ErrorExit;
  err.pub.emit_message = EmitMessage;
  err.pub.output_message = OutputMessage;
}

void CountScans(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  if (DecodeCancelled()) ErrorExit(cinfo);
  auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
  if (err->real) err->real->Observe(reinterpret_cast<j_decompress_ptr>(cinfo));
  if (reinterpret_cast<j_decompress_ptr>(cinfo)->input_scan_number > reinterpret_cast<ErrorManager*>(cinfo->err)->maxScans)
    ErrorExit(cinfo);
}

// Huffman-coded data spends at least one bit on every block of a component it covers
// (sequential data two: the DC difference and the first AC code), and every component
// is covered before anything of it is decoded: a file too short for that cannot hold the
// picture it declares. Arithmetic coding has no such floor.
bool PlausibleScanData(j_decompress_ptr cinfo, size_t bytes) {
  if (cinfo->arith_code || cinfo->num_components <= 0) return true;
  uint64_t fewest = UINT64_MAX;
  for (int i = 0; i < cinfo->num_components; ++i)
    fewest = std::min(fewest, uint64_t(cinfo->comp_info[i].width_in_blocks) * cinfo->comp_info[i].height_in_blocks);
  return fewest * (cinfo->progressive_mode ? 1 : 2) <= uint64_t(bytes) * 8;
}

// The entropy-coded bytes of all scans: what holds the pixels. Application segments,
// comments and tables are left out, so padding a file with them buys no memory.
ScanRanges ScanRangesOf(Bytes data) {
  const uint8_t* d = data.data();
  const size_t n = data.size();
  ScanRanges ranges;
  size_t at = 2;
  while (at + 1 < n) {
    if (d[at] != 0xFF) {  // stray bytes between segments, which the library passes over too
      ++at;
      continue;
    }
    const uint8_t marker = d[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0xD9) break;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      at += 2;
      continue;
    }
    if (at + 3 >= n) break;
    at += 2 + ((size_t(d[at + 2]) << 8) | d[at + 3]);
    if (marker != 0xDA) continue;
    // Entropy-coded data runs to the next marker other than a stuffed zero or a restart.
    const size_t start = std::min(at, n);
    while (at + 1 < n && !(d[at] == 0xFF && d[at + 1] != 0 && (d[at + 1] < 0xD0 || d[at + 1] > 0xD7))) ++at;
    if (at + 1 >= n) at = n;
    if (at > start) ranges.emplace_back(start, at);
  }
  return ranges;
}

// The scan data the file's header check counts: every scan's bytes. (Bytes a writer left
// behind a scan's last block count here; the library reports them as discarded when it
// skips them, so they buy nothing once the decode has started.)
uint64_t ScanDataBytes(const ScanRanges& ranges) {
  uint64_t bytes = 0;
  for (const auto& [start, end] : ranges) bytes += end - start;
  return bytes;
}

// libjpeg's memory drawn from the picture budget: each of the library's allocations is
// charged as it is made (its virtual arrays when it makes them real), and given back with
// its pool. A refusal ends the decode as the library's own lack of memory does.
struct JpegMemory {
  jpeg_memory_mgr library{};
  std::shared_ptr<kv::PictureBudget> budget;
  uint64_t pools[JPOOL_NUMPOOLS] = {};
  uint64_t requestedVirtual = 0;
  uint64_t chargedVirtual = 0;
};

JpegMemory& MemoryOf(j_common_ptr cinfo) { return *static_cast<JpegMemory*>(cinfo->client_data); }

void ChargeJpeg(j_common_ptr cinfo, int pool, uint64_t bytes) {
  JpegMemory& m = MemoryOf(cinfo);
  if (!m.budget->TryCharge(bytes)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  m.pools[pool >= 0 && pool < JPOOL_NUMPOOLS ? pool : JPOOL_IMAGE] += bytes;
}

void* JpegAllocSmall(j_common_ptr cinfo, int pool, size_t size) {
  ChargeJpeg(cinfo, pool, size);
  return MemoryOf(cinfo).library.alloc_small(cinfo, pool, size);
}
void* JpegAllocLarge(j_common_ptr cinfo, int pool, size_t size) {
  ChargeJpeg(cinfo, pool, size);
  return MemoryOf(cinfo).library.alloc_large(cinfo, pool, size);
}
JSAMPARRAY JpegAllocSarray(j_common_ptr cinfo, int pool, JDIMENSION samples, JDIMENSION rows) {
  ChargeJpeg(cinfo, pool, uint64_t(samples) * rows * sizeof(JSAMPLE) + uint64_t(rows) * sizeof(JSAMPROW));
  return MemoryOf(cinfo).library.alloc_sarray(cinfo, pool, samples, rows);
}
JBLOCKARRAY JpegAllocBarray(j_common_ptr cinfo, int pool, JDIMENSION blocks, JDIMENSION rows) {
  ChargeJpeg(cinfo, pool, uint64_t(blocks) * rows * sizeof(JBLOCK) + uint64_t(rows) * sizeof(JBLOCKROW));
  return MemoryOf(cinfo).library.alloc_barray(cinfo, pool, blocks, rows);
}
jvirt_sarray_ptr JpegRequestSarray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION samples,
                                   JDIMENSION rows, JDIMENSION access) {
  MemoryOf(cinfo).requestedVirtual += uint64_t(samples) * rows * sizeof(JSAMPLE) + uint64_t(rows) * sizeof(JSAMPROW);
  return MemoryOf(cinfo).library.request_virt_sarray(cinfo, pool, preZero, samples, rows, access);
}
jvirt_barray_ptr JpegRequestBarray(j_common_ptr cinfo, int pool, boolean preZero, JDIMENSION blocks,
                                   JDIMENSION rows, JDIMENSION access) {
  MemoryOf(cinfo).requestedVirtual += uint64_t(blocks) * rows * sizeof(JBLOCK) + uint64_t(rows) * sizeof(JBLOCKROW);
  return MemoryOf(cinfo).library.request_virt_barray(cinfo, pool, preZero, blocks, rows, access);
}
void JpegRealize(j_common_ptr cinfo) {
  JpegMemory& m = MemoryOf(cinfo);
  if (m.requestedVirtual > m.chargedVirtual) {
    const uint64_t more = m.requestedVirtual - m.chargedVirtual;
    if (!m.budget->TryCharge(more)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
    m.chargedVirtual += more;
  }
  m.library.realize_virt_arrays(cinfo);
}
void JpegFreePool(j_common_ptr cinfo, int pool) {
  JpegMemory& m = MemoryOf(cinfo);
  m.library.free_pool(cinfo, pool);
  if (pool < 0 || pool >= JPOOL_NUMPOOLS) return;
  m.budget->Release(std::exchange(m.pools[pool], 0));
  if (pool == JPOOL_IMAGE) {  // virtual arrays live in the image's pool
    m.budget->Release(std::exchange(m.chargedVirtual, 0));
    m.requestedVirtual = 0;
  }
}
void JpegSelfDestruct(j_common_ptr cinfo) {
  JpegMemory& m = MemoryOf(cinfo);
  m.library.self_destruct(cinfo);
  for (uint64_t& pool : m.pools) m.budget->Release(std::exchange(pool, 0));
  m.budget->Release(std::exchange(m.chargedVirtual, 0));
  cinfo->client_data = nullptr;
}

// Puts the library's memory under the budget (none: it stays the library's own).
void InstallBudget(j_common_ptr cinfo, JpegMemory& memory) {
  memory.budget = kv::CurrentPictureBudget();
  if (!memory.budget || !cinfo->mem) return;
  cinfo->client_data = &memory;
  memory.library = *cinfo->mem;
  cinfo->mem->alloc_small = JpegAllocSmall;
  cinfo->mem->alloc_large = JpegAllocLarge;
  cinfo->mem->alloc_sarray = JpegAllocSarray;
  cinfo->mem->alloc_barray = JpegAllocBarray;
  cinfo->mem->request_virt_sarray = JpegRequestSarray;
  cinfo->mem->request_virt_barray = JpegRequestBarray;
  cinfo->mem->realize_virt_arrays = JpegRealize;
  cinfo->mem->free_pool = JpegFreePool;
  cinfo->mem->self_destruct = JpegSelfDestruct;
}

// The full-image coefficient buffer the library keeps for a file of several scans
// (progressive, or components in scans of their own): 64 coefficients of 2 bytes for
// every block of every component, whatever scale the picture is decoded at.
uint64_t CoefficientBytes(j_decompress_ptr cinfo) {
  if (!cinfo->progressive_mode && cinfo->comps_in_scan >= cinfo->num_components) return 0;
  uint64_t bytes = 0;
  for (int i = 0; i < cinfo->num_components; ++i) {
    const jpeg_component_info& c = cinfo->comp_info[i];
    const uint64_t h = uint64_t(std::max(c.h_samp_factor, 1)), v = uint64_t(std::max(c.v_samp_factor, 1));
    bytes += (c.width_in_blocks + h - 1) / h * h * ((c.height_in_blocks + v - 1) / v * v) * DCTSIZE2 * sizeof(JCOEF);
  }
  return bytes;
}

// The smallest eighth-scale that keeps the picture at least as large as the size it
// takes in the box (pictures are never enlarged into the box).
unsigned ScaleNumerator(unsigned width, unsigned height, const DecodeHints& hints) {
  if (hints.boxWidth <= 0 || hints.boxHeight <= 0 || width == 0 || height == 0) return 8;
  const double fit = std::min({1.0, double(hints.boxWidth) / width, double(hints.boxHeight) / height});
  const double wantW = width * fit, wantH = height * fit;
  for (unsigned n = 1; n < 8; ++n) {
    const unsigned w = (width * n + 7) / 8, h = (height * n + 7) / 8;
    if (w >= wantW && h >= wantH) return n;
  }
  return 8;
}

int32_t PerMetre(UINT8 unit, UINT16 density) {
  if (unit == 1) return PerMetreFromDpi(density);
  if (unit == 2) return int32_t(density) * 100;
  return 0;
}

// The first scan as the threaded eighth-scale decoder takes it: sequential Huffman
// coding of 8-bit samples, grey or YCbCr with every component in the scan, colour
// sampled 1 x 1 under luma of 1 or 2 each way, all tables present.
bool EighthScanLayout(j_decompress_ptr cinfo, Bytes data, JpegScanLayout& layout) {
  if (cinfo->progressive_mode || cinfo->arith_code || cinfo->data_precision != 8) return false;
  if (cinfo->Ss != 0 || cinfo->Se != DCTSIZE2 - 1 || cinfo->Ah != 0 || cinfo->Al != 0) return false;
  const int n = cinfo->num_components;
  const bool grey = n == 1 && cinfo->jpeg_color_space == JCS_GRAYSCALE;
  const bool ycc = n == 3 && cinfo->jpeg_color_space == JCS_YCbCr;
  if ((!grey && !ycc) || cinfo->comps_in_scan != n) return false;
  for (int c = 0; c < n; ++c) {
    const jpeg_component_info& comp = cinfo->comp_info[c];
    if (cinfo->cur_comp_info[c] != &comp) return false;
    if (c > 0 && (comp.h_samp_factor != 1 || comp.v_samp_factor != 1)) return false;
    const JQUANT_TBL* q = comp.quant_tbl_no >= 0 && comp.quant_tbl_no < NUM_QUANT_TBLS
                              ? cinfo->quant_tbl_ptrs[comp.quant_tbl_no]
                              : nullptr;
    const JHUFF_TBL* dc =
        comp.dc_tbl_no >= 0 && comp.dc_tbl_no < NUM_HUFF_TBLS ? cinfo->dc_huff_tbl_ptrs[comp.dc_tbl_no] : nullptr;
    const JHUFF_TBL* ac =
        comp.ac_tbl_no >= 0 && comp.ac_tbl_no < NUM_HUFF_TBLS ? cinfo->ac_huff_tbl_ptrs[comp.ac_tbl_no] : nullptr;
    if (!q || !dc || !ac) return false;
    for (int k = 0; k < DCTSIZE2; ++k) layout.quant[c][k] = q->quantval[k];
    std::copy_n(dc->bits, 17, layout.dc[c].bits);
    std::copy_n(dc->huffval, 256, layout.dc[c].values);
    std::copy_n(ac->bits, 17, layout.ac[c].bits);
    std::copy_n(ac->huffval, 256, layout.ac[c].values);
  }
  const int lumaH = cinfo->comp_info[0].h_samp_factor, lumaV = cinfo->comp_info[0].v_samp_factor;
  if (ycc && (lumaH < 1 || lumaH > 2 || lumaV < 1 || lumaV > 2)) return false;
  const uint8_t* next = cinfo->src->next_input_byte;
  if (next < data.data() || next > data.data() + data.size()) return false;
  layout.width = int(cinfo->image_width);
  layout.height = int(cinfo->image_height);
  layout.components = n;
  layout.lumaH = lumaH;
  layout.lumaV = lumaV;
  layout.restartInterval = cinfo->restart_interval;
  layout.scanStart = size_t(next - data.data());
  return true;
}

// What the headers say about the decoded picture beside its pixels.
void FinishRaster(j_decompress_ptr cinfo, Raster& out) {
  if (cinfo->saw_JFIF_marker)
    out.SetResolution(PerMetre(cinfo->density_unit, cinfo->X_density), PerMetre(cinfo->density_unit, cinfo->Y_density));
  out.format = kv::kFileFormatJpeg;
}

// Everything the decoder changes lives here, outside the frame that set the jump, so
// nothing is left in an undefined state when an error jumps back.
struct DecodeState {
  Raster* out = nullptr;
  std::vector<uint8_t> cmyk;
  RealScanData real;
  JpegMemory memory;
};

bool DecodeAfterJump(j_decompress_ptr cinfo, Bytes data, const DecodeHints& hints, DecodeState& st,
                     ErrorManager& err) {
  jpeg_mem_src(cinfo, data.data(), static_cast<unsigned long>(data.size()));
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
  const uint64_t pixels = uint64_t(cinfo->image_width) * cinfo->image_height;
  const bool grey = cinfo->jpeg_color_space == JCS_GRAYSCALE;
  // The file is judged by the picture at full size, whatever scale it is decoded at: the
  // coefficients of a file of several scans are held at full size even for a thumbnail.
  st.real.base = data.data();
  st.real.ranges = ScanRangesOf(data);
  err.real = &st.real;
  const uint64_t scanBytes = ScanDataBytes(st.real.ranges);
  const uint64_t coefficients = CoefficientBytes(cinfo);
  if (!Affordable(cinfo->image_width, cinfo->image_height, grey ? 8 : 24, coefficients, hints.resultBits, scanBytes) ||
      !PlausibleScanData(cinfo, size_t(scanBytes)))
    return false;
  // What the library may take for itself is what is left of that cost: it refuses
  // instead of allocating beyond it.
  const uint64_t library = CostCeiling(scanBytes) - RasterBytes(cinfo->image_width, cinfo->image_height, grey ? 8 : 24);
  cinfo->mem->max_memory_to_use = long(std::min<uint64_t>(library, uint64_t(LONG_MAX)));
  if (DecodeCancelled()) return false;
  err.maxScans = int(std::clamp<uint64_t>(kScanPixelBudget / std::max<uint64_t>(pixels, 1), kMinScans, kMaxScans));

  const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
  cinfo->out_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_EXT_BGR;
  cinfo->scale_num = ScaleNumerator(cinfo->image_width, cinfo->image_height, hints);
  cinfo->scale_denom = 8;
  if (cinfo->scale_num == 1 && hints.eighth != DecodeHints::EighthScale::LibraryOnly) {
    JpegScanLayout layout;
    if (EighthScanLayout(cinfo, data, layout) && DecodeJpegEighthScan(data, layout, hints.eighthPartBytes, *st.out)) {
      FinishRaster(cinfo, *st.out);
      return true;
    }
  }
  if (hints.eighth == DecodeHints::EighthScale::ThreadedOnly) return false;
  if (hints.boxWidth > 0) {
    // A thumbnail is averaged down afterwards; the faster transform is not visible there.
    cinfo->dct_method = JDCT_IFAST;
    cinfo->do_fancy_upsampling = FALSE;
    cinfo->do_block_smoothing = FALSE;
  }
  jpeg_start_decompress(cinfo);

  Raster& out = *st.out;
  if (!out.AllocateForEveryRow(int(cinfo->output_width), int(cinfo->output_height), grey ? 8 : 24, grey ? 256 : 0))
    return false;
  if (grey) {
    RGBQUAD* table = out.Colors();
    for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  }
  const int width = int(cinfo->output_width);
  if (cmyk) st.cmyk.resize(size_t(width) * 4);
  // Adobe's writers store CMYK inverted (0 is full ink), and they mark their files.
  const bool inverted = cinfo->saw_Adobe_marker;
  while (cinfo->output_scanline < cinfo->output_height) {
    if (DecodeCancelled()) return false;
    const int y = int(cinfo->output_scanline);
    if (!cmyk) {
      JSAMPROW rows[4];
      const int count = std::min<int>(4, int(cinfo->output_height) - y);
      for (int i = 0; i < count; ++i) rows[i] = out.Row(y + i);
      const JDIMENSION read = jpeg_read_scanlines(cinfo, rows, JDIMENSION(count));
      st.real.Observe(cinfo);
      if (read == 0) return false;
      for (JDIMENSION i = 0; i < read; ++i) out.ClearPadding(y + int(i));
      continue;
    }
    JSAMPROW row = st.cmyk.data();
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
    st.real.Observe(cinfo);
    uint8_t* dst = out.Row(y);
    out.ClearPadding(y);
    for (int x = 0; x < width; ++x) {
      int c = row[4 * x], m = row[4 * x + 1], yl = row[4 * x + 2], k = row[4 * x + 3];
      if (!inverted) {
        c = 255 - c, m = 255 - m, yl = 255 - yl, k = 255 - k;
      }
      dst[3 * x + 0] = uint8_t((yl * k + 127) / 255);
      dst[3 * x + 1] = uint8_t((m * k + 127) / 255);
      dst[3 * x + 2] = uint8_t((c * k + 127) / 255);
    }
  }
  if (err.truncated) return false;
  jpeg_finish_decompress(cinfo);
  if (err.truncated) return false;
  FinishRaster(cinfo, out);
  return true;
}

struct EncodeState {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
};

void EncodeAfterJump(j_compress_ptr cinfo, const PictureView& p, int quality, EncodeState& st) {
  jpeg_mem_dest(cinfo, &st.buffer, &st.size);
  cinfo->image_width = JDIMENSION(p.width);
  cinfo->image_height = JDIMENSION(p.height);
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  if (quality >= 90) {
    // Pictures saved for print keep their colours at full resolution.
    for (int i = 0; i < cinfo->num_components; ++i) {
      cinfo->comp_info[i].h_samp_factor = 1;
      cinfo->comp_info[i].v_samp_factor = 1;
    }
  }
  const int dpiX = DpiFromPerMetre(p.header->biXPelsPerMeter), dpiY = DpiFromPerMetre(p.header->biYPelsPerMeter);
  if (dpiX > 0 && dpiY > 0 && dpiX <= 65535 && dpiY <= 65535) {
    cinfo->density_unit = 1;
    cinfo->X_density = UINT16(dpiX);
    cinfo->Y_density = UINT16(dpiY);
  }
  jpeg_start_compress(cinfo, TRUE);
  while (cinfo->next_scanline < cinfo->image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(p.Row(int(cinfo->next_scanline)));
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
}

}  // namespace

bool DecodeJpeg(Bytes data, const DecodeHints& hints, Raster& out) {
  DecodeState st;
  st.out = &out;
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  jpeg_progress_mgr progress{};
  InstallErrorManager(err, reinterpret_cast<j_common_ptr>(&cinfo));
  cinfo.mem = nullptr;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    out = Raster();
    return false;
  }
  jpeg_create_decompress(&cinfo);
  InstallBudget(reinterpret_cast<j_common_ptr>(&cinfo), st.memory);
  progress.progress_monitor = CountScans;
  cinfo.progress = &progress;
  bool ok = false;
  try {
    ok = DecodeAfterJump(&cinfo, data, hints, st, err);
  } catch (...) {  // a row the picture budget refused
    jpeg_destroy_decompress(&cinfo);
    out = Raster();
    throw;
  }
  jpeg_destroy_decompress(&cinfo);
  if (!ok) out = Raster();
  return ok;
}

uint64_t JpegCoefficientBytes(Bytes data) {
  const uint8_t* d = data.data();
  const size_t n = data.size();
  bool progressive = false;
  int frameComponents = 0, fewestInScan = 4;
  uint32_t width = 0, height = 0;
  struct Sampling {
    int h = 1, v = 1;
  } sampling[4];
  int hMax = 1, vMax = 1;
  for (size_t at = 2; at + 3 < n;) {
    if (d[at] != 0xFF || d[at + 1] == 0xFF) {
      ++at;
      continue;
    }
    const uint8_t marker = d[at + 1];
    if (marker == 0xD9) break;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      at += 2;
      continue;
    }
    const size_t length = (size_t(d[at + 2]) << 8) | d[at + 3];
    const uint8_t* body = d + at + 4;
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && length >= 8 && at + 2 + length <= n) {
      progressive = (marker & 3) == 2;
      height = (uint32_t(body[1]) << 8) | body[2];
      width = (uint32_t(body[3]) << 8) | body[4];
      frameComponents = std::min<int>(body[5], 4);
      for (int c = 0; c < frameComponents && size_t(8 + 3 * c) < length; ++c) {
        sampling[c].h = std::max(1, body[7 + 3 * c] >> 4);
        sampling[c].v = std::max(1, body[7 + 3 * c] & 15);
        hMax = std::max(hMax, sampling[c].h);
        vMax = std::max(vMax, sampling[c].v);
      }
    }
    if (marker == 0xDA && length >= 3 && at + 4 < n) fewestInScan = std::min<int>(fewestInScan, body[0]);
    at += 2 + length;
    if (marker == 0xDA) break;  // the first scan tells whether the components come apart
  }
  if (!frameComponents || (!progressive && fewestInScan >= frameComponents)) return 0;
  uint64_t bytes = 0;
  for (int c = 0; c < frameComponents; ++c) {
    const uint64_t wBlocks = (uint64_t(width) * sampling[c].h + uint64_t(hMax) * 8 - 1) / (uint64_t(hMax) * 8);
    const uint64_t hBlocks = (uint64_t(height) * sampling[c].v + uint64_t(vMax) * 8 - 1) / (uint64_t(vMax) * 8);
    bytes += (wBlocks + sampling[c].h) * (hBlocks + sampling[c].v) * DCTSIZE2 * sizeof(JCOEF);
  }
  return bytes;
}

bool JpegLibraryWorks() {
  // Creating a decompressor checks the library's version and structure size against ours.
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  InstallErrorManager(err, reinterpret_cast<j_common_ptr>(&cinfo));
  cinfo.mem = nullptr;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

int EncodeJpeg(const PictureView& picture, int qualityFactor, std::string& out) {
  if (picture.bitCount != 24) return kv::plugin::kSaveBadDepth;
  if (picture.width > 65500 || picture.height > 65500) return kv::plugin::kSaveTooLarge;
  // Encoder quality factors run from 2 (best) to 255 (smallest file); the library's
  // quality from 100 (best) down to 1.
  const int factor = std::clamp(qualityFactor, kv::plugin::kBestQualityFactor, kv::plugin::kSmallestFileFactor);
  const int quality = 100 - ((factor - 2) * 99 + 126) / 253;

  EncodeState st;
  jpeg_compress_struct cinfo;
  ErrorManager err;
  InstallErrorManager(err, reinterpret_cast<j_common_ptr>(&cinfo));
  cinfo.mem = nullptr;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(st.buffer);
    return kv::plugin::kSaveEncodeFailed;
  }
  jpeg_create_compress(&cinfo);
  EncodeAfterJump(&cinfo, picture, quality, st);
  jpeg_destroy_compress(&cinfo);
  out.append(reinterpret_cast<const char*>(st.buffer), st.size);
  std::free(st.buffer);
  return kv::plugin::kSaveOk;
}

}  // namespace kv::pixlane
