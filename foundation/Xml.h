#pragma once
// XML document access: every XML file of the program is created, read, searched,
// edited and written through these free functions. Documents, elements and child
// collections are counted references; a default-constructed one is null, and every
// function accepts null and answers null, false, 0 or an empty text.
//
// Text is UTF-8. Files are written in the encoding their declaration names
// ("ISO-8859-2" for the program's own files); characters the encoding lacks become
// character references. A file without declaration is read as UTF-8, and one that is
// not valid UTF-8 as Windows-1252.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/GlobalMemory.h"

namespace kv::xml {
struct DocumentData;
struct CollectionData;
}  // namespace kv::xml

class XmlDocument {
 public:
  XmlDocument() = default;
  explicit operator bool() const { return data_ != nullptr; }
  bool operator==(const XmlDocument& other) const { return data_ == other.data_; }
  void Release() { data_.reset(); }
  const std::shared_ptr<kv::xml::DocumentData>& Data() const { return data_; }
  explicit XmlDocument(std::shared_ptr<kv::xml::DocumentData> data) : data_(std::move(data)) {}

 private:
  std::shared_ptr<kv::xml::DocumentData> data_;
};

class XmlElement {
 public:
  XmlElement() = default;
  explicit operator bool() const { return node_ != nullptr; }
  // Two references to the same element compare equal.
  bool operator==(const XmlElement& other) const { return node_ == other.node_; }
  void Release() {
    doc_.reset();
    node_ = nullptr;
  }
  XmlElement(std::shared_ptr<kv::xml::DocumentData> doc, void* node) : doc_(std::move(doc)), node_(node) {}
  const std::shared_ptr<kv::xml::DocumentData>& Doc() const { return doc_; }
  void* Node() const { return node_; }

 private:
  std::shared_ptr<kv::xml::DocumentData> doc_;  // keeps the document alive
  void* node_ = nullptr;
};

class XmlCollection {
 public:
  XmlCollection() = default;
  explicit operator bool() const { return data_ != nullptr; }
  void Release() { data_.reset(); }
  explicit XmlCollection(std::shared_ptr<kv::xml::CollectionData> data) : data_(std::move(data)) {}
  const std::shared_ptr<kv::xml::CollectionData>& Data() const { return data_; }

 private:
  std::shared_ptr<kv::xml::CollectionData> data_;
};

// Element kind of new elements: every caller creates plain elements.
constexpr int XMLELEMTYPE_ELEMENT = 0;

// Proves that the XML parser works; shows "XML Libraries missing !" otherwise.
bool CheckXmlLibrary(long& result);
bool CreateXmlDocument(XmlDocument& doc);
// Gives an empty document its root element, with a declaration naming `encoding`
// unless it is empty.
bool InitXmlDocument(XmlDocument& doc, const std::string& rootName, const std::string& encoding);
// Null, without a message, when the file does not exist; a damaged or oversized file is
// refused with one German message that names it, unless `quiet`.
XmlDocument LoadXmlDocument(const std::string& path, bool quiet = false);
// Parses the first `count` bytes of the block; the block stays the caller's. Damaged
// bytes are refused with one German message naming `name`, the file they come from;
// without a name nothing is told (the caller tells the user in its own words).
XmlDocument LoadXmlDocumentFromMemory(const kv::GlobalMemory& block, size_t count, const std::string& name = {});
// The document of `bytes`, as LoadXmlDocumentFromMemory reads them (the same files are
// refused, without a message), made to be read: its elements and attributes are kept
// compactly, and the first change, copy or write builds the full document from the bytes
// (element references made before stay valid).
XmlDocument LoadXmlDocumentToRead(std::string bytes);
// Writes the document; the old file is replaced only when the new one is complete.
bool SaveXmlDocument(const XmlDocument& doc, const std::string& path);
kv::GlobalMemory SaveXmlDocumentToMemory(const XmlDocument& doc, size_t& count);
// The same text into `text` (emptied first), for a caller that keeps it as a string: no
// block is made and copied. False, with the same message, when nothing could be written.
bool SaveXmlDocumentToText(const XmlDocument& doc, std::string& text);

template <typename Ref>
Ref& ReleaseInterface(Ref& ref) {
  ref.Release();
  return ref;
}

XmlElement GetRootElement(const XmlDocument& doc);
XmlElement CreateElement(const XmlDocument& doc, int type, const std::string& tagName);
XmlCollection GetChildren(const XmlElement& element);
long GetChildCount(const XmlCollection& children);
XmlElement GetChildItem(const XmlCollection& children, long position);
XmlElement GetChildItemByName(const XmlCollection& children, const std::string& tagName);
// Inserts `child` at the zero-based position among the parent's children (at the end
// when the position is past it). Refuses a child of another document and a child that
// would contain its own parent.
bool AddChild(const XmlElement& parent, const XmlElement& child, long position);
bool RemoveChild(const XmlElement& parent, const XmlElement& child);
std::string GetTagName(const XmlElement& element);
// A copy of the element with its attributes, text and everything it contains, made for
// `doc` (which may be another document) and not yet placed in it: AddChild places it.
XmlElement CopyElement(const XmlDocument& doc, const XmlElement& element);

bool GetAttribute(const XmlElement& element, const std::string& name, std::string& value);
bool GetAttributeInt(const XmlElement& element, const std::string& name, int& value);
bool GetAttributeBool(const XmlElement& element, const std::string& name, bool& value);
bool SetAttribute(const XmlElement& element, const std::string& name, const std::string& value);
bool SetAttributeBool(const XmlElement& element, const std::string& name, const int& flag);
XmlElement FindChildByAttribute(const XmlCollection& children, const std::string& name,
                                const std::string& value);

// ---- small helpers of the readers and writers of the program's files

// The attribute's value; empty when it is missing.
std::string GetAttributeText(const XmlElement& element, const std::string& name);
// The child element of that name, as GetChildItemByName finds it.
XmlElement GetChildElement(const XmlElement& element, const std::string& tagName);
// How many elements below the element (at any depth, not the element itself) have exactly
// that name.
long CountElementsNamed(const XmlElement& element, const std::string& tagName);
// Sets the attribute to the number in decimal.
bool SetAttributeInt(const XmlElement& element, const std::string& name, int64_t value);
// A 32-bit value (a colour) stored as a signed decimal, as GetAttributeInt reads it; the
// value stays when the attribute is missing or no number.
bool GetAttributeUInt32(const XmlElement& element, const std::string& name, uint32_t& value);
// Album and item files name their attributes in any letter case: the name is matched
// exactly first, then without regard to case. Setting reuses an attribute whose name
// differs only in case.
bool GetAttributeAnyCase(const XmlElement& element, const std::string& name, std::string& value);
bool SetAttributeAnyCase(const XmlElement& element, const std::string& name, const std::string& value);
