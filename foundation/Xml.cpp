#include "foundation/Xml.h"

#include <libxml/parser.h>
#include <libxml/SAX2.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/XmlScreen.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ParseNumber.h"
#include "platform/Text.h"

namespace kv::xml {

// The elements of a document loaded only to be read: names and attribute values in a few
// large blocks, without the parser's tree of a node for every attribute and every piece of
// text (building and freeing that tree costs several times what the parse itself does).
struct LightAttribute {
  const char* name;  // in the parser's dictionary
  const char* value;
  size_t length;
};

struct LightElement {
  const char* name;  // in the parser's dictionary
  const LightAttribute* attributes = nullptr;
  size_t attributeCount = 0;
  LightElement* firstChild = nullptr;  // element children only
  LightElement* lastChild = nullptr;
  LightElement* next = nullptr;
  xmlNodePtr real = nullptr;  // the same element in the full tree, once there is one
  // Where the last attribute asked for was: readers ask in about the order of writing, and
  // every name is there once (the parser refuses a repeated one).
  mutable size_t lastFound = 0;
};

struct LightTree {
  struct Block {
    std::unique_ptr<char[]> data;
    size_t size;
  };
  std::vector<Block> blocks;
  char* free = nullptr;
  size_t left = 0;
  LightElement* root = nullptr;
  xmlDictPtr names = nullptr;  // the parser's, which holds every name once
  // The bytes the tree was read from, parsed again into the full tree when the document
  // is changed, copied from or written; then `materialized` is set and every element
  // reference made so far goes on to name the same element in it.
  std::string bytes;
  bool materialized = false;
  std::unordered_map<xmlNodePtr, LightElement*> byReal;

  LightTree() = default;
  LightTree(const LightTree&) = delete;
  LightTree& operator=(const LightTree&) = delete;
  ~LightTree() {
    if (names) xmlDictFree(names);
  }

  // `align` is a power of two.
  void* Allocate(size_t size, size_t align) {
    const size_t pad = (0 - reinterpret_cast<uintptr_t>(free)) & (align - 1);
    if (!free || pad + size > left) return AllocateInNewBlock(size, align);
    void* at = free + pad;
    free += pad + size;
    left -= pad + size;
    return at;
  }
  void* AllocateInNewBlock(size_t size, size_t align) {
    // Blocks below the size the allocator maps from the system on its own, so that the
    // blocks of one load are the freed ones of the last.
    const size_t block = std::max<size_t>(size + align, size_t{64} << 10);
    blocks.push_back({std::unique_ptr<char[]>(new char[block]), block});
    free = blocks.back().data.get();
    left = block;
    return Allocate(size, align);
  }
  bool Owns(const void* p) const {
    for (const Block& block : blocks)
      if (p >= block.data.get() && p < block.data.get() + block.size) return true;
    return false;
  }
};

// A document owns its libxml2 tree and every element created for it that is not (or no
// longer) part of the tree, so that element references stay valid until the last
// reference to the document is gone.
struct DocumentData {
  xmlDocPtr doc = nullptr;
  std::vector<xmlDocPtr> retired;  // trees replaced by InitXmlDocument
  std::unordered_set<xmlNodePtr> detached;
  unsigned long generation = 0;  // bumped on every change of any child list
  // The number of element children of parents that AddChild counted on a walk, kept up
  // to date by every change of a child list, so that a writer that appends child after
  // child (while it builds each child's own content) never walks the list again. Nodes
  // are freed only with the document, so a node in here never dangles.
  std::unordered_map<xmlNodePtr, long> elementCounts;
  // Set for a document loaded to be read; `doc` is null until it is materialized.
  std::unique_ptr<LightTree> light;
  // About how long the document is as text: what it was read from and what was written
  // into it since, so that its text is written into memory of its size at once.
  size_t textBytes = 0;

  // The elements as read, as long as nothing asked for the full tree.
  bool IsLight() const { return light && !light->materialized; }
  // An element reference as given out: the light element for one the file held.
  void* Handle(xmlNodePtr node) const {
    if (light && node) {
      const auto found = light->byReal.find(node);
      if (found != light->byReal.end()) return found->second;
    }
    return node;
  }
  // The node of the full tree behind an element reference.
  xmlNodePtr Real(void* handle) const {
    if (light && light->Owns(handle)) return static_cast<LightElement*>(handle)->real;
    return static_cast<xmlNodePtr>(handle);
  }

  ~DocumentData() {
    for (xmlNodePtr n : detached) xmlFreeNode(n);
    if (doc) xmlFreeDoc(doc);
    for (xmlDocPtr d : retired) xmlFreeDoc(d);
  }
};

struct CollectionData {
  XmlElement parent;
  unsigned long generation = ~0ul;
  std::vector<void*> items;  // element children in document order, as references give them

  const std::vector<void*>& Items() {
    const DocumentData& doc = *parent.Doc();
    if (generation != doc.generation) {
      items.clear();
      if (doc.IsLight()) {
        LightElement* first = static_cast<LightElement*>(parent.Node())->firstChild;
        size_t count = 0;
        for (LightElement* c = first; c; c = c->next) ++count;
        items.reserve(count);
        for (LightElement* c = first; c; c = c->next) items.push_back(c);
      } else {
        for (xmlNodePtr c = doc.Real(parent.Node())->children; c; c = c->next)
          if (c->type == XML_ELEMENT_NODE) items.push_back(doc.Handle(c));
      }
      generation = doc.generation;
    }
    return items;
  }
};

}  // namespace kv::xml

