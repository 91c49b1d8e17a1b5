#pragma once
// A PDF document: its pages, its font and image resources, its information strings and
// security settings. Save writes the whole file in one pass: plain-text objects with
// CR line ends and a classic cross-reference table.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/pdf/PDFElement.h"
#include "platform/GlobalMemory.h"

namespace PDF {

class CPDFFont;
class CPDFImageResource;

struct tCrossReferenceLine {
  unsigned long offset = 0;  // byte position of the object's first byte
  unsigned short key = 0;    // the object number; 65535 for the head entry
  bool inUse = true;
};

class CPDFDocument {
 public:
  CPDFDocument();
  // Deletes the pages, resources and the temporary files the document was given.
  ~CPDFDocument();
  CPDFDocument(const CPDFDocument&) = delete;
  CPDFDocument& operator=(const CPDFDocument&) = delete;

  void SetVersion(int major, int minor) {
    m_majorVersion = major;
    m_minorVersion = minor;
  }
  void SetMajorVersion(int major) { m_majorVersion = major; }
  void SetMinorVersion(int minor) { m_minorVersion = minor; }
  void GetVersion(int& major, int& minor) const {
    major = m_majorVersion;
    minor = m_minorVersion;
  }
  void GetMajorVersion(int& major) const { major = m_majorVersion; }
  void GetMinorVersion(int& minor) const { minor = m_minorVersion; }

  // Information entries (UTF-8); empty ones are left out of the file.
  void SetTitle(const std::string& text) { m_title = text; }
  void SetAuthor(const std::string& text) { m_author = text; }
  void SetSubject(const std::string& text) { m_subject = text; }
  void SetKeywords(const std::string& text) { m_keywords = text; }
  void SetCreator(const std::string& text) { m_creator = text; }
  void SetProducer(const std::string& text) { m_producer = text; }

  // Either password switches encryption on; null stores an empty password.
  void SetUserPassword(const char* text);
  void SetOwnerPassword(const char* text);
  // The low eight bits of the permission value; the other bits are all set.
  void SetPermissions(unsigned char permissions) { m_permissions = permissions; }
  unsigned char GetPermissions() const { return m_permissions; }
  bool IsEncrypted() const { return m_encrypted; }

  // Appends a page (null does nothing); the document owns it.
  void AddPage(std::unique_ptr<CPDFPage> page);
  CPDFPage* GetPage(int index) const;

  // Fonts and images: each answers the resource with its reference count raised by one.
  // The face is looked up among the installed fonts; null when it has no TrueType file.
  CPDFFont* AddFont(const std::string& faceName, bool embed);
  // Null (with the file-error message when the file cannot be read) for a file that is
  // no TrueType font with a Windows character map. A path added before (letter case
  // aside) answers the font added then.
  CPDFFont* AddFontFile(const std::string& path, bool embed);
  // JPEG data of an image of width x height pixels. The document takes the block in
  // every case: a block whose bytes an image of the document already holds is freed and
  // that image answered. Null for a null block or a size beyond the block.
  CPDFImageResource* AddImageData(kv::GlobalMemory data, int size, int width, int height);
  // A JPEG file as it is, sized and coloured by its header; any other picture file the
  // readers know as compressed RGB rows. Null when the file cannot be used.
  CPDFImageResource* AddImageFile(const std::string& path, int width, int height);
  bool HasImageData(const kv::GlobalMemory& data, int size, int width, int height) const;
  // Removes and deletes a resource that no element uses any more.
  void RemoveFont(CPDFFont* font);
  void RemoveImage(CPDFImageResource* image);
  const std::vector<std::unique_ptr<CPDFFont>>& GetFonts() const { return m_fonts; }
  const std::vector<std::unique_ptr<CPDFImageResource>>& GetImages() const { return m_images; }

  // A file the document deletes when it is destroyed.
  void AddTemporaryFile(const std::filesystem::path& path) { m_temporaryFiles.push_back(path); }

  // Called by every object writer right before it writes an object.
  void AddXrefEntry(unsigned long offset, unsigned short number, bool append, bool inUse);
  const std::vector<tCrossReferenceLine>& GetCrossReference() const { return m_xref; }

  // With encryption on, encrypts length bytes in place with the key of that object;
  // otherwise does nothing.
  void EncryptData(char* data, unsigned length, unsigned short number, unsigned short generation) const;
  // An encrypted copy of data for object number (generation 0); the data itself when
  // encryption is off. Writers encrypt copies so the document's own data stay usable.
  std::string EncryptedCopy(std::string_view data, unsigned short number) const;
  // Writes length bytes as the inside of a literal string, escaped.
  void WriteEscapedString(CPDFFile& file, const char* data, unsigned length) const;

  // Writes the file; the target is replaced only when every step succeeded. False (with
  // the file-error message when the file system refused) otherwise.
  bool Save(const std::string& path);

  // The fixed file identifier pair of the trailer.
  static const uint8_t kFileId[2][16];

 private:
  void ComputeSecurityValues(uint8_t ownerValue[32], uint8_t userValue[32]);
  bool WriteHeader(CPDFFile& file);
  bool WriteInfo(CPDFFile& file);
  bool WriteEncrypt(CPDFFile& file, const uint8_t ownerValue[32], const uint8_t userValue[32]);
  bool WriteCatalog(CPDFFile& file);
  bool WritePages(CPDFFile& file);
  void NumberResources(unsigned short& next);
  bool WriteResources(CPDFFile& file);
  bool WriteStructTree(CPDFFile& file);
  bool WriteXref(CPDFFile& file);
  bool WriteTrailer(CPDFFile& file);
  bool WriteEof(CPDFFile& file);
  // "/Key (text)\r" with the text encoded, encrypted with the Info number and escaped.
  void WriteInfoString(CPDFFile& file, const char* key, const std::string& bytes);

  std::optional<std::string> m_userPassword;
  std::optional<std::string> m_ownerPassword;
  unsigned short m_infoNumber = 1;
  unsigned short m_catalogNumber = 4;
  unsigned short m_encryptNumber = 3;
  unsigned short m_structTreeRootNumber = 2;
  unsigned short m_nextNumber = 65535;
  int m_majorVersion = 1;
  int m_minorVersion = 2;
  std::unique_ptr<CPDFPageTree> m_pageTree;
  std::string m_title, m_author, m_subject, m_keywords, m_creator, m_producer;
  uint8_t m_key[5] = {};
  unsigned char m_permissions = 252;
  bool m_encrypted = false;
  std::vector<std::filesystem::path> m_temporaryFiles;
  std::vector<std::unique_ptr<CPDFFont>> m_fonts;
  std::vector<std::unique_ptr<CPDFImageResource>> m_images;
  std::vector<tCrossReferenceLine> m_xref;
};

}  // namespace PDF
