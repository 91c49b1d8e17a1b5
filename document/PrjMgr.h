#pragma once
// The list of the user's own project files ("prjmgr.dat" in the user's data folder) that
// the title manager shows and searches. Every listed file is opened as a project when the
// list is loaded and kept in memory, so its type, category, first page and texts are at
// hand. A listed file that cannot be read (moved, deleted, damaged) stays listed as an
// entry without project until the user removes it.
#include <memory>
#include <string>
#include <vector>

#include "foundation/StringHelpers.h"
#include "foundation/Xml.h"
#include "platform/Archive.h"

class CXmlProject;

// Projects of the list, not owned.
class CXmlProjectList : public std::vector<CXmlProject*> {};

class CPrjMgr : public CObject {
 public:
  // One listed file: its path and its project, null when the file could not be read.
  struct Entry {
    std::string path;
    std::unique_ptr<CXmlProject> project;
  };

  // Becomes the single instance and loads the list from `path` (the user's
  // "prjmgr.dat" when empty).
  explicit CPrjMgr(std::string path = std::string());
  ~CPrjMgr() override;
  CPrjMgr(const CPrjMgr&) = delete;
  CPrjMgr& operator=(const CPrjMgr&) = delete;

  static CPrjMgr* GetInstance();
  static std::string DefaultListPath();

  // Reads the list once. A missing file starts an empty list; a file that is no list is
  // kept as "<name>.bak" and an empty list starts in its place.
  bool Load();
  // Lists a project file first in the stored list (an equal path is listed once). False,
  // adding nothing, when the file is no readable project or the list cannot take it;
  // with `save` the answer is whether the list was written.
  bool AddProject(const std::string& path, bool save);
  // Takes the project's file off the list and deletes the project object (the file
  // stays on the disk).
  bool RemoveProject(CXmlProject* project, bool save);
  // Takes an entry without project (a file that could not be read) off the list.
  bool RemoveMissing(const std::string& path, bool save);
  bool SaveList();
  // Mode 0 every loaded project, mode 1 those whose page texts contain any of the words
  // (case ignored); other modes nothing. The projects stay the list's.
  std::unique_ptr<CXmlProjectList> GetProjects(int mode, const StringList& words) const;
  // Every entry in list order, with and without project.
  const std::vector<Entry>& GetEntries() const { return m_entries; }
  const std::string& GetListPath() const { return m_path; }

  // The project of a file that names a known project type and category, loaded quietly;
  // null for anything else.
  static std::unique_ptr<CXmlProject> OpenListedFile(const std::string& path);

 private:
  XmlElement FindFileElement(const std::string& path) const;
  void StartEmptyList();

  std::string m_path;
  XmlDocument m_document;
  XmlElement m_root;
  std::vector<Entry> m_entries;
};