using kv::xml::CollectionData;
using kv::xml::DocumentData;

namespace {

// The parser must never reach the network nor load external entities or DTDs; the
// program reads files that arrive over HTTP.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOBLANKS | XML_PARSE_NODICT | XML_PARSE_NOWARNING;

void IgnoreGenericErrors(void*, const char*, ...) {}

void InitParser() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    xmlSetGenericErrorFunc(nullptr, IgnoreGenericErrors);
  });
}

struct ParseError {
  int line = 0;
  std::string expecting;
  bool told = false;  // `expecting` is German text for the user
};

bool HasEncodingDeclaration(std::string_view bytes) {
  size_t p = 0;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") p = 3;
  if (bytes.substr(p, 5) != "<?xml") return false;
  size_t end = bytes.find("?>", p);
  return end != std::string_view::npos && bytes.substr(p, end - p).find("encoding") != std::string_view::npos;
}

// The first error of a parse is the one that explains it; later ones follow from it.
void KeepFirstError(void* user, xmlErrorPtr e) {
  auto* first = static_cast<ParseError*>(user);
  if (!e || e->level < XML_ERR_ERROR || !first->expecting.empty()) return;
  first->line = e->line;
  first->expecting = e->message ? kv::Trim(e->message) : "XML-Dokument";
}

// The C0 control characters that XML 1.0 cannot carry (all but tab, line feed and
// carriage return). In every form the loader reads (UTF-8 and 8-bit character sets) each
// of them is one byte of its own that is never part of another character.
bool IsForbiddenControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\r'; }

// Looks at whole blocks without stopping at each byte, which lets the compiler test many
// bytes at once.
bool HasForbiddenControl(std::string_view bytes) {
  constexpr size_t kBlock = 256;
  for (size_t at = 0; at < bytes.size(); at += kBlock) {
    const size_t end = std::min(bytes.size(), at + kBlock);
    bool any = false;
    for (size_t i = at; i < end; ++i) any |= IsForbiddenControl(static_cast<unsigned char>(bytes[i]));
    if (any) return true;
  }
  return false;
}

// Earlier builds wrote such characters into attribute values as they were, and the parser
// refuses those files. They are read without them: the same rule by which they are left
// out on writing.
std::string WithoutForbiddenControls(std::string_view bytes) {
  std::string kept;
  kept.reserve(bytes.size());
  for (char c : bytes)
    if (!IsForbiddenControl(static_cast<unsigned char>(c))) kept.push_back(c);
  return kept;
}

// What every parse does before the parser sees the bytes: files too large or refused by
// the screen fail; `encoding` becomes the one to read undeclared 8-bit text in. `strict`
// reads the bytes as they are; otherwise the forbidden control characters of files from
// earlier builds are left out first (into `cleaned`, which `bytes` then shows).
bool PrepareParse(std::string_view& bytes, std::string& cleaned, const char*& encoding, ParseError& error,
                  bool strict) {
  InitParser();
  if (bytes.size() > INT_MAX) {
    error.expecting = "Datei zu groß";
    return false;
  }
  kv::xml::ScreenFailure refused;
  if (!kv::xml::ScreenXmlBytes(bytes, refused)) {
    error.line = refused.line;
    error.expecting = refused.expectation;
    error.told = true;
    return false;
  }
  encoding = nullptr;
  if (!HasEncodingDeclaration(bytes) && !kv::IsValidUtf8(bytes)) encoding = "WINDOWS-1252";
  if (!strict && HasForbiddenControl(bytes)) {
    cleaned = WithoutForbiddenControls(bytes);
    bytes = cleaned;
  }
  return true;
}

// Blanks between elements are dropped, but once an element has held text the blanks
// after it are that text's and are kept. The parser marks an element as having held text
// only for some ways of writing it (a raw non-ASCII character does, "&gt;" or plain ASCII
// does not), so a file and its own copy as written, with references for raw characters,
// would keep different blanks; every piece of text marks its element here.
void CharactersKeepingLaterBlanks(void* context, const xmlChar* text, int length) {
  auto* ctxt = static_cast<xmlParserCtxtPtr>(context);
  if (ctxt->space && *ctxt->space == -1)
    for (int i = 0; i < length; ++i)
      if (!IS_BLANK_CH(text[i])) {
        *ctxt->space = -2;
        break;
      }
  xmlSAX2Characters(context, text, length);
}

std::shared_ptr<DocumentData> Parse(std::string_view bytes, ParseError& error, bool strict = false) {
  std::string cleaned;
  const char* encoding = nullptr;
  if (!PrepareParse(bytes, cleaned, encoding, error, strict)) return nullptr;
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt) {
    error.expecting = "out of memory";
    return nullptr;
  }
  if (ctxt->sax) ctxt->sax->characters = CharactersKeepingLaterBlanks;
  ParseError first;
  xmlSetStructuredErrorFunc(&first, KeepFirstError);
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, bytes.data(), static_cast<int>(bytes.size()), nullptr, encoding,
                                    kParseOptions);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  if (!doc || !xmlDocGetRootElement(doc) || !first.expecting.empty()) {
    error = first;
    if (error.expecting.empty()) error.expecting = "XML-Dokument";
    if (doc) xmlFreeDoc(doc);
    xmlFreeParserCtxt(ctxt);
    return nullptr;
  }
  xmlFreeParserCtxt(ctxt);
  auto data = std::make_shared<DocumentData>();
  data->doc = doc;
  data->textBytes = bytes.size();
  return data;
}

