/*
 * Holds a PDF document's pages, shared fonts and images, and turns them into a file in Save. Equal
 * image bytes or equal font paths share one resource object, which is reference-counted. Save
 * first derives the encryption values, because the writers encrypt with m_key as they go, and then
 * runs the writers in a fixed order. That order matters: an object's position in m_xref has to end
 * up equal to its object number. WritePages numbers pages and resources just before writing them
 * and leaves the first free number in m_nextNumber for the structure tree.
 */
#include "output/pdf/PDFDocument.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "output/pdf/PDFFile.h"
#include "output/pdf/PDFFont.h"
#include "output/pdf/PDFImage.h"
#include "output/pdf/PDFSecurity.h"
#include "output/pdf/PDFStrings.h"
#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "platform/Text.h"
#include "platform/gfx/GdiDefs.h"

namespace PDF {

// Both rows go into the trailer's ID entry. The first is also hashed into the document key, so
// readers can open an encrypted file only if the trailer shows the same bytes that
// ComputeSecurityValues used.
const uint8_t CPDFDocument::kFileId[2][16] = {
    {0x6b, 0x6f, 0x6c, 0x76, 0x61, 0x6e, 0x65, 0x2d, 0x70, 0x64, 0x66, 0x2d, 0x31, 0x2e, 0x32, 0x01},
    {0x4f, 0x72, 0x6c, 0x65, 0x6e, 0x68, 0x61, 0x75, 0x73, 0x2d, 0x70, 0x64, 0x66, 0x2d, 0x69, 0x64}};

namespace {

// "D:YYYYMMDDHHMMSSZ" of a time in UTC.
std::string PdfDate(time_t seconds) {
  // Second 0 gives "D:19700101000000Z". The trailing Z marks UTC, so this must stay gmtime_r and
  // not a local-time conversion.
  struct tm utc {};
  gmtime_r(&seconds, &utc);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &utc);
  return std::string("D:") + text + "Z";
}

// Birth and modification time of an open file; the modification time stands in for a
// birth time the file system does not keep.
void PdfFileTimes(int fd, time_t& created, time_t& modified) {
  // The current time is the answer for both when statx fails.
  created = modified = std::time(nullptr);
  struct statx st {};
  if (::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME | STATX_MTIME, &st) != 0) return;
  if (st.stx_mask & STATX_MTIME) modified = time_t(st.stx_mtime.tv_sec);
  // The kernel reports in stx_mask which fields it really filled in, so the birth time is used
  // only when its bit is set.
  created = (st.stx_mask & STATX_BTIME) ? time_t(st.stx_btime.tv_sec) : modified;
}

// Brings a password to exactly 32 bytes: longer text is cut, shorter text is filled from the start
// of the padding string. "abc" becomes its 3 bytes followed by the first 29 padding bytes, and an
// empty password becomes the whole padding string.
std::string PadPassword(const std::string& text) {
  std::string padded = text.substr(0, 32);
  padded.append(reinterpret_cast<const char*>(kPasswordPadding), 32 - padded.size());
  return padded;
}

}  // namespace

CPDFDocument::CPDFDocument() : m_pageTree(std::make_unique<CPDFPageTree>()) {}

CPDFDocument::~CPDFDocument() {
  // Pages go first, so that no element outlives the fonts and images it may point to.
  m_pageTree.reset();
  m_fonts.clear();
  m_images.clear();
  // The error code overload keeps remove from throwing inside the destructor; a file that is
  // already gone is passed over.
  std::error_code ec;
  for (const auto& path : m_temporaryFiles) std::filesystem::remove(path, ec);
}

// Even an empty password turns encryption on, and no member of the class turns it off again.
void CPDFDocument::SetUserPassword(const char* text) {
  m_userPassword = text ? text : "";
  m_encrypted = true;
}

void CPDFDocument::SetOwnerPassword(const char* text) {
  m_ownerPassword = text ? text : "";
  m_encrypted = true;
}

void CPDFDocument::AddPage(std::unique_ptr<CPDFPage> page) { m_pageTree->AddPage(std::move(page)); }

