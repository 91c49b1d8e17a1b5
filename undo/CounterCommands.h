#pragma once
// Undoable changes of counters: the value sequence of a counter object, the sequence's
// start value, step and format, a counter's text, and the text, format and kind of a
// page number. The sequence setters only store their values.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/OleDateTime.h"
#include "undo/TextCommands.h"

class CCounterItem;
class CDrawCounter;

namespace UndoRedo {

// Start value and current value of a whole-number, decimal or letter sequence. Dates
// have a command of their own.
class CCounterStartValueCommand : public CCommand {
  DECLARE_DYNAMIC(CCounterStartValueCommand)

 public:
  CCounterStartValueCommand(CCounterItem* counter, int32_t value);
  CCounterStartValueCommand(CCounterItem* counter, uint8_t letter);
  CCounterStartValueCommand(CCounterItem* counter, double value);
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  // Sets start and current value; false for a sequence of another kind.
  bool Apply(double value, bool readOld);

  CCounterItem* m_pCounter;
  double m_new;
  double m_old = 0;
};

class CDateCounterStartValueCommand : public CCommand {
  DECLARE_DYNAMIC(CDateCounterStartValueCommand)

 public:
  CDateCounterStartValueCommand(CCounterItem* counter, const COleDateTime& date);
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  CCounterItem* m_pCounter;
  COleDateTime m_new;
  COleDateTime m_old;
};

// The step of a date (days), whole-number or letter sequence.
class CCounterStepCommand : public CCommand {
  DECLARE_DYNAMIC(CCounterStepCommand)

 public:
  CCounterStepCommand(CCounterItem* counter, int32_t step);
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  bool Apply(int32_t step, bool readOld);

  CCounterItem* m_pCounter;
  int32_t m_nNew;
  int32_t m_nOld = 0;
};

class CDoubleCounterStepCommand : public CCommand {
  DECLARE_DYNAMIC(CDoubleCounterStepCommand)

 public:
  CDoubleCounterStepCommand(CCounterItem* counter, double step);
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  CCounterItem* m_pCounter;
  double m_new;
  double m_old = 0;
};

class CCounterFormatCommand : public CCommand {
  DECLARE_DYNAMIC(CCounterFormatCommand)

 public:
  CCounterFormatCommand(CCounterItem* counter, int32_t formatType);
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  CCounterItem* m_pCounter;
  int32_t m_nNew;
  int32_t m_nOld = 0;
};

// Exchanges the value sequence of a counter object. The command owns the sequence that
// is off the object: the old one after Do, the new one before Do and after Undo.
class CCounterCommand : public CCommand {
  DECLARE_DYNAMIC(CCounterCommand)

 public:
  CCounterCommand(CDrawCounter* counter, std::unique_ptr<CCounterItem> sequence);
  ~CCounterCommand() override;
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  CDrawCounter* m_pCounter;
  std::unique_ptr<CCounterItem> m_new;
  std::unique_ptr<CCounterItem> m_old;
};

// A counter's text with the counter's place in it.
class CCounterTextCommand : public CTextCommand {
  DECLARE_DYNAMIC(CCounterTextCommand)

 public:
  CCounterTextCommand(CDrawObj* counter, const std::string& text, int position);
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  int m_nNewPos;
  int m_nOldPos = 0;
};

// A page number's text with the number's place in it.
class CSheetCounterTextCommand : public CTextCommand {
  DECLARE_DYNAMIC(CSheetCounterTextCommand)

 public:
  CSheetCounterTextCommand(CDrawObj* pageNumber, const std::string& text, int position);
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 private:
  int m_nNewPos;
  int m_nOldPos = 0;
};

// The number format (`kind` false) or the counter kind (`kind` true) of a page number.
class CSheetCounterValueCommand : public CCommand {
  DECLARE_DYNAMIC(CSheetCounterValueCommand)

 public:
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;

 protected:
  CSheetCounterValueCommand(CDrawObj* pageNumber, int value, bool kind)
      : m_pObject(pageNumber), m_nNew(value), m_bKind(kind) {}

 private:
  bool Apply(int value, bool readOld);

  CDrawObj* m_pObject;
  int m_nNew;
  int m_nOld = 0;
  bool m_bKind;
};

class CSheetCounterFormatCommand : public CSheetCounterValueCommand {
  DECLARE_DYNAMIC(CSheetCounterFormatCommand)

 public:
  CSheetCounterFormatCommand(CDrawObj* pageNumber, int format) : CSheetCounterValueCommand(pageNumber, format, false) {}
};

class CSheetCounterTypeCommand : public CSheetCounterValueCommand {
  DECLARE_DYNAMIC(CSheetCounterTypeCommand)

 public:
  CSheetCounterTypeCommand(CDrawObj* pageNumber, int kind) : CSheetCounterValueCommand(pageNumber, kind, true) {}
};

}  // namespace UndoRedo
