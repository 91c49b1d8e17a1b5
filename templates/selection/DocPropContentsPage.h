#pragma once
// "Inhalt": the page of the document properties that lists what a project holds as a tree
// (sheets of paper, their sides, background, frame and the page objects with position,
// files and values) and finds tree items by a word. It only reads the project.
#include <string>

#include "platform/ui/PropertySheet.h"
#include "platform/ui/TreeCtrl.h"

class CDrawObj;
class CObject;

namespace kv {
class AlbumItem;
}  // namespace kv

constexpr UINT IDD_DOCPROP_CONTENTS = 902;

class CDocPropContentsPage : public CPropertyPage {
  DECLARE_DYNAMIC(CDocPropContentsPage)

 public:
  enum : UINT {
    IDC_TREE = 1610,
    IDC_SEARCH_TEXT = 1611,
    IDC_FIND_NEXT = 1612,
    IDC_FIND_PREVIOUS = 1613,
  };

  CDocPropContentsPage();

  CTreeCtrl* GetTree() const;
  // Selects the next item (forward: in the order items are read, each before its
  // children; backward: the reverse) whose text holds the search text in any case; the
  // selected item itself counts when `includeStart`. Nothing changes when none does.
  void Find(bool includeStart, bool forward);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* dx) override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  void BuildTree();
  void AddObject(CTreeCtrl& tree, HTREEITEM parent, const CDrawObj& object);
  // The "frame" group of a mat or frame item, when there is one.
  void AddItemFileInfo(CTreeCtrl& tree, HTREEITEM parent, const kv::AlbumItem* item);
  void OnSearchChanged();

  std::string m_strSearch;
};

namespace kv::templates {

// What the page lists of an object of a library it does not link: its value and its mat.
struct ContentsDetails {
  std::string value;
  const kv::AlbumItem* mat = nullptr;
};
using ContentsDetailsReader = ContentsDetails (*)(const CDrawObj& object);
// The library of the class installs its reader; the page asks it by the class's name.
void RegisterContentsDetails(const std::string& className, ContentsDetailsReader reader);

}  // namespace kv::templates