CPDFPage* CPDFDocument::GetPage(int index) const { return m_pageTree->GetPage(index); }

// --- Images ------------------------------------------------------------------------------

namespace {

// Finds an image with the same stored size, pixel dimensions and bytes. The cheap comparisons come
// first so that memcmp runs only on real candidates.
template <typename List>
CPDFImageResource* FindImage(const List& images, std::string_view bytes, int width, int height) {
  for (const auto& image : images) {
    if (image->GetSize() != int(bytes.size()) || image->GetWidth() != width || image->GetHeight() != height) continue;
    const kv::GlobalMemory& held = image->GetData();
    // Guards the memcmp below: the held block must really contain as many bytes as are compared.
    if (held.IsNull() || held.Size() < bytes.size()) continue;
    if (std::memcmp(held.Data(), bytes.data(), bytes.size()) == 0) return image.get();
  }
  return nullptr;
}

// The sign test comes before the conversion to size_t, where a negative size would turn into a
// huge one. A size smaller than the block is fine; the bytes beyond it are then ignored.
bool ImageBlockUsable(const kv::GlobalMemory& data, int size) {
  return !data.IsNull() && size >= 0 && size_t(size) <= data.Size();
}

}  // namespace

bool CPDFDocument::HasImageData(const kv::GlobalMemory& data, int size, int width, int height) const {
  if (!ImageBlockUsable(data, size)) return false;
  return FindImage(m_images, data.View().substr(0, size_t(size)), width, height) != nullptr;
}

CPDFImageResource* CPDFDocument::AddImageData(kv::GlobalMemory data, int size, int width, int height) {
  if (!ImageBlockUsable(data, size)) return nullptr;
  // The lookup has to come before data is moved into a new image, because the view points into
  // that block.
  CPDFImageResource* image = FindImage(m_images, data.View().substr(0, size_t(size)), width, height);
  if (!image) {
    auto created = std::make_unique<CPDFImageResource>();
    created->SetData(std::move(data), size);
    created->SetWidth(width);
    created->SetHeight(height);
    image = created.get();
    m_images.push_back(std::move(created));
  }
  // Raised for a found image as well as a new one, so a caller owes one Release for each
  // successful call.
  image->AddRef();
  return image;
}

// A JPEG goes into the file as it is, with the size and colours its header gives; any other
// picture the readers know is written as compressed RGB rows.
CPDFImageResource* CPDFDocument::AddImageFile(const std::string& path, int /*width*/, int /*height*/) {
  std::string bytes;
  // Image sizes are kept as int, hence the upper limit.
  if (!ReadInputFile(path, bytes) || bytes.size() > size_t(INT32_MAX)) return nullptr;
  JpegFrame frame;
  if (ReadJpegFrame(bytes, frame)) {
    CPDFImageResource* image =
        AddImageData(kv::GlobalMemory::CopyOf(bytes), int(bytes.size()), frame.width, frame.height);
    if (image) image->SetCoding(frame.components, frame.adobe, false);
    return image;
  }
  if (!g_pExtMgr) return nullptr;
  std::unique_ptr<CPictureInfo> mask;
  const std::unique_ptr<CPictureInfo> picture = g_pExtMgr->LoadFile(path, mask, 24);
  if (!picture || !picture->Is24Bit() || picture->GetWidth() <= 0 || picture->GetHeight() <= 0) return nullptr;
  const int w = picture->GetWidth(), h = picture->GetHeight();
  // Rows run from top to bottom, three bytes per pixel in the order red, green, blue and without
  // padding at the row end: a 2 x 2 picture gives 12 bytes.
  std::string rows;
  rows.reserve(size_t(w) * size_t(h) * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF c = picture->GetPixel(CPoint(x, y));
      rows += char(GetRValue(c));
      rows += char(GetGValue(c));
      rows += char(GetBValue(c));
    }
  // compressBound gives the worst-case size for the buffer; compress2 then puts the real length
  // into packedSize, and the string is cut to it.
  uLongf packedSize = compressBound(uLong(rows.size()));
  std::string packed(packedSize, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(rows.data()),
                uLong(rows.size()), Z_BEST_COMPRESSION) != Z_OK ||
      packedSize > uLongf(INT32_MAX))
    return nullptr;
  packed.resize(packedSize);
  // The same picture added twice packs to the same bytes, so AddImageData answers the image
  // already held.
  CPDFImageResource* image = AddImageData(kv::GlobalMemory::CopyOf(packed), int(packed.size()), w, h);
  if (image) image->SetCoding(3, false, true);
  return image;
}