// The light tree is built from the parser's own events: the same screen, parser and
// options refuse the same files. What it passes over (text, comments, processing
// instructions) no reader asks for; what the full tree might hold otherwise than the light
// one (namespaces, entity references, very long text the tree building refuses) makes the
// loader build the full tree after all.
struct LightBuilder {
  kv::xml::LightTree* tree = nullptr;
  std::vector<kv::xml::LightElement*> open;
  size_t textRun = 0;  // bytes of text since the last markup
  bool unsure = false;
};

// Far below the text the tree building takes in one piece.
constexpr size_t kLongestLightText = 1000000;

LightBuilder& BuilderOf(void* context) {
  return *static_cast<LightBuilder*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

const char* C(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

void LightStartElement(void* context, const xmlChar* localName, const xmlChar* prefix, const xmlChar*,
                       int namespaceCount, const xmlChar**, int attributeCount, int defaultedCount,
                       const xmlChar** attributes) {
  using kv::xml::LightAttribute;
  using kv::xml::LightElement;
  LightBuilder& b = BuilderOf(context);
  b.textRun = 0;
  if (prefix || namespaceCount > 0 || defaultedCount > 0) b.unsure = true;
  auto* element = new (b.tree->Allocate(sizeof(LightElement), alignof(LightElement))) LightElement{};
  element->name = C(localName);
  if (attributeCount > 0) {
    auto* list = static_cast<LightAttribute*>(
        b.tree->Allocate(sizeof(LightAttribute) * static_cast<size_t>(attributeCount), alignof(LightAttribute)));
    for (int i = 0; i < attributeCount; ++i) {
      const xmlChar* const* a = attributes + 5 * i;
      if (a[1]) b.unsure = true;
      list[i].name = C(a[0]);
      // The parser hands over a value it had to rewrite with "&#38;" for every "&" of the
      // text and nothing else that the tree would read as a reference.
      const std::string_view value(C(a[3]), static_cast<size_t>(a[4] - a[3]));
      char* copy = static_cast<char*>(b.tree->Allocate(value.size() + 1, 1));
      size_t length = 0;
      for (size_t k = 0; k < value.size(); ++k) {
        if (value[k] == '&') {
          if (value.compare(k, 5, "&#38;") == 0) {
            copy[length++] = '&';
            k += 4;
            continue;
          }
          b.unsure = true;
        }
        copy[length++] = value[k];
      }
      copy[length] = 0;
      list[i].value = copy;
      list[i].length = length;
    }
    element->attributes = list;
    element->attributeCount = static_cast<size_t>(attributeCount);
  }
  if (b.open.empty()) {
    b.tree->root = element;
  } else {
    LightElement* parent = b.open.back();
    (parent->lastChild ? parent->lastChild->next : parent->firstChild) = element;
    parent->lastChild = element;
  }
  b.open.push_back(element);
}

void LightEndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
  LightBuilder& b = BuilderOf(context);
  b.textRun = 0;
  if (!b.open.empty()) b.open.pop_back();
}

void LightCharacters(void* context, const xmlChar*, int length) {
  LightBuilder& b = BuilderOf(context);
  b.textRun += static_cast<size_t>(std::max(length, 0));
  if (b.textRun > kLongestLightText) b.unsure = true;
}

void LightBlock(void* context, const xmlChar*, int) { BuilderOf(context).textRun = 0; }
void LightComment(void* context, const xmlChar*) { BuilderOf(context).textRun = 0; }
void LightInstruction(void* context, const xmlChar*, const xmlChar*) { BuilderOf(context).textRun = 0; }
void LightReference(void* context, const xmlChar*) { BuilderOf(context).unsure = true; }

std::shared_ptr<DocumentData> ParseToRead(std::string bytes, ParseError& error) {
  std::string_view view = bytes;
  std::string cleaned;
  const char* encoding = nullptr;
  if (!PrepareParse(view, cleaned, encoding, error, false)) return nullptr;
  xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
  if (!ctxt || !ctxt->sax) {
    if (ctxt) xmlFreeParserCtxt(ctxt);
    error.expecting = "out of memory";
    return nullptr;
  }
  auto tree = std::make_unique<kv::xml::LightTree>();
  LightBuilder builder;
  builder.tree = tree.get();
  ctxt->_private = &builder;
  ctxt->sax->startElementNs = LightStartElement;
  ctxt->sax->endElementNs = LightEndElement;
  ctxt->sax->characters = LightCharacters;
  ctxt->sax->cdataBlock = LightBlock;
  ctxt->sax->comment = LightComment;
  ctxt->sax->processingInstruction = LightInstruction;
  ctxt->sax->reference = LightReference;
  ParseError first;
  xmlSetStructuredErrorFunc(&first, KeepFirstError);
  xmlDocPtr doc = xmlCtxtReadMemory(ctxt, view.data(), static_cast<int>(view.size()), nullptr, encoding,
                                    kParseOptions);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  // The names stay in the parser's dictionary, which the tree keeps.
  if (ctxt->dict && xmlDictReference(ctxt->dict) == 0)
    tree->names = ctxt->dict;
  else
    builder.unsure = true;
  xmlFreeParserCtxt(ctxt);
  const bool read = doc && tree->root && first.expecting.empty();
  if (doc) xmlFreeDoc(doc);
  if (builder.unsure) return Parse(bytes, error);
  if (!read) {
    error = first;
    if (error.expecting.empty()) error.expecting = "XML-Dokument";
    return nullptr;
  }
  tree->bytes = std::move(bytes);
  auto data = std::make_shared<DocumentData>();
  data->light = std::move(tree);
  return data;
}

// Gives a document loaded to be read its full tree, in which every element reference
// made so far names the same element. False when that fails (the document then holds no
// tree, as an empty one).
bool Materialize(DocumentData& data) {
  if (!data.IsLight()) return true;
  kv::xml::LightTree& light = *data.light;
  ParseError error;
  std::shared_ptr<DocumentData> full = Parse(light.bytes, error);
  if (!full || !full->doc) return false;
  // The same bytes through the same parser: the elements pair up in document order.
  std::vector<std::pair<kv::xml::LightElement*, xmlNodePtr>> pending{{light.root, xmlDocGetRootElement(full->doc)}};
  while (!pending.empty()) {
    auto [element, node] = pending.back();
    pending.pop_back();
    element->real = node;
    light.byReal[node] = element;
    kv::xml::LightElement* child = element->firstChild;
    for (xmlNodePtr c = node->children; c; c = c->next) {
      if (c->type != XML_ELEMENT_NODE) continue;
      if (!child) break;
      pending.emplace_back(child, c);
      child = child->next;
    }
  }
  data.doc = full->doc;
  full->doc = nullptr;
  data.textBytes += light.bytes.size();
  light.materialized = true;
  std::string().swap(light.bytes);
  return true;
}

// The parser takes a text in pieces from where it lies, as it takes a file: its input
// holds the piece it works on, never a copy of the whole text.
struct TextPieces {
  const char* next;
  const char* end;
};

int ReadTextPiece(void* context, char* buffer, int length) {
  auto* text = static_cast<TextPieces*>(context);
  const size_t n = std::min(static_cast<size_t>(std::max(length, 0)), static_cast<size_t>(text->end - text->next));
  std::memcpy(buffer, text->next, n);
  text->next += n;
  return static_cast<int>(n);
}

// Whether the loader would read `bytes` (parsed as they are, as Parse with `strict`
// parses them), without a tree: the parser checks every rule of a well-formed document
// itself, and a reader that keeps nothing of what it passes holds no second copy of a
// large document. The screen refuses document types, so no entity needs a declaration
// that only a tree would keep.
bool ReadsBack(std::string_view bytes, ParseError& error) {
  std::string cleaned;
  const char* encoding = nullptr;
  if (!PrepareParse(bytes, cleaned, encoding, error, true)) return false;
  TextPieces pieces{bytes.data(), bytes.data() + bytes.size()};
  xmlParserCtxtPtr ctxt =
      xmlCreateIOParserCtxt(nullptr, nullptr, ReadTextPiece, nullptr, &pieces, XML_CHAR_ENCODING_NONE);
  if (!ctxt || !ctxt->sax) {
    if (ctxt) xmlFreeParserCtxt(ctxt);
    error.expecting = "out of memory";
    return false;
  }
  if (encoding)
    if (xmlCharEncodingHandlerPtr handler = xmlFindCharEncodingHandler(encoding)) xmlSwitchToEncoding(ctxt, handler);
  xmlCtxtUseOptions(ctxt, kParseOptions);
  *ctxt->sax = xmlSAXHandler{};
  ctxt->sax->initialized = XML_SAX2_MAGIC;
  ParseError first;
  xmlSetStructuredErrorFunc(&first, KeepFirstError);
  xmlParseDocument(ctxt);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  const bool wellFormed = ctxt->wellFormed && ctxt->nsWellFormed && first.expecting.empty();
  if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
  xmlFreeParserCtxt(ctxt);
  if (wellFormed) return true;
  error = first;
  if (error.expecting.empty()) error.expecting = "XML-Dokument";
  return false;
}

// The refusal of a damaged file in the user's words: which file, where, and what the
// program looks for there when it can say so; the raw text of the line is left out, as
// it may be anything.
void ShowDamagedFile(const std::string& name, const ParseError& e) {
  std::string text = kv::Format("Die Datei \"%s\" ist beschädigt und kann nicht gelesen werden", name.c_str());
  text += e.line > 0 ? kv::Format(" (Fehler in Zeile %d).", e.line) : std::string(".");
  if (e.told && !e.expecting.empty()) text += " Erwartet: " + e.expecting + ".";
  kv::ShowMessage(text, kv::MB_OK | kv::MB_ICONERROR);
}

// Text handed in by callers should be UTF-8; 8-bit text that slipped through is taken
// as Windows-1252 rather than written out as broken bytes.
std::string AsUtf8(const std::string& s) { return kv::TextFileToUtf8(s); }

xmlNodePtr NodeOf(const XmlElement& e) { return e.Doc() ? e.Doc()->Real(e.Node()) : nullptr; }

// The light element behind a reference while its document has no full tree.
const kv::xml::LightElement* LightOf(const XmlElement& e) {
  return e.Doc() && e.Doc()->IsLight() ? static_cast<const kv::xml::LightElement*>(e.Node()) : nullptr;
}

// A name the caller gives, as the document's names are written: ASCII as it stands.
bool IsAscii(const std::string& s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

const kv::xml::LightAttribute* FindLightAttribute(const kv::xml::LightElement& element, const std::string& name) {
  std::string converted;
  const char* wanted = name.c_str();
  if (!IsAscii(name)) {
    converted = AsUtf8(name);
    wanted = converted.c_str();
  }
  const size_t count = element.attributeCount;
  size_t i = element.lastFound;
  for (size_t k = 0; k < count; ++k) {
    if (++i >= count) i = 0;
    const kv::xml::LightAttribute& a = element.attributes[i];
    if (std::strcmp(a.name, wanted) == 0) {
      element.lastFound = i;
      return &a;
    }
  }
  return nullptr;
}
const xmlChar* X(const std::string& s) { return reinterpret_cast<const xmlChar*>(s.c_str()); }


// A value as XML 1.0 can carry it: the forbidden control characters and the two
// non-characters U+FFFE and U+FFFF are left out (a vertical tab pasted from a word
// processor would otherwise make the whole file unreadable).
std::string XmlCarriable(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (IsForbiddenControl(c)) continue;
    if (c == 0xEF && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBF &&
        (static_cast<unsigned char>(utf8[i + 2]) & 0xFE) == 0xBE) {
      i += 2;
      continue;
    }
    out.push_back(utf8[i]);
  }
  return out;
}

// The serialiser's output goes straight into a string, which grows by doubling: a buffer
// of the library grown to the exact size each time would copy a large document over and
// over. (Walking the tree first to make the string as large as the text at once costs
// more than the copies it spares.)
// Room for `more` bytes in memory of its own: a text of megabytes is written once into
// memory asked for in large pages (fresh pages cost a fault each), not copied into a block
// twice the size whenever it outgrows one.
void MakeRoom(std::string& out, size_t more) {
  if (out.capacity() - out.size() >= more) return;
  std::string bigger;
  bigger.reserve(std::max(out.size() + more, 2 * out.capacity()));
  kv::PreferLargePages(bigger.data(), bigger.capacity());
  bigger.append(out);
  out.swap(bigger);
}

int AppendToString(void* context, const char* bytes, int length) {
  if (length <= 0) return length;
  auto& out = *static_cast<std::string*>(context);
  MakeRoom(out, static_cast<size_t>(length));
  out.append(bytes, static_cast<size_t>(length));
  return length;
}

bool Serialize(const DocumentData& data, std::string& out) {
  out.clear();
  // Written a little shorter than estimated, mostly: what is left over is never touched.
  MakeRoom(out, data.textBytes + data.textBytes / 8 + 4096);
  const char* encoding = data.doc->encoding ? reinterpret_cast<const char*>(data.doc->encoding) : nullptr;
  int options = XML_SAVE_FORMAT;
  if (!encoding) options |= XML_SAVE_NO_DECL;
  xmlSaveCtxtPtr ctxt = xmlSaveToIO(AppendToString, nullptr, &out, encoding, options);
  if (!ctxt && encoding) {
    // An encoding the converter does not know: write UTF-8 and say so.
    xmlFree(const_cast<xmlChar*>(data.doc->encoding));
    data.doc->encoding = xmlStrdup(BAD_CAST "UTF-8");
    encoding = "UTF-8";
    ctxt = xmlSaveToIO(AppendToString, nullptr, &out, encoding, options);
  }
  if (!ctxt) return false;
  long written = xmlSaveDoc(ctxt, data.doc);
  int closed = xmlSaveClose(ctxt);
  return written >= 0 && closed >= 0;
}

// The serialised document, parsed again as the loader will parse it (without building
// its tree again), before it goes anywhere: a document that could not be read back must
// not replace a readable file. False with a German explanation in `problem` when
// serialising or reading back fails.
bool SerializeReadable(const DocumentData& data, std::string& bytes, std::string& problem) {
  if (!Serialize(data, bytes)) {
    bytes.clear();
    problem = "Das Dokument konnte nicht in Text umgewandelt werden.";
    return false;
  }
  ParseError error;
  if (!ReadsBack(bytes, error)) {
    problem = kv::Format("Das geschriebene Dokument ließe sich nicht wieder lesen (Zeile %d: %s).", error.line,
                         error.expecting.c_str());
    return false;
  }
  return true;
}

// A parent loses one element child: its count, when known, goes down with it.
void ForgetOneElementChild(DocumentData& data, xmlNodePtr parent) {
  const auto known = data.elementCounts.find(parent);
  if (known != data.elementCounts.end() && known->second > 0) --known->second;
}

}  // namespace

