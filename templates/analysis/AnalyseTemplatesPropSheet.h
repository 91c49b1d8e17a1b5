/*
 * Gathers the nine analysis pages in one property sheet that holds them by value. Both
 * constructors only differ in where the caption comes from and then add the pages in the same
 * order. Callers reach a page through its getter, for instance to preset it before the sheet is
 * shown.
 */
#pragma once
// "Analyse templates": the authoring tool that walks every template of a project type's
// catalogue and checks or repairs them in one run, one kind of work per page.
#include <string>

#include "platform/ui/PropertySheet.h"
#include "templates/analysis/ATAlbumsPage.h"
#include "templates/analysis/ATChangeDocPropPage.h"
#include "templates/analysis/ATChangeFontPage.h"
#include "templates/analysis/ATChangePathPage.h"
#include "templates/analysis/ATChangeTextPage.h"
#include "templates/analysis/ATChangeUserDataIdPage.h"
#include "templates/analysis/ATInvalidObjectsPage.h"
#include "templates/analysis/ATResourcesPage.h"
#include "templates/analysis/ATTemplatesPage.h"

class CAnalyseTemplatesPropSheet : public CPropertySheet {
  DECLARE_DYNAMIC(CAnalyseTemplatesPropSheet)

 public:
  static constexpr const char* kCaption = "Analyse templates";

  explicit CAnalyseTemplatesPropSheet(const std::string& caption, CWnd* parent = nullptr, UINT selectPage = 0);
  // Takes the caption from the string table instead of a literal text.
  CAnalyseTemplatesPropSheet(UINT captionId, CWnd* parent = nullptr, UINT selectPage = 0);

  // The getters return references into the sheet itself, so they must not be kept longer than the
  // sheet lives.
  CATResourcesPage& GetResourcesPage() { return m_resources; }
  CATChangePathPage& GetChangePathPage() { return m_changePath; }
  CATChangeTextPage& GetChangeTextPage() { return m_changeText; }
  CATChangeUserDataIdPage& GetChangeUserDataIdPage() { return m_changeUserDataId; }
  CATInvalidObjectsPage& GetInvalidObjectsPage() { return m_invalidObjects; }
  CATTemplatesPage& GetTemplatesPage() { return m_templates; }
  CATChangeDocPropPage& GetChangeDocPropPage() { return m_changeDocProp; }
  CATChangeFontPage& GetChangeFontPage() { return m_changeFont; }
  CATAlbumsPage& GetAlbumsPage() { return m_albums; }

 private:
  void AddPages();

  // The base class receives pointers to these members, so they must stay members or otherwise live
  // as long as the sheet shows them.
  CATResourcesPage m_resources;
  CATChangePathPage m_changePath;
  CATChangeTextPage m_changeText;
  CATChangeUserDataIdPage m_changeUserDataId;
  CATInvalidObjectsPage m_invalidObjects;
  CATTemplatesPage m_templates;
  CATChangeDocPropPage m_changeDocProp;
  CATChangeFontPage m_changeFont;
  CATAlbumsPage m_albums;
};