// Compares addresses only and does not look at the reference count, so the caller must be sure
// that nothing still points to the image. A pointer the document does not hold removes nothing.
void CPDFDocument::RemoveImage(CPDFImageResource* image) {
  std::erase_if(m_images, [&](const auto& i) { return i.get() == image; });
}

// --- Fonts -------------------------------------------------------------------------------

CPDFFont* CPDFDocument::AddFont(const std::string& faceName, bool embed) {
  std::string valueName, fileName;
  if (!FindFontFile(faceName, valueName, fileName)) return nullptr;
  const std::string path = GetFontsFolderPath(fileName);
  if (path.empty()) return nullptr;
  return AddFontFile(path, embed);
}

CPDFFont* CPDFDocument::AddFontFile(const std::string& path, bool embed) {
  std::string bytes;
  if (!ReadInputFile(path, bytes)) return nullptr;
  CPDFFont* font = nullptr;
  // Paths in the list are unique apart from letter case, so at most one font matches. A font found
  // here keeps the embed setting of the call that first added it.
  for (const auto& f : m_fonts)
    if (kv::EqualsNoCase(f->GetFilePath(), path)) font = f.get();
  if (!font) {
    auto created = std::make_unique<CPDFFont>();
    created->SetFilePath(path);
    created->SetEmbedded(embed);
    // The font enters the list only after its data loaded, so a file that fails leaves the
    // document unchanged.
    if (!created->LoadFontData(std::move(bytes))) return nullptr;
    created->SetFontType("TrueType");
    font = created.get();
    m_fonts.push_back(std::move(created));
  }
  font->AddRef();
  return font;
}

// As with RemoveImage, the font is deleted whatever its reference count says.
void CPDFDocument::RemoveFont(CPDFFont* font) {
  std::erase_if(m_fonts, [&](const auto& f) { return f.get() == font; });
}

// --- Security ----------------------------------------------------------------------------

void CPDFDocument::ComputeSecurityValues(uint8_t ownerValue[32], uint8_t userValue[32]) {
  const std::string user = m_userPassword.value_or("");
  // A missing or empty owner password falls back to the user password, so O is then made from the
  // user text alone.
  const std::string owner = m_ownerPassword && !m_ownerPassword->empty() ? *m_ownerPassword : user;

  // O: the padded user text under the first five digest bytes of the padded owner text.
  const std::string paddedOwner = PadPassword(owner);
  // Five bytes of key are 40 bits, which matches /Length 40 in WriteEncrypt.
  CMD5 md5(paddedOwner.data(), 32);
  tRC4State rc4;
  RC4Init(md5.GetDigest(), 5, rc4);
  const std::string paddedUser = PadPassword(user);
  std::memcpy(ownerValue, paddedUser.data(), 32);
  RC4Crypt(ownerValue, 32, rc4);

  // The document key: padded user text, O, the permission value and the file identifier.
  uint8_t material[84];
  std::memcpy(material, paddedUser.data(), 32);
  std::memcpy(material + 32, ownerValue, 32);
  // The permission value enters as four bytes, low byte first, with the upper three all ones. The
  // default 252 gives FC FF FF FF, the same 32-bit value as the -4 that WriteEncrypt prints. Both
  // places must change together, or readers derive another key.
  material[64] = m_permissions;
  material[65] = material[66] = material[67] = 0xFF;
  std::memcpy(material + 68, kFileId[0], 16);
  md5.SetData(material, sizeof material);
  // EncryptData depends on this key, so Save runs this method before any writer.
  std::memcpy(m_key, md5.GetDigest(), 5);

  // U: the padding string under the document key.
  std::memcpy(userValue, kPasswordPadding, 32);
  RC4Init(m_key, 5, rc4);
  RC4Crypt(userValue, 32, rc4);
}

