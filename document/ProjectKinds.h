#pragma once
// The projects of the book (13), newspaper (27) and Rvq (18) project types. They store
// and behave like every project; their class is how the program recognises a multipage
// project that asks for its page count when it is made from a template. A copy is of
// the same class because the category makes it.
#include "document/XmlProject.h"

class CBookProject : public CXmlProject {
  DECLARE_DYNCREATE(CBookProject)

 public:
  CBookProject() = default;
  explicit CBookProject(kv::ProjectCategory* category) : CXmlProject(category) {}
};

class CNewspaperProject : public CXmlProject {
  DECLARE_DYNCREATE(CNewspaperProject)

 public:
  CNewspaperProject() = default;
  explicit CNewspaperProject(kv::ProjectCategory* category) : CXmlProject(category) {}
};

class CRvqProject : public CXmlProject {
  DECLARE_DYNCREATE(CRvqProject)

 public:
  CRvqProject() = default;
  explicit CRvqProject(kv::ProjectCategory* category) : CXmlProject(category) {}
};
