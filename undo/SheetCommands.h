#pragma once
// Undoable changes of which side of a sheet of paper is current, and of a side's whole
// layout. (The current page has its command with the placement commands.)
#include <memory>

#include "undo/Command.h"

class CKVLayout;
class CXmlPage;
class CXmlSheet;

namespace UndoRedo {

// The current side of a sheet of paper. Do succeeds also when the side is current
// already; the state then stays as it was.
class CCrtSheetCommand : public CCommand {
  DECLARE_DYNAMIC(CCrtSheetCommand)

 public:
  CCrtSheetCommand(CXmlPage* page, int sheetIndex);
  std::string GetInfoText() const override;
  bool Do() override;
  bool Undo() override;

 private:
  CXmlPage* m_pPage;
  int m_nNew;
  int m_nOld = -1;
};

// Replaces a side's content by a layout. The command owns the layout to apply and the
// snapshot of the content it replaced, and exchanges the two on every Do and Undo.
class CLayoutCommand : public CCommand {
  DECLARE_DYNAMIC(CLayoutCommand)

 public:
  CLayoutCommand(CXmlSheet* sheet, CKVLayout* layout);
  ~CLayoutCommand() override;
  std::string GetInfoText() const override;
  bool Do() override;
  bool Undo() override;

 private:
  // Takes the side's content into a new layout and puts `incoming` in its place; the
  // taken content becomes `outgoing`. False, with nothing changed, when the content
  // cannot be taken.
  bool Exchange(std::unique_ptr<CKVLayout>& incoming, std::unique_ptr<CKVLayout>& outgoing);

  CXmlSheet* m_pSheet;
  std::unique_ptr<CKVLayout> m_apply;
  std::unique_ptr<CKVLayout> m_snapshot;
};

}  // namespace UndoRedo