// Each object gets its own RC4 key: the MD5 digest of the five document key bytes, three bytes of
// object number and two of generation, low bytes first. Object 300 (0x012C) adds 2C 01 00. The
// third number byte is always 0 because numbers here have 16 bits. Ten digest bytes are used, the
// five key bytes plus five.
void CPDFDocument::EncryptData(char* data, unsigned length, unsigned short number, unsigned short generation) const {
  if (!m_encrypted || !data) return;
  uint8_t material[10];
  std::memcpy(material, m_key, 5);
  material[5] = uint8_t(number);
  material[6] = uint8_t(number >> 8);
  material[7] = 0;
  material[8] = uint8_t(generation);
  material[9] = uint8_t(generation >> 8);
  CMD5 md5(material, sizeof material);
  tRC4State rc4;
  RC4Init(md5.GetDigest(), 10, rc4);
  // RC4Crypt takes int lengths; long data goes in pieces, the state carries on.
  constexpr unsigned kPiece = 1u << 30;
  for (unsigned done = 0; done < length;) {
    const unsigned piece = std::min(kPiece, length - done);
    RC4Crypt(reinterpret_cast<uint8_t*>(data + done), int(piece), rc4);
    done += piece;
  }
}

// Generation 0 fits the "0 obj" headers the writers print. RC4 keeps the length, so the copy is as
// long as the data.
std::string CPDFDocument::EncryptedCopy(std::string_view data, unsigned short number) const {
  std::string copy(data);
  EncryptData(copy.data(), unsigned(copy.size()), number, 0);
  return copy;
}

void CPDFDocument::WriteEscapedString(CPDFFile& file, const char* data, unsigned length) const {
  file.Write(EscapeLiteral(std::string_view(data, length)));
}

// --- Saving ------------------------------------------------------------------------------

void CPDFDocument::AddXrefEntry(unsigned long offset, unsigned short number, bool append, bool inUse) {
  const tCrossReferenceLine line{offset, number, inUse};
  if (append || m_xref.size() < number)
    m_xref.push_back(line);
  else
    m_xref.insert(m_xref.begin() + number, line);
}

bool CPDFDocument::Save(const std::string& path) {
  CPDFFile file;
  if (!file.Open(path)) {
    kv::ReportFileError(path, file.LastError());
    return false;
  }
  uint8_t ownerValue[32] = {}, userValue[32] = {};
  // Encrypt takes number 3 when it is written, so the Catalog moves to 4; otherwise the Catalog
  // takes 3 and the numbering has no gap.
  m_catalogNumber = m_encrypted ? 4 : 3;
  if (m_encrypted) ComputeSecurityValues(ownerValue, userValue);
  // Starting from an empty table lets Save run more than once on the same document.
  m_xref.clear();
  // The table's entry 0, the head of the free list. It also makes index 1 the place of the first
  // real object.
  AddXrefEntry(0, 65535, true, false);
  // The chain stops at the first writer that fails. Info, Encrypt, Catalog and pages append in
  // rising number order; number 2 stays open until WriteStructTree inserts it.
  const bool written = WriteHeader(file) && WriteInfo(file) && WriteEncrypt(file, ownerValue, userValue) &&
                       WriteCatalog(file) && WritePages(file) && WriteStructTree(file) && WriteXref(file) &&
                       WriteEof(file);
  // A failed document never reaches the target: the temporary file goes with `file`.
  if (!written || !file.Commit()) {
    if (!file.Good()) kv::ReportFileError(path, file.LastError());
    return false;
  }
  return true;
}

bool CPDFDocument::WriteHeader(CPDFFile& file) {
  file.Printf("%%PDF-%d.%d \r", m_majorVersion, m_minorVersion);
  return file.Good();
}

