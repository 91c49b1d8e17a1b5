#pragma once
// The PDF writer's object model: elements that draw into a page's content stream,
// resources that pages refer to by name (fonts, images), pages and the page tree.
// Object numbers are 16-bit; every generation is 0.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/GdiTypes.h"

namespace PDF {

class CPDFDocument;
class CPDFFile;
class CPDFResource;

class CPDFElement {
 public:
  virtual ~CPDFElement() = default;

  // Writes the element's own objects.
  virtual bool Write(CPDFFile& file, CPDFDocument& document) = 0;
  // The element's content-stream operators.
  virtual std::string GetContent() const { return {}; }
  // True when the element has nothing to write or draw.
  virtual bool IsEmpty() const = 0;
  // Takes object numbers from the running counter and advances it.
  virtual void Number(unsigned short& next) = 0;
  // Adds each resource the element uses unless the list holds it already.
  virtual void CollectResources(std::vector<CPDFResource*>& list) {}
  // Adds the element itself when it produces an annotation.
  virtual void CollectAnnotations(std::vector<CPDFElement*>& list) {}

  void SetNumber(unsigned short number) { m_number = number; }
  unsigned short GetNumber() const { return m_number; }
  unsigned short GetAnnotNumber() const { return m_annotNumber; }

 protected:
  unsigned short m_number = 0;
  unsigned short m_annotNumber = 0;
};

// A resource is shared by the elements that use it; its reference count says how many
// do. The document owns every resource.
class CPDFResource : public CPDFElement {
 public:
  virtual void SetNameFromNumber(int number) = 0;

  void SetName(const std::string& name) { m_name = name; }
  const std::string& GetName() const { return m_name; }
  int GetRefCount() const { return m_refCount; }
  void AddRef() { ++m_refCount; }
  bool Release();
  bool IsUnused() const { return m_refCount < 1; }

 protected:
  std::string m_name;
  int m_refCount = 0;
};

// Colours are RGB values with red in the low byte; any value above 0xFFFFFF is none.
constexpr uint32_t kNoColor = 0xFF000000;

// "r g b" of a colour, each component divided by 255 with six decimals.
std::string ColorComponents(uint32_t color);

class CPDFPage : public CPDFElement {
 public:
  CPDFPage() = default;
  ~CPDFPage() override;

  // The page size in points; callers pass (0, 0, width, height).
  void SetMediaBox(const CRect& box) { m_mediaBox = box; }
  void GetMediaBox(CRect& box) const { box = m_mediaBox; }
  void SetBackgroundColor(uint32_t color) { m_backgroundColor = color; }
  uint32_t GetBackgroundColor() const { return m_backgroundColor; }
  void SetParentNumber(unsigned short number) { m_parentNumber = number; }
  unsigned short GetParentNumber() const { return m_parentNumber; }
  unsigned short GetResourcesNumber() const { return m_resourcesNumber; }
  unsigned short GetContentsNumber() const { return m_contentsNumber; }
  unsigned short GetAnnotationsNumber() const { return m_annotationsNumber; }

  // Takes ownership of the element when it answers an index; -1 (and the element stays
  // the caller's) for a text without a font or an element already on the page. Appends
  // when index is -1 or not below the element count.
  int AddElement(CPDFElement* element, int index = -1);
  CPDFElement* GetElement(int index) const;
  int GetElementCount() const { return int(m_elements.size()); }
  // Moves an element of the page to index (appends for -1 or an index past the end);
  // answers its old index, -1 when it is not on the page.
  int MoveElement(CPDFElement* element, int index);

  // How many object numbers Number takes.
  int CountObjectNumbers();

  bool Write(CPDFFile& file, CPDFDocument& document) override;
  std::string GetContent() const override;
  bool IsEmpty() const override;
  void Number(unsigned short& next) override;

 private:
  unsigned short m_parentNumber = 0;
  unsigned short m_resourcesNumber = 0;
  unsigned short m_contentsNumber = 0;
  unsigned short m_annotationsNumber = 0;
  uint32_t m_backgroundColor = kNoColor;
  CRect m_mediaBox;
  std::vector<std::unique_ptr<CPDFElement>> m_elements;
};

class CPDFPageTree : public CPDFElement {
 public:
  // Does nothing for a null page.
  void AddPage(std::unique_ptr<CPDFPage> page);
  CPDFPage* GetPage(int index) const;
  CPDFPage* GetPageAt(size_t position) const { return GetPage(int(position)); }
  int GetPageCount() const { return int(m_pages.size()); }

  // Fails, writing nothing, when the tree has no pages.
  bool Write(CPDFFile& file, CPDFDocument& document) override;
  bool IsEmpty() const override { return m_pages.empty(); }
  void Number(unsigned short& next) override;

 private:
  std::vector<std::unique_ptr<CPDFPage>> m_pages;
};

}  // namespace PDF
