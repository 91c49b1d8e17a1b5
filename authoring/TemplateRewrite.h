#pragma once
// Rewriting the templates of a category after its entry changed (its id, name, size or
// two-sidedness, or its project type's id or name). The templates are read while the
// category and its type still hold the values the files name; the caller then changes and
// saves the entry, and only once that is written are the templates saved, each into the
// user's copy of its file. Nothing is written when the entry could not be saved.
#include <memory>
#include <string>
#include <vector>

#include "platform/GdiTypes.h"

class CKVCategory;
class CXmlProject;

namespace kv {

class TemplateRewrite {
 public:
  TemplateRewrite();
  ~TemplateRewrite();
  TemplateRewrite(const TemplateRewrite&) = delete;
  TemplateRewrite& operator=(const TemplateRewrite&) = delete;

  // Reads every template of the category's albums, family by family (a family that cannot
  // be read is passed over). A template that does not load is noted as failed; one that
  // names no category, or (with `needType`) a category without project type, ends its
  // family. The templates read are given the category.
  void ReadTemplates(CKVCategory& category, bool needType);
  // Before the category's sizes change: the user fields of page i follow sizes[i].
  void AdaptToSizes(const std::vector<CSize>& sizes);
  // Gives every page of every template a back (`twoSided`) or only its front.
  void SetTwoSided(bool twoSided);
  // Saves every template read into the user's copy of its file, with previews when asked.
  void Save(bool withPreviews);
  // Drops what was read without writing anything.
  void Discard();
  // Tells the user which templates could not be read or written; nothing when all were.
  void ReportFailures() const;

  int GetTemplateCount() const { return int(m_templates.size()); }
  const std::vector<std::string>& GetFailed() const { return m_failed; }

 private:
  struct Template {
    std::string listed;  // the path as its family lists it
    std::string file;    // where it was read from
    std::unique_ptr<CXmlProject> project;
  };
  std::vector<Template> m_templates;
  std::vector<std::string> m_failed;
};

}  // namespace kv