void CPDFDocument::WriteInfoString(CPDFFile& file, const char* key, const std::string& bytes) {
  // Encryption comes before escaping, because encrypted bytes can themselves contain parentheses
  // or backslashes that would end or garble the literal string.
  const std::string encrypted = EncryptedCopy(bytes, m_infoNumber);
  file.Printf("/%s (", key);
  WriteEscapedString(file, encrypted.data(), unsigned(encrypted.size()));
  file.Write(")\r");
}

bool CPDFDocument::WriteInfo(CPDFFile& file) {
  AddXrefEntry(file.GetPosition(), m_infoNumber, true, true);
  file.Printf("%u 0 obj\r<<\r", m_infoNumber);
  const std::pair<const char*, const std::string*> entries[] = {{"Title", &m_title},     {"Author", &m_author},
                                                                {"Subject", &m_subject}, {"Keywords", &m_keywords},
                                                                {"Creator", &m_creator}, {"Producer", &m_producer}};
  for (const auto& [key, text] : entries)
    if (!text->empty()) WriteInfoString(file, key, EncodeTextString(*text));
  time_t created = 0, modified = 0;
  // The dates are those of the output file being written, not of any source document.
  PdfFileTimes(file.Descriptor(), created, modified);
  WriteInfoString(file, "CreationDate", PdfDate(created));
  WriteInfoString(file, "ModDate", PdfDate(modified));
  file.Write(">>\rendobj\r");
  return file.Good();
}

// The U and O strings are written without EncryptData: a reader needs them to check the password
// and derive the key in the first place.
bool CPDFDocument::WriteEncrypt(CPDFFile& file, const uint8_t ownerValue[32], const uint8_t userValue[32]) {
  if (!m_encrypted) return true;
  AddXrefEntry(file.GetPosition(), m_encryptNumber, true, true);
  file.Printf("%u 0 obj\r<<\r/Length 40\r/Filter /Standard\r/V %u\r/R %u\r/U (", m_encryptNumber, 1u, 2u);
  WriteEscapedString(file, reinterpret_cast<const char*>(userValue), 32);
  file.Write(")\r/O (");
  WriteEscapedString(file, reinterpret_cast<const char*>(ownerValue), 32);
  file.Printf(")\r/P %d\r>>\rendobj\r", int(m_permissions) - 256);
  return file.Good();
}

bool CPDFDocument::WriteCatalog(CPDFFile& file) {
  AddXrefEntry(file.GetPosition(), m_catalogNumber, true, true);
  // Refers to two objects that are written later: the structure root with its fixed number and the
  // page tree, which WritePages numbers as Catalog + 1.
  file.Printf("%u 0 obj\r<<\r/Type /Catalog\r/StructTreeRoot %u 0 R\r/Pages %u 0 R\r>>\rendobj\r", m_catalogNumber,
              m_structTreeRootNumber, unsigned(m_catalogNumber + 1));
  return file.Good();
}

// Must visit the resources in the same order as WriteResources, because their table entries are
// appended in writing order.
void CPDFDocument::NumberResources(unsigned short& next) {
  for (const auto& font : m_fonts) font->Number(next);
  for (const auto& image : m_images) image->Number(next);
}

bool CPDFDocument::WriteResources(CPDFFile& file) {
  for (const auto& font : m_fonts)
    if (!font->Write(file, *this)) return false;
  for (const auto& image : m_images)
    if (!image->Write(file, *this)) return false;
  return file.Good();
}

bool CPDFDocument::WritePages(CPDFFile& file) {
  // Object numbers are 16-bit: a document that needs more fails before it is numbered.
  // Counted: the numbers up to the Catalog, the page tree, the pages, the resources and
  // the four further structure objects.
  uint64_t needed = uint64_t(m_catalogNumber) + 1 + 1 + 4 + m_images.size();
  for (int i = 0; i < m_pageTree->GetPageCount(); ++i) needed += m_pageTree->GetPage(i)->CountObjectNumbers();
  for (const auto& font : m_fonts) {
    // Numbering from 0 only measures how many numbers the font takes; NumberResources assigns the
    // real ones afterwards.
    unsigned short taken = 0;
    font->Number(taken);
    needed += taken;
  }
  if (needed > 65536) return false;

  unsigned short n = uint16_t(m_catalogNumber + 1);
  m_pageTree->Number(n);
  NumberResources(n);
  m_nextNumber = n;
  if (!m_pageTree->Write(file, *this)) return false;
  return WriteResources(file);
}

