#pragma once
// The project class every project is: the model of CBaseProject with the operations on
// pages, its descriptive texts and its paths. Reading and writing the project file
// (a ZIP archive with "index.xml") build on it.
#include <memory>
#include <string>
#include <vector>

#include "document/BaseProject.h"
#include "foundation/Xml.h"
#include "platform/FileStamp.h"

class CKVCategory;
class CPictureInfo;
class CTransPicture;
class CPrjType;
class CUser;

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
  // The page at the index is followed by count - 1 copies of it; none when the copies
  // would hold more objects than a project can (the user is told).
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

  // ---- user and save options ----------------------------------------------------------
  CUser* GetUser() const { return m_pUser.get(); }
  // Replaces the user (null removes it).
  void SetUser(std::unique_ptr<CUser> user);
  // Stores a copy; false for null.
  bool CopyUser(const CUser* user);
  bool GetSaveEmbeddedObjects() const { return m_bSaveEmbeddedObjects; }
  void SetSaveEmbeddedObjects(bool save) { m_bSaveEmbeddedObjects = save; }

  // ---- the project file (a ZIP archive with "index.xml" and a preview per page) ----------
  // Reads the file's properties, user and pages (appended to the pages there are). A
  // damaged file, or one whose project type or category this installation lacks, shows a
  // message and changes nothing, not even the paths. With `initialize` the first page is
  // prepared; when that fails the user is asked whether to open anyway, unless `quiet`.
  virtual bool Load(const std::string& path, bool initialize, bool quiet);
  // The files the open could not use, each once: items taken from the disk (full paths)
  // that are not there, and photos of the prepared pages that could not be loaded.
  std::vector<std::string> FilesNotLoaded() const;
  // The properties only (no pages, no user), for lists; no message.
  virtual bool LoadProperties(const std::string& path);
  // Project type and category a file names, without a project; both stay untouched for a
  // file that names no project type. No message; a file refused because it holds more
  // page objects than a project can hold gives their number in `tooManyObjects`.
  static bool ReadFileHeader(const std::string& path, CPrjType*& type, CKVCategory*& category,
                             int* tooManyObjects = nullptr);
  // The project a file holds, made by the category the file names and loaded from it as
  // Load does with `initialize` and `quiet`; null when the file names no category of
  // this installation or does not load (one with more page objects than a project can
  // hold is told about, as Load tells it, unless `quiet`).
  static std::unique_ptr<CXmlProject> LoadFile(const std::string& path, bool initialize, bool quiet);
  // Writes the whole archive to the path (or the second path) anew: it replaces the old
  // file only once it is complete. The user goes into the second path's file only. A
  // read-only target shows message 172; every failure shows a message and answers false,
  // leaving the old file as it was.
  virtual bool Save(bool toSecondPath, bool withPreviews);
  // Save under `path` as the path (or the second path); the project keeps its old one
  // when the file could not be written.
  virtual bool SaveAs(const std::string& path, bool toSecondPath, bool withPreviews);
  // Whether `path` is the file this project last read or wrote and something else has
  // changed it since (another program, or another window of this one, saved over it). A
  // file the project never read or wrote, or one that is gone, has not changed.
  bool IsFileChangedSince(const std::string& path) const;
  // Which texts MatchesKeywords looks at.
  struct KeywordSearch {
    bool keywords = true;
    bool comments = true;
    bool title = false;
    bool subject = false;
    bool author = false;
    bool company = false;
    bool objectTexts = true;     // the texts of the pages' objects and backgrounds
    bool resourcePaths = false;  // the paths of the resources they use
    bool ignoreCase = true;
  };
  // True when one keyword occurs in one of the chosen properties, or is reported by a
  // page's background or object for its texts or resource paths.
  bool MatchesKeywords(const std::vector<std::string>& keywords, const KeywordSearch& where) const;
  // Loads the own path again and saves it there with previews (rewrites templates).
  bool Resave();
  virtual void WriteProperties(const XmlDocument& doc, const XmlElement& root) const;
  // False, changing nothing, when the named project type or category is unknown.
  virtual bool ReadProperties(const XmlElement& root);
  // Prepares the page for a thumbnail that has no stored preview. The file is never
  // touched: previews are written only by Save.
  virtual bool UpdatePreview(int pageIndex, int sheetIndex);
  // Removes the page's stored preview from the file (later previews keep their names).
  virtual bool DeletePreview(int pageIndex);
  // The preview stored in the file for the page; null for side 1 and when there is none.
  std::unique_ptr<CPictureInfo> LoadStoredPreview(int pageIndex, int sheetIndex) const;
  // The name of the page's preview entry with the current preview names.
  std::string GetPreviewEntryName(int pageIndex) const;

  // ---- thumbnails (XmlProjectThumbnails.cpp) -------------------------------------------
  // A side into `rect` of the context: the stored preview stretched with the user's
  // fields, years and months (and with `guides` the guide objects) drawn live over it, or
  // without one the prepared side rendered as it prints.
  virtual void DrawSheetPreview(int pageIndex, int sheetIndex, const CRect& rect, CDC* dc, bool guides);
  // The side rendered into the size of `rect` at the context's viewport origin; nothing
  // when the page or side does not exist. Pictures are drawn without full quality.
  virtual void RenderSheet(int pageIndex, int sheetIndex, const CRect& rect, CDC* dc, bool skipUserData,
                           bool skipPlaceholders, bool outlinePlaceholders, bool hideWizardMarks);
  // As RenderSheet with `item` shown in every wizard clipart.
  virtual void RenderSheetWithItem(int pageIndex, int sheetIndex, const CRect& rect, CDC* dc, bool skipUserData,
                                   CObject* item);

  // ---- export -------------------------------------------------------------------------
  // A PDF file with a page per side that is not empty (every side with `includeEmpty`),
  // each of the page's size scaled by `percent` and showing the side rendered at one
  // pixel per 0.1 mm. The progress steps once per side, written or skipped. Answers
  // whether the file was written. Without a page to write (every side empty, and empty
  // sides left out) no file is made, and `nothingToExport` (when given) is set.
  bool ExportPdf(const std::string& path, int percent, bool includeEmpty,
                 const ProgressCallbackInfo* progress = nullptr, bool* nothingToExport = nullptr);
  // The dots per inch of a picture export at `percent` of one pixel per 0.1 mm.
  static int ExportDpiForPercent(int percent) { return percent * 254 / 100; }
  // The pixel size of every picture the exports below write at `dpi`: the first sheet's
  // size, rounded to whole pixels. The dialogs show it as it is written.
  CSize GetExportPixelSize(int dpi) const;
  // Every side as a picture file "<folder>/<base>_<page>_<side>.<extension>" (numbers from
  // 1) at `dpi`, on `background`, cut to the product's shape; the folder is created. Empty
  // sides are skipped (but step the progress) unless `includeEmpty`. A side that fails
  // ends its page. The written paths are appended to `files` (may be null). True only
  // when at least one side was written and none failed.
  bool ExportSheetImages(const std::string& folder, const std::string& baseName, const std::string& extension,
                         int dpi, bool includeEmpty, std::vector<std::string>* files, COLORREF background,
                         const ProgressCallbackInfo* progress = nullptr);
  // The files of that folder an export under these names would replace, in the order
  // of the pages and sides.
  std::vector<std::string> ExistingExportFiles(const std::string& folder, const std::string& baseName,
                                               const std::string& extension) const;
  // One side as a picture file named as above; `fileName` receives its path.
  bool ExportSheetImage(int pageIndex, int sheetIndex, const std::string& folder, const std::string& baseName,
                        const std::string& extension, int dpi, std::string& fileName,
                        const ProgressCallbackInfo* progress = nullptr);
  // Every side as a JPEG picture in `folder` and the page `htmlName` there showing them
  // in order under `title`; no page when a picture failed.
  bool ExportHtml(const std::string& title, const std::string& folder, const std::string& htmlName,
                  const std::string& baseName, int dpi, bool includeEmpty,
                  const ProgressCallbackInfo* progress = nullptr);
  // The export the path's extension names: "bmp" and "jpg" pictures "<path without
  // extension>_<page>_<side>.<ext>", "htm" the web page into the path's folder, "pdf" the
  // PDF file at full size. A read-only target or a path without extension is reported.
  bool ExportToFile(const std::string& path, int dpi);
  // A web page at `path` titled `title` showing the pictures in order (only their file
  // names; they lie beside the page).
  static bool WriteHtmlPage(const std::string& path, const std::string& title, const std::vector<std::string>& files);
  // The side rendered at `size` pixels (a stored preview with the live user, year and
  // month objects over it when there is one); null when the side does not exist.
  std::unique_ptr<CPictureInfo> GetSheetBitmap(int pageIndex, int sheetIndex, const CSize& size, bool guides);
  // The side rendered on white at `size` pixels; null when it does not exist.
  std::unique_ptr<CPictureInfo> RenderSheetBitmap(int pageIndex, int sheetIndex, const CSize& size,
                                                  bool skipUserData, bool skipPlaceholders, bool outlinePlaceholders);
  // As RenderSheetBitmap, with the mask of the product's shape.
  std::unique_ptr<CTransPicture> RenderSheetBitmapEx(int pageIndex, int sheetIndex, const CSize& size,
                                                     bool skipUserData, bool skipPlaceholders,
                                                     bool outlinePlaceholders, bool skipYears, bool skipMonths);

 protected:
  bool m_bSaveEmbeddedObjects = false;
  std::string m_originalPath;
  std::string m_path;
  std::string m_secondPath;
  std::unique_ptr<CUser> m_pUser;

 private:
  // The file the project last read or wrote, as it was then.
  void RememberFile(const std::string& path, const kv::FileStamp& stamp);
  std::string m_knownFile;
  kv::FileStamp m_knownStamp;
};
