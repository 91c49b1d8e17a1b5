/*
 * Draws the item's stored text as its value; the option bits are kept and can be queried, but do
 * not affect the drawing.
 */
#include "ui/OptionTreeStatic.h"

namespace OptionTree {

BOOL CItemStatic::CreateStaticItem(DWORD options) {
  if (!GetOptionTree()) return FALSE;
  m_dwOptions = options;
  return TRUE;
}

void CItemStatic::SetStaticOption(DWORD options, BOOL set) {
  if (set)
    m_dwOptions |= options;
  else
    m_dwOptions &= ~options;
}

void CItemStatic::OnDrawAttribute(CDC* dc, const RECT& attribute) { DrawAttributeText(dc, attribute, m_strStaticText); }

}  // namespace OptionTree
