#pragma once
// The "Dokument-Eigenschaften" sheet of a template or project: the facts of its file
// ("Allgemein"), the summary properties it stores ("Zusammenfassung"), which the
// caller reads back after OK, its contents ("Inhalt") and a preview of its sheets
// ("Vorschau"). Read-only outside template authoring; it always opens on the summary.
#include <functional>
#include <memory>
#include <string>

#include "platform/ui/PropertySheet.h"
#include "templates/selection/DocPropContentsPage.h"

class CBaseProject;
class CBitmap;
class CPrjPreviewWndFrame;
class CXmlProject;

constexpr UINT IDD_DOCPROP_GENERAL = 905;
constexpr UINT IDD_DOCPROP_SUMMARY = 903;
// "Vorschau": the page whose group box 1122 gives the rectangle of the project preview.
constexpr UINT IDD_DOCPROP_PREVIEW = 6066;
constexpr unsigned IDS_DOCUMENT_PROPERTIES = 533;

class CDocPropSheet;

class CDocPropGeneralPage : public CPropertyPage {
  DECLARE_DYNAMIC(CDocPropGeneralPage)

 public:
  enum : UINT {
    IDC_ICON = 1621,
    IDC_FILE_NAME = 1622,
    IDC_TYPE = 1267,
    IDC_LOCATION = 1614,
    IDC_SIZE = 1025,
    IDC_SHORT_NAME = 1617,
    IDC_CREATED = 1618,
    IDC_MODIFIED = 1619,
    IDC_ACCESSED = 1620,
    IDC_READ_ONLY = 1615,
    IDC_HIDDEN = 1031,
    IDC_ARCHIVE = 1032,
    IDC_SYSTEM = 1036,
  };

  CDocPropGeneralPage();
  ~CDocPropGeneralPage() override;

  // "1,50KB (1536 bytes)": kilobytes with two decimals and the German decimal comma.
  static std::string FormatSize(unsigned long long bytes);
  // The type name the desktop knows for the file, else "XYZ Datei".
  static std::string FormatType(const std::string& path);

 protected:
  BOOL OnInitDialog() override;

 private:
  std::unique_ptr<CBitmap> icon_;  // shown by the icon control
};

class CDocPropSummaryPage : public CPropertyPage {
  DECLARE_DYNAMIC(CDocPropSummaryPage)

 public:
  enum : UINT {
    IDC_PRJ_TYPE = 1613,
    IDC_CATEGORY = 1379,
    IDC_TITLE = 1234,
    IDC_SUBJECT = 1235,
    IDC_AUTHOR = 1113,
    IDC_COMPANY = 1114,
    IDC_KEYWORDS = 1267,
    IDC_COMMENTS = 1268,
  };

  CDocPropSummaryPage();

  std::string m_strAuthor, m_strCompany, m_strSubject, m_strTitle, m_strKeywords, m_strComments;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
};

// "Vorschau": the project preview over the rectangle of the hidden group box 1122.
class CDocPropPreviewPage : public CPropertyPage {
  DECLARE_DYNAMIC(CDocPropPreviewPage)

 public:
  static constexpr UINT IDC_PREVIEW_PLACE = 1122;

  CDocPropPreviewPage();
  // The embedded preview; null until the page was shown.
  CPrjPreviewWndFrame* GetPreviewFrame() const { return m_pFrame; }

 protected:
  BOOL OnInitDialog() override;

 private:
  CPrjPreviewWndFrame* m_pFrame = nullptr;  // a child window that deletes itself
};

class CDocPropSheet : public CPropertySheet {
  DECLARE_DYNAMIC(CDocPropSheet)

 public:
  CDocPropSheet(UINT captionId, CBaseProject* project, CWnd* parent = nullptr, UINT selectPage = 0);
  CDocPropSheet(const std::string& caption, CBaseProject* project, CWnd* parent = nullptr, UINT selectPage = 0);

  CBaseProject* GetProject() const { return m_pProject; }
  void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
  bool IsReadOnly() const { return m_bReadOnly; }

  std::string GetTitle() const { return m_summary.m_strTitle; }
  std::string GetSubject() const { return m_summary.m_strSubject; }
  std::string GetAuthor() const { return m_summary.m_strAuthor; }
  std::string GetCompany() const { return m_summary.m_strCompany; }
  std::string GetKeywords() const { return m_summary.m_strKeywords; }
  std::string GetComments() const { return m_summary.m_strComments; }

  CDocPropGeneralPage& GetGeneralPage() { return m_general; }
  CDocPropSummaryPage& GetSummaryPage() { return m_summary; }
  CDocPropContentsPage& GetContentsPage() { return m_contents; }
  CDocPropPreviewPage& GetPreviewPage() { return m_preview; }

 protected:
  BOOL OnInitDialog() override;

 private:
  void AddPages();

  CDocPropGeneralPage m_general;
  CDocPropSummaryPage m_summary;
  CDocPropContentsPage m_contents;
  CDocPropPreviewPage m_preview;
  CBaseProject* m_pProject;
  bool m_bReadOnly = false;
};

namespace kv::templates {
// Shows the sheet for the project (read-only when asked) and, after OK, stores the six
// summary texts in it and saves it once when they changed it (through `save` when given,
// else to its own file). True when it was saved.
bool EditDocumentProperties(CXmlProject& project, bool readOnly, CWnd* parent,
                            const std::function<bool(CXmlProject&)>& save = {});
}  // namespace kv::templates
