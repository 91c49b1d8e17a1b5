#pragma once
// Undoable replacements of a table's records: its content with its layout, and its list
// of text formats. The record that is out of the table belongs to the command; content
// and layout wait parked in the memory manager meanwhile.
#include <cstdint>
#include <memory>

#include "undo/Command.h"

class CDrawTable;
class CTableContent;
class CDrawTableObjectInfo;
class CTextFormatList;

namespace UndoRedo {

class CTableObjectCommand : public CCommand {
  DECLARE_DYNAMIC(CTableObjectCommand)

 public:
  // Takes the new content and layout, which must have equal counts.
  CTableObjectCommand(CDrawTable* table, std::unique_ptr<CTableContent> content,
                      std::unique_ptr<CDrawTableObjectInfo> info);
  ~CTableObjectCommand() override;
  bool Do() override;
  bool Undo() override;

 private:
  struct Held {
    std::unique_ptr<CTableContent> content;
    std::unique_ptr<CDrawTableObjectInfo> info;
    uint32_t contentBlock = 0;  // 0: the record is in memory
    uint32_t infoBlock = 0;
  };
  // Parks what the table holds into `out` and gives it the records of `in`.
  bool Exchange(Held& in, Held& out);

  CDrawTable* m_pTable;
  Held m_new;
  Held m_old;
};

class CTableTextFormatCommand : public CCommand {
  DECLARE_DYNAMIC(CTableTextFormatCommand)

 public:
  // No list removes the table's formats.
  CTableTextFormatCommand(CDrawTable* table, std::unique_ptr<CTextFormatList> formats);
  ~CTableTextFormatCommand() override;
  bool Do() override;
  bool Undo() override;

 private:
  bool Exchange(State state);

  CDrawTable* m_pTable;
  std::unique_ptr<CTextFormatList> m_other;  // the list that is not in the table
};

}  // namespace UndoRedo
