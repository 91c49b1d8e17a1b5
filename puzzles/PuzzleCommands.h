#pragma once
// Undoable changes of the puzzle page objects: a sudoku's puzzle list, one of its three
// lines and its show-solved flag, and a crossword's generator object. The record that is
// out of its object belongs to the command; a crossword generator waits parked in the
// memory manager meanwhile.
#include <cstdint>
#include <memory>

#include "platform/gfx/GdiDefs.h"
#include "undo/Command.h"

class CDrawSudoku;
class CSudokuObject;
class CDrawCrosswords;
class CCrosswordsObject;

namespace UndoRedo {

class CSudokuObjectCommand : public CCommand {
  DECLARE_DYNAMIC(CSudokuObjectCommand)

 public:
  CSudokuObjectCommand(CDrawSudoku* sudoku, std::unique_ptr<CSudokuObject> list);
  ~CSudokuObjectCommand() override;
  bool Do() override;
  bool Undo() override;

 private:
  bool Exchange(State state);

  CDrawSudoku* m_pSudoku;
  std::unique_ptr<CSudokuObject> m_other;  // the list that is not in the sudoku
};

class CSudokuBorderCommand : public CCommand {
  DECLARE_DYNAMIC(CSudokuBorderCommand)

 public:
  // `kind`: 0 the outer frame, 1 the box lines, 2 the other lines.
  CSudokuBorderCommand(CDrawSudoku* sudoku, const LOGPEN& pen, uint8_t kind);
  bool Do() override;
  bool Undo() override;

 private:
  void Apply(const LOGPEN& pen);

  CDrawSudoku* m_pSudoku;
  LOGPEN m_new;
  LOGPEN m_old;
  uint8_t m_kind;
};

class CSudokuShowSolvedCommand : public CCommand {
  DECLARE_DYNAMIC(CSudokuShowSolvedCommand)

 public:
  CSudokuShowSolvedCommand(CDrawSudoku* sudoku, bool show);
  bool Do() override;
  bool Undo() override;

 private:
  bool Apply(bool show, State state);

  CDrawSudoku* m_pSudoku;
  bool m_new;
  bool m_old;
};

class CCrosswordsCommand : public CCommand {
  DECLARE_DYNAMIC(CCrosswordsCommand)

 public:
  CCrosswordsCommand(CDrawCrosswords* crosswords, std::unique_ptr<CCrosswordsObject> generator);
  ~CCrosswordsCommand() override;
  bool Do() override;
  bool Undo() override;

 private:
  struct Held {
    std::unique_ptr<CCrosswordsObject> generator;
    uint32_t block = 0;  // 0: the entries are in memory
  };
  // Parks the crossword's generator into `out` and gives it the one of `in`.
  bool Exchange(Held& in, Held& out, State state);

  CDrawCrosswords* m_pCrosswords;
  Held m_new;
  Held m_old;
};

}  // namespace UndoRedo