bool CheckXmlLibrary(long& result) {
  XmlDocument doc;
  if (CreateXmlDocument(doc)) {
    result = 0;
    return true;
  }
  kv::ShowMessage("XML Libraries missing !");
  result = -1;
  return false;
}

bool CreateXmlDocument(XmlDocument& doc) {
  InitParser();
  doc = XmlDocument(std::make_shared<DocumentData>());
  return true;
}

bool InitXmlDocument(XmlDocument& doc, const std::string& rootName, const std::string& encoding) {
  if (!doc) return false;
  std::string skeleton = encoding.empty()
                             ? kv::Format("<%s/>", rootName.c_str())
                             : kv::Format("<?xml version=\"1.0\" encoding=\"%s\"?>\r\n<%s/>", encoding.c_str(),
                                          rootName.c_str());
  ParseError error;
  std::shared_ptr<DocumentData> parsed = Parse(skeleton, error);
  DocumentData& data = *doc.Data();
  if (!Materialize(data)) return false;
  // References into the earlier tree must stay valid: keep it until the end.
  if (data.doc) data.retired.push_back(data.doc);
  data.doc = nullptr;
  ++data.generation;
  data.elementCounts.clear();
  if (parsed) std::swap(data.doc, parsed->doc);
  return true;
}

// No XML file the program reads is larger (the index of a project archive has the same cap,
// which a project at its limit of page objects stays well below); a bigger one is refused
// as damaged before it is read.
constexpr uint64_t kMaxXmlFileBytes = uint64_t{32} << 20;

