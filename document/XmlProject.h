#pragma once
// The project class every project is: the model of CBaseProject with the operations on
// pages, its descriptive texts and its paths. Reading and writing the project file
// (a ZIP archive with "index.xml") build on it.
#include <memory>
#include <string>

#include "document/BaseProject.h"

class CXmlProject : public CBaseProject {
  DECLARE_DYNCREATE(CXmlProject)

 public:
  // An empty project (dynamic creation, then loading).
  CXmlProject();
  // A project for the category: one sheet of paper per unit, two sides each when the
  // category is two-sided, the first page current and prepared.
  explicit CXmlProject(kv::ProjectCategory* category);
  ~CXmlProject() override;

  // ---- pages --------------------------------------------------------------------------
  virtual void AddPage(std::unique_ptr<CXmlPage> page);
  // In front of `before`; appended without it, first when it is not in the project.
  virtual void InsertPageBefore(std::unique_ptr<CXmlPage> page, const CXmlPage* before);
  virtual std::unique_ptr<CXmlPage> CreatePage() const { return std::make_unique<CXmlPage>(); }
  // The page at the index is followed by count - 1 copies of it.
  virtual void DuplicatePage(int index, uint32_t count, const ProgressCallbackInfo* progress);
  // Swaps out one page (or every page with -1); pages that succeed are no longer prepared.
  virtual bool SwapOutPages(int pageIndex, int sheetIndex);
  // A copy for the same category with copies of every page; null without a category.
  virtual std::unique_ptr<CXmlProject> Clone(const ProgressCallbackInfo* progress) const;

  // ---- texts (setters mark the project modified when the value changes) ------------------
  std::string GetTitle() const { return m_title; }
  void SetTitle(const std::string& text) { SetProperty(m_title, text); }
  std::string GetSubject() const { return m_subject; }
  void SetSubject(const std::string& text) { SetProperty(m_subject, text); }
  std::string GetAuthor() const { return m_author; }
  void SetAuthor(const std::string& text) { SetProperty(m_author, text); }
  std::string GetCompany() const { return m_company; }
  void SetCompany(const std::string& text) { SetProperty(m_company, text); }
  std::string GetComments() const { return m_comments; }
  void SetComments(const std::string& text) { SetProperty(m_comments, text); }
  std::string GetKeywords() const { return m_keywords; }
  void SetKeywords(const std::string& text) { SetProperty(m_keywords, text); }
  std::string GetPreviewFileName() const { return m_previewFileName; }
  void SetPreviewFileName(const std::string& name) { m_previewFileName = name; }
  std::string GetPreviewExtension() const { return m_previewExtension; }
  void SetPreviewExtension(const std::string& extension) { m_previewExtension = extension; }

  // ---- paths --------------------------------------------------------------------------
  virtual std::string GetPathName() const { return m_path; }
  virtual void SetPathName(const std::string& path) { m_path = path; }
  virtual std::string GetSecondPathName() const { return m_secondPath; }
  virtual void SetSecondPathName(const std::string& path) { m_secondPath = path; }
  virtual std::string GetOriginalPathName() const { return m_originalPath; }
  virtual void SetOriginalPathName(const std::string& path) { m_originalPath = path; }

 protected:
  std::string m_originalPath;
  std::string m_path;
  std::string m_secondPath;
};