bool CPDFDocument::WriteStructTree(CPDFFile& file) {
  // At this point the table lacks only number 2 below k. Inserting the root there moves the later
  // entries to their right places. With k = 10 the table then holds 0 to 9; 11 and 12 are pushed
  // to the back, 10 is inserted before them, and 13 lands at the end. Changing the order of these
  // writes would misplace entries.
  const unsigned k = m_nextNumber;
  const unsigned root = m_structTreeRootNumber;
  AddXrefEntry(file.GetPosition(), uint16_t(root), false, true);
  file.Printf(
      "%u 0 obj\r<<\r/Type /StructTreeRoot\r/K [%u 0 R]\r/ClassMap %u 0 R\r/ParentTree %u 0 R\r"
      "/ParentTreeNextKey 1>>\rendobj\r",
      root, k, k + 1, k + 2);
  AddXrefEntry(file.GetPosition(), uint16_t(k + 1), false, true);
  file.Printf("%u 0 obj\r<<\r/SpdrArt\r<</O/WebCapture>>\r>>\rendobj\r", k + 1);
  AddXrefEntry(file.GetPosition(), uint16_t(k + 2), false, true);
  file.Printf("%u 0 obj\r<<\r/Nums [0 %u 0 R]\r>>\rendobj\r", k + 2, k + 3);
  AddXrefEntry(file.GetPosition(), uint16_t(k), false, true);
  file.Printf("%u 0 obj\r<<\r/K [%u 0 R]\r/P %u 0 R\r/S /Document\r>>\rendobj\r", k, k + 3, root);
  AddXrefEntry(file.GetPosition(), uint16_t(k + 3), false, true);
  file.Printf("%u 0 obj\r<<\r/K 0\r/C /SpdrArt\r/P %u 0 R\r/S /Article\r>>\rendobj\r", k + 3, k);
  m_nextNumber = uint16_t(k + 4);
  return file.Good();
}

bool CPDFDocument::WriteXref(CPDFFile& file) {
  // Taken before the keyword is written, since startxref has to point at the word xref itself.
  const uint64_t start = file.GetPosition();
  file.Printf("xref\r0 %lu\r", static_cast<unsigned long>(m_xref.size()));
  // Each line is exactly 20 bytes, counting CR LF, as the format demands so that readers can jump
  // to an entry by its number.
  for (const auto& line : m_xref)
    file.Printf("%010lu %05lu %c\r\n", line.offset, line.inUse ? 0ul : 65535ul, line.inUse ? 'n' : 'f');
  if (!WriteTrailer(file)) return false;
  file.Printf("startxref\r%lu\r", static_cast<unsigned long>(start));
  return file.Good();
}

bool CPDFDocument::WriteTrailer(CPDFFile& file) {
  // The entry count equals the highest object number plus one, because the table starts at 0 and
  // has no gaps.
  file.Printf("trailer\r<<\r/Size %lu\r/Root %u 0 R\r", static_cast<unsigned long>(m_xref.size()), m_catalogNumber);
  if (m_encrypted) file.Printf("/Encrypt %u 0 R\r", m_encryptNumber);
  file.Printf("/Info %u 0 R\r/ID [<", m_infoNumber);
  for (int v = 0; v < 2; ++v) {
    if (v) file.Write("><");
    for (uint8_t b : kFileId[v]) file.Printf("%02x", b);
  }
  file.Write(">]\r>>\r");
  return file.Good();
}

bool CPDFDocument::WriteEof(CPDFFile& file) {
  // Write takes the text literally, so both percent signs reach the file; WriteHeader goes through
  // Printf, where a doubled sign prints one.
  file.Write("%%EOF\r\n");
  return file.Good();
}

}  // namespace PDF