XmlDocument LoadXmlDocument(const std::string& path, bool quiet) {
  std::error_code ec;
  std::filesystem::path file = kv::ResolveCaseInsensitive(path);
  if (!std::filesystem::is_regular_file(file, ec)) return {};
  ParseError error;
  const uint64_t size = std::filesystem::file_size(file, ec);
  if (!ec && size > kMaxXmlFileBytes) {
    if (!quiet)
      kv::ShowMessage(kv::Format("Die Datei \"%s\" kann nicht gelesen werden: sie ist mit %llu MB größer als jede "
                               "Datei dieser Art (höchstens %llu MB).",
                               path.c_str(), static_cast<unsigned long long>(size >> 20),
                               static_cast<unsigned long long>(kMaxXmlFileBytes >> 20)),
                    kv::MB_OK | kv::MB_ICONERROR);
    return {};
  }
  std::string bytes;
  if (!kv::ReadWholeFile(file, bytes)) return {};
  std::shared_ptr<DocumentData> data = Parse(bytes, error);
  if (!data) {
    if (!quiet) ShowDamagedFile(path, error);
    return {};
  }
  return XmlDocument(std::move(data));
}

XmlDocument LoadXmlDocumentFromMemory(const kv::GlobalMemory& block, size_t count, const std::string& name) {
  if (!block) return {};
  if (count > block.Size()) count = block.Size();
  std::string_view bytes(reinterpret_cast<const char*>(block.Data()), count);
  ParseError error;
  std::shared_ptr<DocumentData> data = Parse(bytes, error);
  if (!data) {
    if (!name.empty()) ShowDamagedFile(name, error);
    return {};
  }
  return XmlDocument(std::move(data));
}

