/*
 * Builds the sheet by handing its member pages to the base class, whichever constructor is used.
 */
#include "templates/analysis/AnalyseTemplatesPropSheet.h"

#include "platform/StringTable.h"

IMPLEMENT_DYNAMIC(CAnalyseTemplatesPropSheet, CPropertySheet)

CAnalyseTemplatesPropSheet::CAnalyseTemplatesPropSheet(const std::string& caption, CWnd* parent, UINT selectPage)
    : CPropertySheet(caption, parent, selectPage) {
  AddPages();
}

CAnalyseTemplatesPropSheet::CAnalyseTemplatesPropSheet(UINT captionId, CWnd* parent, UINT selectPage)
    : CPropertySheet(kv::LoadString(captionId), parent, selectPage) {
  AddPages();
}

// The order sets the tabs and thereby what selectPage means: 0 is the resources page, 5 the
// templates page, 8 the albums page.
void CAnalyseTemplatesPropSheet::AddPages() {
  AddPage(&m_resources);
  AddPage(&m_changePath);
  AddPage(&m_changeText);
  AddPage(&m_changeUserDataId);
  AddPage(&m_invalidObjects);
  AddPage(&m_templates);
  AddPage(&m_changeDocProp);
  AddPage(&m_changeFont);
  AddPage(&m_albums);
}
