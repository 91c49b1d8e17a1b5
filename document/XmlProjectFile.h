#pragma once
// Helpers of the project file that CXmlProject's reading and writing share, and that the
// lists of projects use without a project object.
#include <memory>
#include <string>
#include <vector>

#include "foundation/Xml.h"
#include "foundation/ZipArchive.h"

class CKVCategory;
class CPrjType;
class CXmlProject;

namespace kv {

class ProductServices;

// True when the file exists and may not be written (no owner write permission, or no
// write access for this user). Nothing is changed.
bool IsReadOnlyFile(const std::string& path);

// The Base64 form of a project text (CR LF after every 76 characters): the old 8-bit code
// page when the text fits into it, else UTF-8. Decoding accepts both.
std::string EncodeProjectText(const std::string& text);
std::string DecodeProjectText(const std::string& value);

// "thumb.jpg" for page 0, "thumb_3.jpg" for page 3.
std::string PreviewEntryName(const std::string& fileName, const std::string& extension, int pageIndex);

// Opens the archive read-only and parses its "index.xml"; false when the file is missing,
// no archive, lacks the entry or holds no XML with a root. The archive stays open in
// `archive` for further entries. An index that is not read but holds more page objects
// than a project can hold (too large to be read, say) gives their number in
// `tooManyObjects`, else 0.
bool ReadProjectIndex(const std::string& path, std::unique_ptr<ZipReader>& archive, XmlDocument& doc,
                      XmlElement& root, int* tooManyObjects = nullptr);
// The title a project file was given ("" when it has none or cannot be read), read from its
// index alone.
std::string ReadProjectTitle(const std::string& path);
// The project type and category the root names ("project_type", then "category" by id or
// else by name). True with `named` false when there is no "project_type"; false when a
// named one is unknown or its id negative. The outputs are set only on success. The
// types are those `services` know.
bool ResolveProjectKind(const XmlElement& root, const ProductServices& services, CPrjType*& type,
                        CKVCategory*& category, bool& named);

// The text of "index.xml" for the project; the user element only with `withUser`.
bool BuildProjectIndex(const CXmlProject& project, bool withUser, std::string& text);
// The page's side 0 rendered at the project's preview width and encoded in the format of
// `extension`; false (after the encoder's message) when it cannot be made.
bool RenderPagePreview(CXmlProject& project, int pageIndex, const std::string& extension, std::string& bytes);
// Writes the archive anew: the entries of the old file (when it is an archive) except
// those named in `entries` or `dropped` (compared without regard to case), then
// `entries`. The old file is replaced only by a complete new one. An entry of the old
// archive that cannot be read refuses the write (`error` names it) rather than lose it.
bool WriteProjectArchive(const std::string& target, const std::vector<ZipEntryData>& entries,
                         const std::vector<std::string>& dropped, std::string& error);

}  // namespace kv