XmlDocument LoadXmlDocumentToRead(std::string bytes) {
  ParseError error;
  std::shared_ptr<DocumentData> data = ParseToRead(std::move(bytes), error);
  return data ? XmlDocument(std::move(data)) : XmlDocument();
}

bool SaveXmlDocument(const XmlDocument& doc, const std::string& path) {
  if (!doc || !Materialize(*doc.Data()) || !doc.Data()->doc) return false;
  std::string bytes;
  std::string problem;
  if (SerializeReadable(*doc.Data(), bytes, problem) && bytes.size() > kMaxXmlFileBytes)
    problem = kv::Format("Das Dokument wäre mit %llu Bytes größer, als es sich wieder lesen ließe.",
                         static_cast<unsigned long long>(bytes.size()));
  if (!problem.empty()) {
    kv::ShowMessage(kv::Format("\"%s\" wurde nicht gespeichert.\n%s Die bisherige Datei bleibt unverändert.",
                               path.c_str(), problem.c_str()),
                    kv::MB_ICONERROR);
    return false;
  }
  std::string error;
  if (!kv::WriteFileAtomically(path, bytes, &error)) {
    kv::ShowMessage(error, kv::MB_ICONERROR);
    return false;
  }
  return true;
}

bool SaveXmlDocumentToText(const XmlDocument& doc, std::string& text) {
  text.clear();
  if (!doc || !Materialize(*doc.Data()) || !doc.Data()->doc) return false;
  std::string problem;
  if (!SerializeReadable(*doc.Data(), text, problem)) {
    text.clear();
    kv::ShowMessage(problem + " Es wurde nichts gespeichert.", kv::MB_ICONERROR);
    return false;
  }
  return true;
}

kv::GlobalMemory SaveXmlDocumentToMemory(const XmlDocument& doc, size_t& count) {
  std::string bytes;
  if (!SaveXmlDocumentToText(doc, bytes)) return {};
  kv::GlobalMemory block = kv::GlobalMemory::CopyOf(bytes);
  if (block) count = bytes.size();
  return block;
}

XmlElement GetRootElement(const XmlDocument& doc) {
  if (!doc) return {};
  const DocumentData& data = *doc.Data();
  if (data.IsLight()) return XmlElement(doc.Data(), data.light->root);
  if (!data.doc) return {};
  xmlNodePtr root = xmlDocGetRootElement(data.doc);
  return root ? XmlElement(doc.Data(), data.Handle(root)) : XmlElement();
}

XmlElement CreateElement(const XmlDocument& doc, int, const std::string& tagName) {
  if (!doc || tagName.empty()) return {};
  DocumentData& data = *doc.Data();
  if (!Materialize(data)) return {};
  if (!data.doc) {
    data.doc = xmlNewDoc(BAD_CAST "1.0");
    if (!data.doc) return {};
  }
  std::string name = AsUtf8(tagName);
  if (xmlValidateName(X(name), 0) != 0) return {};
  xmlNodePtr node = xmlNewDocNode(data.doc, nullptr, X(name), nullptr);
  if (!node) return {};
  // Its tags, the line and the indentation before them.
  data.textBytes += 2 * name.size() + 16;
  data.detached.insert(node);
  return XmlElement(doc.Data(), node);
}

XmlCollection GetChildren(const XmlElement& element) {
  if (!element) return {};
  bool any = false;
  if (const kv::xml::LightElement* light = LightOf(element))
    any = light->firstChild != nullptr;
  else
    for (xmlNodePtr c = NodeOf(element)->children; c && !any; c = c->next) any = c->type == XML_ELEMENT_NODE;
  if (!any) return {};
  auto data = std::make_shared<CollectionData>();
  data->parent = element;
  return XmlCollection(std::move(data));
}

