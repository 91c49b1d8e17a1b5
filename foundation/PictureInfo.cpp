// The picture's data, accessors and storage forms.
#include "foundation/PictureInfo.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <system_error>

#include "foundation/BmpFile.h"
#include "foundation/Dib.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/RegularFile.h"

namespace {

// SaveBmpFile and CreateGlobalBmpFile put this many bytes in front of the block; the block itself
// never contains them.
constexpr size_t kFileHeaderSize = sizeof(BITMAPFILEHEADER);

// Both fields count from the start of the file, so the block's own size and pixel offset are each
// shifted by the file header. With a 14-byte file header, pixels at offset 40 in a 1000-byte block
// give bfOffBits 54 and bfSize 1014.
BITMAPFILEHEADER FileHeaderFor(const uint8_t* block, int32_t size) {
  BITMAPFILEHEADER fh{};
  fh.bfType = kBmpFileType;
  fh.bfSize = uint32_t(size) + kFileHeaderSize;
  fh.bfOffBits =
      uint32_t(GetDibBitsOffset(reinterpret_cast<const BITMAPINFOHEADER*>(block)) + kFileHeaderSize);
  return fh;
}

// Copies instead of casting because a byte buffer need not be aligned for the struct. The caller
// must supply at least kFileHeaderSize bytes.
BITMAPFILEHEADER ReadFileHeader(const void* bytes) {
  BITMAPFILEHEADER fh;
  std::memcpy(&fh, bytes, kFileHeaderSize);
  return fh;
}

// A checked copy of a packed bitmap, ready for SetBlock.
std::unique_ptr<uint8_t[]> CheckedCopy(const void* data, size_t size) {
  // The upper limit keeps the later cast of the size to int from overflowing. Null stands for a
  // refused bitmap as well as for failed memory.
  if (size > size_t(INT32_MAX) || !kv::CheckPackedDib(data, size)) return nullptr;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size]);
  if (block) std::memcpy(block.get(), data, size);
  return block;
}

// The size is queried before reading, so an oversized file is refused without being loaded.
bool ReadSmallFile(const std::filesystem::path& path, std::string& out) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // A picture block is addressed with a signed 32-bit size.
  if (ec || size > uint64_t(INT32_MAX) + kFileHeaderSize) return false;
  return kv::ReadWholeFile(path, out);
}

}  // namespace

CPictureInfo::~CPictureInfo() {
  m_pBlock.reset();
  m_nSize = 0;
}

// The pointer leads into the block itself and dangles once SetBlock, DropBlock or Empty releases
// it. It is null without a block, so the accessors test m_pBlock first.
BITMAPINFOHEADER* CPictureInfo::GetInfoHeader() const {
  return reinterpret_cast<BITMAPINFOHEADER*>(m_pBlock.get());
}

int CPictureInfo::GetWidth() const { return m_pBlock ? GetInfoHeader()->biWidth : 0; }

int CPictureInfo::GetHeight() const { return m_pBlock ? GetInfoHeader()->biHeight : 0; }

int CPictureInfo::GetBitCount() const { return m_pBlock ? GetInfoHeader()->biBitCount : -1; }

bool CPictureInfo::Is24Bit() const { return m_pBlock && GetInfoHeader()->biBitCount == 24; }

bool CPictureInfo::IsCompressed() const { return m_pBlock && GetInfoHeader()->biCompression != BI_RGB; }

uint8_t* CPictureInfo::GetBits() const { return m_pBlock ? GetDibBits(GetInfoHeader()) : nullptr; }

// Everything behind the header and colour data counts as pixels. After DropBlock this is 0
// although GetSize still reports the full block.
int CPictureInfo::GetBitsSize() const {
  return m_pBlock ? m_nSize - int(GetDibBitsOffset(GetInfoHeader())) : 0;
}

int CPictureInfo::GetBytesPerLine() const {
  if (!m_pBlock) return 0;
  // Rounds the row's bits up to a multiple of 32, then converts to bytes: 5 pixels of 24 bits are
  // 120, plus 31 is 151, masked to 128, which gives 16 bytes with one of padding. The 64-bit
  // product cannot overflow for large widths.
  return int(((int64_t(GetInfoHeader()->biBitCount) * GetInfoHeader()->biWidth + 31) & ~int64_t(31)) / 8);
}

