/*
 * Changes puzzle page objects in steps that can be done and undone. The commands that own a record
 * swap it with the one in the page object, so doing and undoing are the same exchange and must
 * alternate; the border and show-solved commands keep an old and a new value instead. Each command
 * holds a plain pointer to its page object, which must still exist when the step runs; with a null
 * pointer Do and Undo return false and change nothing.
 */
#include "puzzles/PuzzleCommands.h"

#include "puzzles/CrosswordsObject.h"
#include "puzzles/DrawCrosswords.h"
#include "puzzles/DrawSudoku.h"
#include "puzzles/Sudoku.h"
#include "undo/Parking.h"

namespace UndoRedo {

IMPLEMENT_DYNAMIC(CSudokuObjectCommand, CCommand)
IMPLEMENT_DYNAMIC(CSudokuBorderCommand, CCommand)
IMPLEMENT_DYNAMIC(CSudokuShowSolvedCommand, CCommand)
IMPLEMENT_DYNAMIC(CCrosswordsCommand, CCommand)

// ---- sudoku list ----------------------------------------------------------------------

CSudokuObjectCommand::CSudokuObjectCommand(CDrawSudoku* sudoku, std::unique_ptr<CSudokuObject> list)
    : m_pSudoku(sudoku), m_other(std::move(list)) {}

CSudokuObjectCommand::~CSudokuObjectCommand() = default;

// Before Do, m_other is the new list; after it, the replaced one. The current list is detached
// before the other goes in, so that the command owns it and Undo can put it back.
bool CSudokuObjectCommand::Exchange(State state) {
  if (!m_pSudoku) return false;
  std::unique_ptr<CSudokuObject> current = m_pSudoku->DetachSudoku();
  m_pSudoku->SetSudoku(std::move(m_other));
  m_other = std::move(current);
  // The cells follow the list, also when the step is undone outside the property sheet.
  if (GetRefreshTarget()) m_pSudoku->RebuildContent(true);
  SetState(state);
  return true;
}

bool CSudokuObjectCommand::Do() { return Exchange(stateDone); }

bool CSudokuObjectCommand::Undo() { return Exchange(stateUndone); }

// ---- sudoku lines ---------------------------------------------------------------------

CSudokuBorderCommand::CSudokuBorderCommand(CDrawSudoku* sudoku, const LOGPEN& pen, uint8_t kind)
    : m_pSudoku(sudoku), m_new(pen), m_old(LOGPEN{0, {0, 0}, 0}), m_kind(kind) {
  if (m_pSudoku) m_old = m_pSudoku->GetBorder(m_kind);
}

void CSudokuBorderCommand::Apply(const LOGPEN& pen) {
  m_pSudoku->SetBorder(m_kind, int(pen.lopnStyle), pen.lopnWidth.x, pen.lopnWidth.y, pen.lopnColor);
  if (GetRefreshTarget()) m_pSudoku->RebuildContent(true);
}

bool CSudokuBorderCommand::Do() {
  if (!m_pSudoku) return false;
  // Read again at each Do, so that Undo restores the line as it was just before this step and not
  // as it was at construction.
  m_old = m_pSudoku->GetBorder(m_kind);
  Apply(m_new);
  SetState(stateDone);
  return true;
}

bool CSudokuBorderCommand::Undo() {
  if (!m_pSudoku) return false;
  Apply(m_old);
  SetState(stateUndone);
  return true;
}

// ---- show solved ----------------------------------------------------------------------

CSudokuShowSolvedCommand::CSudokuShowSolvedCommand(CDrawSudoku* sudoku, bool show)
    : m_pSudoku(sudoku), m_new(show), m_old(sudoku && sudoku->IsShowSolved()) {}

// The old flag was taken in the constructor and is not read again, so Undo restores the value from
// that time.
bool CSudokuShowSolvedCommand::Apply(bool show, State state) {
  if (!m_pSudoku) return false;
  m_pSudoku->SetShowSolved(show);
  if (GetRefreshTarget()) m_pSudoku->RebuildContent(true);
  SetState(state);
  return true;
}

bool CSudokuShowSolvedCommand::Do() { return Apply(m_new, stateDone); }

bool CSudokuShowSolvedCommand::Undo() { return Apply(m_old, stateUndone); }

// ---- crossword generator --------------------------------------------------------------

CCrosswordsCommand::CCrosswordsCommand(CDrawCrosswords* crosswords, std::unique_ptr<CCrosswordsObject> generator)
    : m_pCrosswords(crosswords) {
  m_new.generator = std::move(generator);
}

CCrosswordsCommand::~CCrosswordsCommand() {
  // After Do the old generator waits here, after Undo the new one, so both sides are released
  // together with their parked blocks.
  for (Held* held : {&m_new, &m_old}) {
    held->generator.reset();
    FreeParkedBlock(held->block);
  }
}

// Do passes m_new as `in` and m_old as `out`, Undo the reverse. Afterwards `in` has given its
// generator away and `out` owns the one that was in the page object.
bool CCrosswordsCommand::Exchange(Held& in, Held& out, State state) {
  if (!m_pCrosswords) return false;
  out.generator = m_pCrosswords->DetachGenerator();
  if (out.generator) ParkRecord(*out.generator, out.block);
  // A generator that cannot be read back goes in as it is.
  if (in.generator && !UnparkRecord(*in.generator, in.block)) FreeParkedBlock(in.block);
  m_pCrosswords->SetGenerator(std::move(in.generator), true);
  SetState(state);
  return true;
}

bool CCrosswordsCommand::Do() { return Exchange(m_new, m_old, stateDone); }

bool CCrosswordsCommand::Undo() { return Exchange(m_old, m_new, stateUndone); }

}  // namespace UndoRedo
