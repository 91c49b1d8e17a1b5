#include "document/ProjectKinds.h"

IMPLEMENT_DYNCREATE(CBookProject, CXmlProject)
IMPLEMENT_DYNCREATE(CNewspaperProject, CXmlProject)
IMPLEMENT_DYNCREATE(CRvqProject, CXmlProject)
