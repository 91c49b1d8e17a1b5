// Feeds random bytes to the readers of the picture items. The first byte chooses the
// form: one item kind's archive form (with or without its picture), a memory-manager
// block that a page object would hand back, or a mat's ".frm" file. Damaged lengths and
// pictures must fail cleanly, never crash or read past what they were given.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "albums/BackgroundItems.h"
#include "albums/ClipartItems.h"
#include "albums/ImageItems.h"
#include "albums/MatItems.h"
#include "albums/OutlineItems.h"
#include "albums/StencilItems.h"
#include "foundation/MemMgr.h"
#include "platform/Archive.h"
#include "platform/MessageBox.h"
#include "tests/fuzz/FuzzPool.h"

namespace {

const std::filesystem::path& FuzzFolder() {
  static const std::filesystem::path folder = [] {
    auto f = std::filesystem::temp_directory_path() / "kv-fuzz-items";
    std::filesystem::create_directories(f);
    return f;
  }();
  return folder;
}

// Runs one read over the bytes and accepts kv::ArchiveError as the proper end of damaged data. Any
// other exception passes through and stops the fuzzer as a finding.
template <typename Read>
void ReadArchive(const std::string& bytes, Read read) {
  try {
    CArchive ar(bytes);
    read(ar);
  } catch (const kv::ArchiveError&) {
  }
}

void ReadArchiveForms(uint8_t kind, const std::string& bytes) {
  // Bit 4 is independent of the low three bits that choose the item. For example 0x13 gives 3, a
  // CQFFrameKVObj, read with its picture; 0x03 reads the same class without it.
  const bool withData = (kind & 0x10) != 0;
  switch (kind % 8) {
    case 0: ReadArchive(bytes, [&](CArchive& ar) { CBackgroundKVObj().SerializeRef(ar, withData); }); break;
    case 1: ReadArchive(bytes, [&](CArchive& ar) { CDPBackgroundKVObj().SerializeRef(ar, withData); }); break;
    case 2: ReadArchive(bytes, [&](CArchive& ar) { CClipartKVObj().SerializeRef(ar, withData); }); break;
    case 3: ReadArchive(bytes, [&](CArchive& ar) { CQFFrameKVObj().SerializeRef(ar, withData); }); break;
    case 4: ReadArchive(bytes, [&](CArchive& ar) { CMatKVObj().SerializeWithData(ar, withData); }); break;
    case 5: ReadArchive(bytes, [&](CArchive& ar) { CStencilKVObj().SerializeWithData(ar, withData); }); break;
    case 6: ReadArchive(bytes, [&](CArchive& ar) { COutlineKVObj().SerializeWithData(ar, withData); }); break;
    default: ReadArchive(bytes, [&](CArchive& ar) { CBackgroundKVObj().Serialize(ar); }); break;
  }
}

// The low half of `kind` is the start offset, 0 to 15, and the high half chooses the reader. For
// example 0x72 starts at offset 2 and, as 7 % 5 is 2, reads a CMatKVObj.
void ReadPoolBlock(uint8_t kind, const std::string& bytes) {
  CMemMgr& pool = FuzzPool();
  // The extra byte keeps the request above zero for empty input. The offset is not limited to the
  // block, so with short input a reader may be asked to start past its end.
  uint32_t handle = pool.Alloc(bytes.size() + 1, false);
  if (handle == 0) return;
  if (!bytes.empty()) pool.Write(handle, bytes.data(), bytes.size(), 0);
  uint64_t offset = kind & 0x0F;
  switch ((kind >> 4) % 5) {
    case 0: CBackgroundKVObj().LoadFromPool(handle, offset); break;
    case 1: CClipartKVObj().LoadFromPool(handle, offset); break;
    case 2: CMatKVObj().ReadDataBlock(handle, offset); break;
    case 3: CStencilKVObj().ReadDataBlock(handle, offset); break;
    default: COutlineKVObj().ReadDataBlock(handle, offset); break;
  }
  // Each reader is a temporary that is destroyed at the end of its own statement, so no item is
  // left when the block is freed.
  pool.Free(handle);
}

void ReadFrameFile(const std::string& bytes) {
  const std::filesystem::path frame = FuzzFolder() / "rahmen.frm";
  {
    // The inner scope closes the stream, so the bytes are on file before the mat reads them.
    std::ofstream out(frame, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
  }
  CMatKVObj mat;
  // ReadFrameFile takes no path; the mat only knows this url, whose folder and stem match the
  // ".frm" file written above.
  mat.SetUrl((FuzzFolder() / "rahmen.bmp").string());
  mat.ReadFrameFile();
  CRect mapped;
  // Runs whatever ReadFrameFile returned, so the mapping is also tried on a mat whose frame data
  // was refused.
  mat.MapWindowRect(mapped, CRect(0, 0, 100, 100));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kv::MessageRecorder messages;
  if (size < 2) return 0;
  const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
  switch (data[0] % 3) {
    case 0: ReadArchiveForms(data[1], rest); break;
    case 1: ReadPoolBlock(data[1], rest); break;
    default: ReadFrameFile(rest); break;
  }
  return 0;
}
