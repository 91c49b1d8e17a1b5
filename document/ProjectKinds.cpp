/*
 * Tells book and newspaper projects by their class and works out which template page to repeat to
 * reach the wanted page count.
 */
#include "document/ProjectKinds.h"

#include <algorithm>

#include "document/XmlPage.h"

IMPLEMENT_DYNCREATE(CBookProject, CXmlProject)
IMPLEMENT_DYNCREATE(CNewspaperProject, CXmlProject)
IMPLEMENT_DYNCREATE(CRvqProject, CXmlProject)

namespace kv {

bool IsBookOrNewspaper(const CBaseProject* project) {
  return dynamic_cast<const CBookProject*>(project) || dynamic_cast<const CNewspaperProject*>(project);
}

PageRepeat MultipagePageRepeat(const CXmlProject& project, int pageCount) {
  if (dynamic_cast<const CNewspaperProject*>(&project)) return PageRepeat{1, pageCount / 2 - 1};
  if (!dynamic_cast<const CBookProject*>(&project)) return {};
  int index = 0;
  for (int i = 0; i < project.GetPageCount(); ++i) {
    const CXmlPage* page = project.GetPage(i);
    if (page && IsBookPageUnit(page->GetUnitId())) {
      index = i;
      break;
    }
  }
  // The template's pages besides the repeated one; one for a template of one page too.
  const int further = std::max(project.GetPageCount() - 1, 1);
  // A template of title page, one inner page and back cover, asked for 10 pages: further is 2 and
  // the count 8, and 2 + 8 gives 10.
  return PageRepeat{index, pageCount - further};
}

}  // namespace kv