std::unique_ptr<CPictureInfo> CPictureInfo::Clone() const {
  // Must be in place before NewPictureBlock, so that the copy draws on the same budget as its
  // source.
  const kv::PictureBudgetScope charge(*this);
  auto copy = std::make_unique<CPictureInfo>();
  // A picture whose block was dropped clones to an empty one; the kept size is not carried over.
  if (m_pBlock && m_nSize > 0) {
    copy->m_pBlock = kv::NewPictureBlock(size_t(m_nSize));
    if (!copy->m_pBlock) throw std::bad_alloc();
    std::memcpy(copy->m_pBlock.get(), m_pBlock.get(), size_t(m_nSize));
    copy->m_nSize = m_nSize;
  }
  return copy;
}

bool CPictureInfo::IsEqual(const CPictureInfo& other) const {
  // Equal sizes make the memcmp below stay inside both blocks. Two dropped pictures of the same
  // size count as equal, a dropped and a loaded one do not.
  if (m_nSize != other.m_nSize) return false;
  if (!m_pBlock || !other.m_pBlock) return !m_pBlock && !other.m_pBlock;
  return std::memcmp(m_pBlock.get(), other.m_pBlock.get(), size_t(m_nSize)) == 0;
}

bool CPictureInfo::SetBlock(std::unique_ptr<uint8_t[]> block, int size) {
  return SetBlock(kv::PictureBlock(std::move(block)), size);
}

bool CPictureInfo::SetBlock(kv::PictureBlock block, int size) {
  // The loaders pass their result here untested, so a null block has to end in false. The check
  // comes before the move, which leaves the old picture intact on refusal.
  if (!block || size <= 0 || !kv::CheckPackedDib(block.get(), size_t(size))) return false;
  m_pBlock = std::move(block);
  m_nSize = size;
  return true;
}

bool CPictureInfo::SetMallocBlock(uint8_t* block, int size) {
  // Ownership and the malloc mark are set before the first return, so that a refused block is also
  // released, and with free.
  kv::PictureBlock owned(block, kv::PictureBlockRelease{});
  owned.get_deleter().fromMalloc = true;
  if (!block || size <= 0 || !kv::CheckPackedDib(block, size_t(size))) return false;
  m_pBlock = std::move(owned);
  m_nSize = size;
  return true;
}

// Unlike DropBlock this clears the size too, so GetDib will not try to read the pixels back.
void CPictureInfo::Empty() {
  m_pBlock.reset();
  m_nSize = 0;
}

void CPictureInfo::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    // A picture whose pixels are not in memory is stored as an empty one: a size without
    // its bytes would shift everything that follows in the archive.
    const int32_t size = m_pBlock && m_nSize > 0 ? m_nSize : 0;
    ar << size;
    if (size > 0) ar.Write(m_pBlock.get(), size_t(size));
    return;
  }
  int32_t size = 0;
  ar >> size;
  if (size <= 0) {
    Empty();
    return;
  }
  // Tested before allocating, so a damaged size cannot request memory for bytes the archive does
  // not hold.
  if (size_t(size) > ar.BytesLeft()) throw kv::ArchiveError("Bilddaten reichen über das Ende des Archivs");
  std::unique_ptr<uint8_t[]> block(new uint8_t[size_t(size)]);
  if (ar.Read(block.get(), size_t(size)) != size_t(size))
    throw kv::ArchiveError("Bilddaten reichen über das Ende des Archivs");
  // A damaged picture is dropped; the archive itself stays readable behind it.
  if (!SetBlock(std::move(block), size)) Empty();
}

bool CPictureInfo::SaveBmpFile(const std::filesystem::path& path) {
  if (!m_pBlock || m_nSize < 1) return false;
  const BITMAPFILEHEADER fh = FileHeaderFor(m_pBlock.get(), m_nSize);
  std::string data(kFileHeaderSize + size_t(m_nSize), '\0');
  std::memcpy(data.data(), &fh, kFileHeaderSize);
  std::memcpy(data.data() + kFileHeaderSize, m_pBlock.get(), size_t(m_nSize));
  std::string error;
  if (!kv::WriteFileAtomically(path, data, &error)) {
    kv::ShowMessage(error, kv::MB_OK | kv::MB_ICONERROR);
    return false;
  }
  return true;
}

bool CPictureInfo::LoadBmpFile(const std::filesystem::path& path) {
  std::string file;
  if (!ReadSmallFile(path, file)) return false;
  size_t size = 0;
  auto block = kv::PackedDibOfBmpFile(file, &size);
  return SetBlock(std::move(block), int(size));
}

