#pragma once
// An option tree item that shows a fixed text as its value.
#include <string>

#include "ui/OptionTreeItem.h"

namespace OptionTree {

class CItemStatic : public CItem {
 public:
  CItemStatic() = default;

  // FALSE for an item that is not in a tree.
  BOOL CreateStaticItem(DWORD options);
  void SetStaticText(const std::string& text) { m_strStaticText = text; }
  const std::string& GetStaticText() const { return m_strStaticText; }
  BOOL IsStaticOptionSet(DWORD options) const { return (m_dwOptions & options) != 0; }
  void SetStaticOption(DWORD options, BOOL set);

  void OnDrawAttribute(CDC* dc, const RECT& attribute) override;

 private:
  std::string m_strStaticText;
  DWORD m_dwOptions = 0;
};

}  // namespace OptionTree
