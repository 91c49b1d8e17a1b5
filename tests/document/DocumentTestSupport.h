#pragma once
// Helpers of the document tests: a category with a few units, projects built from it,
// and the XML text of elements for comparing what was written with what was read.
#include <memory>
#include <string>
#include <vector>

#include "document/ProgressCallbackInfo.h"
#include "document/ProjectCategory.h"
#include "document/XmlProject.h"
#include "foundation/Xml.h"
#include "platform/GlobalMemory.h"

namespace kv::test {

class TestCategory : public kv::ProjectCategory {
 public:
  TestCategory(int units, bool verso) : units_(units), verso_(verso) {}
  bool IsVerso() const override { return verso_; }
  std::vector<int> GetUnitIds() const override {
    std::vector<int> ids;
    for (int i = 0; i < units_; ++i) ids.push_back(100 + i);
    return ids;
  }
  CSize GetSize(int) const override { return CSize(2100, 1480); }
  std::string GetContourFullPath(int unitId) const override { return "/contours/" + std::to_string(unitId); }
  std::string GetPreviewExtension() const override { return previewExtension_; }
  void SetPreviewExtension(std::string extension) { previewExtension_ = std::move(extension); }
  CSize GetPreviewSize() const override { return CSize(250, 176); }
  std::unique_ptr<CXmlProject> CreateEmptyProject() const override {
    auto project = std::make_unique<CXmlProject>();
    project->SetCategory(const_cast<TestCategory*>(this));
    return project;
  }

 private:
  int units_;
  bool verso_;
  std::string previewExtension_ = "jpg";
};

// A document with an empty root to write elements for.
struct XmlScratch {
  XmlDocument doc;
  XmlScratch() {
    CreateXmlDocument(doc);
    InitXmlDocument(doc, "XMLProject", "");
  }
  // The document as text, with the element as the root's only child.
  std::string Text(const XmlElement& element) {
    XmlElement root = GetRootElement(doc);
    while (GetChildCount(GetChildren(root)) > 0) RemoveChild(root, GetChildItem(GetChildren(root), 0));
    AddChild(root, element, 0);
    size_t size = 0;
    kv::GlobalMemory memory = SaveXmlDocumentToMemory(doc, size);
    return std::string(memory.View().substr(0, size));
  }
  // Parses a text and answers its root element.
  static XmlElement Parse(const std::string& text) {
    kv::GlobalMemory memory = kv::GlobalMemory::CopyOf(text);
    return GetRootElement(LoadXmlDocumentFromMemory(memory, text.size()));
  }
  // The element a text made by Text holds.
  static XmlElement ParseElement(const std::string& text) { return GetChildItem(GetChildren(Parse(text)), 0); }
};

// A progress record that counts its steps.
struct StepCounter {
  int steps = 0;
  ProgressCallbackInfo info;
  StepCounter() {
    info.callback = [](void* context, const std::string&) { ++static_cast<StepCounter*>(context)->steps; };
    info.context = this;
  }
};

}  // namespace kv::test