long GetChildCount(const XmlCollection& children) {
  if (!children) return 0;
  return static_cast<long>(children.Data()->Items().size());
}

XmlElement GetChildItem(const XmlCollection& children, long position) {
  if (!children || position < 0) return {};
  const auto& items = children.Data()->Items();
  if (static_cast<size_t>(position) >= items.size()) return {};
  return XmlElement(children.Data()->parent.Doc(), items[static_cast<size_t>(position)]);
}

XmlElement GetChildItemByName(const XmlCollection& children, const std::string& tagName) {
  if (!children) return {};
  const auto& items = children.Data()->Items();
  const std::string name = IsAscii(tagName) ? tagName : AsUtf8(tagName);
  const std::shared_ptr<DocumentData>& doc = children.Data()->parent.Doc();
  const bool light = doc->IsLight();
  const auto nameOf = [&](void* item) {
    return light ? static_cast<const kv::xml::LightElement*>(item)->name : C(doc->Real(item)->name);
  };
  // The exact spelling first; then without regard to letter case.
  for (void* n : items)
    if (name == nameOf(n)) return XmlElement(doc, n);
  for (void* n : items)
    if (kv::EqualsNoCase(name, nameOf(n))) return XmlElement(doc, n);
  return {};
}

bool AddChild(const XmlElement& parent, const XmlElement& child, long position) {
  if (!parent || !child || parent.Doc() != child.Doc() || !Materialize(*parent.Doc())) return false;
  xmlNodePtr p = NodeOf(parent);
  xmlNodePtr c = NodeOf(child);
  for (xmlNodePtr a = p; a; a = a->parent)
    if (a == c) return false;  // would make the child its own ancestor
  DocumentData& data = *parent.Doc();
  if (c->doc != p->doc) return false;
  // Position among the element children as they are before the insertion. The count of
  // the parent's element children, when known, spares the walk of an append; a walk that
  // runs to the end counts them.
  const bool moving = c->parent == p;
  const auto known = data.elementCounts.find(p);
  long count = known == data.elementCounts.end() ? -1 : known->second;
  xmlNodePtr before = nullptr;
  if (position >= 0 && (moving || count < 0 || position < count)) {
    long i = 0;
    for (xmlNodePtr n = p->children; n; n = n->next) {
      if (n->type != XML_ELEMENT_NODE || n == c) continue;
      if (i++ == position) {
        before = n;
        break;
      }
    }
    // The walk skipped the child itself, which stays among them when it only moves.
    if (!before) count = moving ? i + 1 : i;
  }
  if (!moving && c->parent) ForgetOneElementChild(data, c->parent);
  xmlUnlinkNode(c);
  data.detached.erase(c);
  xmlNodePtr added = before ? xmlAddPrevSibling(before, c) : xmlAddChild(p, c);
  ++data.generation;
  if (!added) {
    data.detached.insert(c);
    if (moving) ForgetOneElementChild(data, p);
    return false;
  }
  if (count >= 0) data.elementCounts[p] = moving ? count : count + 1;
  return true;
}

bool RemoveChild(const XmlElement& parent, const XmlElement& child) {
  if (!parent || !child || parent.Doc() != child.Doc() || !Materialize(*parent.Doc())) return false;
  xmlNodePtr c = NodeOf(child);
  if (c->parent != NodeOf(parent)) return false;
  ForgetOneElementChild(*parent.Doc(), c->parent);
  xmlUnlinkNode(c);
  parent.Doc()->detached.insert(c);
  ++parent.Doc()->generation;
  return true;
}

std::string GetTagName(const XmlElement& element) {
  if (!element) return {};
  if (const kv::xml::LightElement* light = LightOf(element)) return light->name;
  return reinterpret_cast<const char*>(NodeOf(element)->name);
}

XmlElement CopyElement(const XmlDocument& doc, const XmlElement& element) {
  if (!doc || !element || !Materialize(*element.Doc())) return {};
  DocumentData& data = *doc.Data();
  if (!Materialize(data)) return {};
  if (!data.doc) {
    data.doc = xmlNewDoc(BAD_CAST "1.0");
    if (!data.doc) return {};
  }
  xmlNodePtr copy = xmlDocCopyNode(NodeOf(element), data.doc, 1);
  if (!copy) return {};
  data.detached.insert(copy);
  return XmlElement(doc.Data(), copy);
}

bool GetAttribute(const XmlElement& element, const std::string& name, std::string& value) {
  if (!element) return false;
  if (const kv::xml::LightElement* light = LightOf(element)) {
    const kv::xml::LightAttribute* attribute = FindLightAttribute(*light, name);
    if (!attribute) return false;
    value.assign(attribute->value, attribute->length);
    return true;
  }
  xmlAttrPtr attribute = xmlHasProp(NodeOf(element), X(AsUtf8(name)));
  if (!attribute || attribute->type != XML_ATTRIBUTE_NODE) return false;
  // The stored text as it is: entity references are never expanded on reading (parsed
  // documents have none; the parser refuses declarations).
  std::string text;
  for (xmlNodePtr n = attribute->children; n; n = n->next)
    if (n->type == XML_TEXT_NODE && n->content) text += reinterpret_cast<const char*>(n->content);
  value = std::move(text);
  return true;
}

