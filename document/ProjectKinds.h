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

namespace kv {

// A book or a newspaper: a project of pages that are read, and printed, one after the other.
bool IsBookOrNewspaper(const CBaseProject* project);

// The units of a book's numbered pages, one-sided (1) and two-sided (2); a book's other
// units (its title page, its back cover) go by their own names.
constexpr bool IsBookPageUnit(int unitId) { return unitId == 1 || unitId == 2; }

// How a book or newspaper made from a template reaches the page count the user asked
// for: the page at `index` stands `count` times where it stood (itself and count - 1
// copies); a count below 2 repeats nothing.
struct PageRepeat {
  int index = 0;
  int count = 0;
};

// A book repeats its first numbered page, wherever its covers stand: the shipped books
// open with their title page and close with their back cover, and a template of inner
// pages only repeats its first. The book of n pages is the template's pages with the
// copies among them. A newspaper repeats its second sheet (the inner sheet after the
// title sheet; a sheet carries two of its pages): n / 2 - 1 of it. Other projects
// repeat nothing.
PageRepeat MultipagePageRepeat(const CXmlProject& project, int pageCount);

}  // namespace kv