uint8_t* CPictureInfo::GetDib(const std::filesystem::path& path) {
  // A block in memory wins; the file is not opened.
  if (m_pBlock) return m_pBlock.get();
  // Only a size kept by DropBlock gets past here; an emptied picture has 0. Later failures leave
  // that size alone, so the call can be repeated.
  if (m_nSize < int(sizeof(BITMAPINFOHEADER))) return nullptr;
  kv::RegularFileStream in(path);
  if (!in) return nullptr;
  char header[kFileHeaderSize];
  if (!in.read(header, kFileHeaderSize)) return nullptr;
  const BITMAPFILEHEADER fh = ReadFileHeader(header);
  // The size field must match the parked block: 1000 bytes kept require 1014 in the file, given a
  // 14-byte file header.
  if (fh.bfType != kBmpFileType || fh.bfSize != uint32_t(m_nSize) + kFileHeaderSize) return nullptr;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size_t(m_nSize)]);
  // Reads straight on behind the file header without consulting bfOffBits, which fits the layout
  // SaveBmpFile writes.
  if (!block || !in.read(reinterpret_cast<char*>(block.get()), m_nSize)) return nullptr;
  const int size = m_nSize;
  if (!SetBlock(std::move(block), size)) return nullptr;
  return m_pBlock.get();
}

kv::GlobalMemory CPictureInfo::CreateGlobalBmpFile(int* size) const {
  if (!m_pBlock || m_nSize < 1) return {};
  kv::GlobalMemory memory = kv::GlobalMemory::Allocate(kFileHeaderSize + size_t(m_nSize), false);
  if (!memory) return {};
  const BITMAPFILEHEADER fh = FileHeaderFor(m_pBlock.get(), m_nSize);
  std::memcpy(memory.Data(), &fh, kFileHeaderSize);
  std::memcpy(memory.Data() + kFileHeaderSize, m_pBlock.get(), size_t(m_nSize));
  // Set only on success; a caller's variable keeps its old value when a null block is returned.
  if (size) *size = int(memory.Size());
  return memory;
}

bool CPictureInfo::SetFromGlobalBmpFile(const kv::GlobalMemory& memory, int size) {
  // The size comes from the caller and must not reach past the block. The file image is
  // read as a file is: any header version, with its signature and size field checked.
  if (size <= 0 || memory.IsNull() || size_t(size) > memory.Size() || size_t(size) < kv::kBmpFileMinSize)
    return false;
  size_t blockSize = 0;
  // The view is cut to the given size, so spare bytes at the end of the memory block are not
  // parsed.
  auto block = kv::PackedDibOfBmpFile(memory.View().substr(0, size_t(size)), &blockSize);
  return SetBlock(std::move(block), int(blockSize));
}

bool CPictureInfo::LoadFromResource(const std::string& name, const std::filesystem::path& moduleFolder) {
  if (name.empty()) return false;
  const std::filesystem::path folder = moduleFolder.empty() ? kv::ProgramFolder() : moduleFolder;
  const std::filesystem::path path = kv::ResolveCaseInsensitive(folder / "res" / (name + ".bmp"));
  std::error_code ec;
  // The error_code form turns a failed file query into false instead of an exception.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  std::string file;
  if (!ReadSmallFile(path, file)) return false;
  size_t size = 0;
  auto block = kv::PackedDibOfBmpFile(file, &size);
  return SetBlock(std::move(block), int(size));
}

// The bare block without a file header, the form FromGlobalDib accepts.
kv::GlobalMemory CPictureInfo::CreateGlobalDib() const {
  if (!m_pBlock || m_nSize < 1) return {};
  return kv::GlobalMemory::CopyOf(m_pBlock.get(), size_t(m_nSize));
}

std::unique_ptr<CPictureInfo> CPictureInfo::FromGlobalDib(kv::GlobalMemory& memory, bool release) {
  if (memory.IsNull()) return nullptr;
  std::unique_ptr<CPictureInfo> picture;
  if (auto block = CheckedCopy(memory.Data(), memory.Size())) {
    picture = std::make_unique<CPictureInfo>();
    if (!picture->SetBlock(std::move(block), int(memory.Size()))) picture.reset();
  }
  // Frees the memory even when no picture could be made. This must stay last, since the data and
  // size are read above; the picture holds its own copy.
  if (release) memory.Free();
  return picture;
}

uint8_t ReverseByteBits(uint8_t value) {
  uint8_t r = 0;
  // Bit i moves to position 7 - i: 0x16 has bits 1, 2 and 4 set, which become 6, 5 and 3, giving
  // 0x68.
  for (int i = 0; i < 8; ++i) r = uint8_t(r | (((value >> i) & 1) << (7 - i)));
  return r;
}