namespace {
// The attribute's text without a copy while the document is light; otherwise copied into
// `copy`, which the answer then shows.
bool AttributeView(const XmlElement& element, const std::string& name, std::string& copy, std::string_view& text) {
  if (const kv::xml::LightElement* light = element ? LightOf(element) : nullptr) {
    const kv::xml::LightAttribute* attribute = FindLightAttribute(*light, name);
    if (!attribute) return false;
    text = std::string_view(attribute->value, attribute->length);
    return true;
  }
  if (!GetAttribute(element, name, copy)) return false;
  text = copy;
  return true;
}
}  // namespace

bool GetAttributeInt(const XmlElement& element, const std::string& name, int& value) {
  std::string copy;
  std::string_view text;
  return AttributeView(element, name, copy, text) && kv::ParseInt(text, value);
}

bool GetAttributeBool(const XmlElement& element, const std::string& name, bool& value) {
  std::string copy;
  std::string_view text;
  if (!AttributeView(element, name, copy, text)) return false;
  // The spelling the program writes is looked at first.
  if (text == "true" || (text != "false" && kv::EqualsNoCase(text, "true"))) {
    value = true;
    return true;
  }
  if (text == "false" || kv::EqualsNoCase(text, "false")) {
    value = false;
    return true;
  }
  return false;
}

bool SetAttribute(const XmlElement& element, const std::string& name, const std::string& value) {
  if (!element || name.empty() || !Materialize(*element.Doc())) return false;
  std::string n = AsUtf8(name);
  if (xmlValidateName(X(n), 0) != 0) return false;
  element.Doc()->textBytes += n.size() + value.size() + 4;
  return xmlSetProp(NodeOf(element), X(n), X(XmlCarriable(AsUtf8(value)))) != nullptr;
}

bool SetAttributeBool(const XmlElement& element, const std::string& name, const int& flag) {
  return SetAttribute(element, name, flag ? "true" : "false");
}

XmlElement FindChildByAttribute(const XmlCollection& children, const std::string& name, const std::string& value) {
  if (!children) return {};
  long count = GetChildCount(children);
  for (long i = 0; i < count; ++i) {
    XmlElement child = GetChildItem(children, i);
    std::string v;
    if (GetAttribute(child, name, v) && v == value) return child;
  }
  return {};
}

// ---- small helpers

std::string GetAttributeText(const XmlElement& element, const std::string& name) {
  std::string value;
  GetAttribute(element, name, value);
  return value;
}

XmlElement GetChildElement(const XmlElement& element, const std::string& tagName) {
  return GetChildItemByName(GetChildren(element), tagName);
}

namespace {
long CountNamedBelow(const kv::xml::LightElement& element, const char* name) {
  long count = 0;
  for (const kv::xml::LightElement* c = element.firstChild; c; c = c->next)
    count += (std::strcmp(c->name, name) == 0) + CountNamedBelow(*c, name);
  return count;
}

long CountNamedBelow(xmlNodePtr node, const char* name) {
  long count = 0;
  for (xmlNodePtr c = node->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) count += (std::strcmp(C(c->name), name) == 0) + CountNamedBelow(c, name);
  return count;
}
}  // namespace

long CountElementsNamed(const XmlElement& element, const std::string& tagName) {
  if (!element) return 0;
  if (const kv::xml::LightElement* light = LightOf(element)) return CountNamedBelow(*light, tagName.c_str());
  return CountNamedBelow(NodeOf(element), tagName.c_str());
}

bool SetAttributeInt(const XmlElement& element, const std::string& name, int64_t value) {
  return SetAttribute(element, name, std::to_string(value));
}

bool GetAttributeUInt32(const XmlElement& element, const std::string& name, uint32_t& value) {
  int stored = 0;
  if (!GetAttributeInt(element, name, stored)) return false;
  value = static_cast<uint32_t>(stored);
  return true;
}

namespace {
const xmlAttr* FindAttributeAnyCase(const XmlElement& element, const std::string& name) {
  if (!element) return nullptr;
  const std::string wanted = AsUtf8(name);
  for (const xmlAttr* a = NodeOf(element)->properties; a; a = a->next)
    if (wanted == reinterpret_cast<const char*>(a->name)) return a;
  for (const xmlAttr* a = NodeOf(element)->properties; a; a = a->next)
    if (kv::EqualsNoCase(wanted, reinterpret_cast<const char*>(a->name))) return a;
  return nullptr;
}
}  // namespace

bool GetAttributeAnyCase(const XmlElement& element, const std::string& name, std::string& value) {
  if (const kv::xml::LightElement* light = LightOf(element)) {
    const std::string wanted = AsUtf8(name);
    const kv::xml::LightAttribute* found = nullptr;
    for (size_t i = 0; i < light->attributeCount && !found; ++i)
      if (wanted == light->attributes[i].name) found = &light->attributes[i];
    for (size_t i = 0; i < light->attributeCount && !found; ++i)
      if (kv::EqualsNoCase(wanted, light->attributes[i].name)) found = &light->attributes[i];
    if (!found) return false;
    value.assign(found->value, found->length);
    return true;
  }
  const xmlAttr* a = FindAttributeAnyCase(element, name);
  return a && GetAttribute(element, reinterpret_cast<const char*>(a->name), value);
}

bool SetAttributeAnyCase(const XmlElement& element, const std::string& name, const std::string& value) {
  if (element && !Materialize(*element.Doc())) return false;
  const xmlAttr* a = FindAttributeAnyCase(element, name);
  return SetAttribute(element, a ? std::string(reinterpret_cast<const char*>(a->name)) : name, value);
}
