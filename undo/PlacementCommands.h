#pragma once
// Undoable changes of a page object's frame, angle and switches, the insertion of an
// object and the change of the current page.
#include <memory>

#include "platform/GdiTypes.h"
#include "undo/Command.h"
#include "undo/ObjValueCommand.h"

class CBaseProject;
class CDrawObj;
class CXmlSheet;

namespace UndoRedo {

// A new frame, in document units. The frame goes through the object's tracking
// rectangle, so the object's locks hold: a position-locked object keeps its frame, a
// size-locked one its size.
class CPositionCommand : public CCommand {
  DECLARE_DYNAMIC(CPositionCommand)

 public:
  CPositionCommand(CDrawObj* object, int left, int top, int right, int bottom);
  std::string GetLabel() const override;
  std::string GetInfoText() const override;
  bool Do() override;
  bool Undo() override;

 private:
  CDrawObj* m_pObject;
  CRect m_newRect;
  CRect m_oldRect;
  CPoint m_oldRoundness;
};

// A new angle in tenths of a degree.
class CRotationCommand : public CCommand {
  DECLARE_DYNAMIC(CRotationCommand)

 public:
  CRotationCommand(CDrawObj* object, int angle);
  std::string GetLabel() const override;
  std::string GetInfoText() const override;
  bool Do() override;
  bool Undo() override;

 private:
  CDrawObj* m_pObject;
  int m_newAngle;
  int m_oldAngle = 0;
};

// Puts a new object at the top of a side. Whenever the object is off the side (before
// the first Do and after an Undo) the command owns it, so an insertion that leaves the
// history undone takes its object along.
class CDrawObjCommand : public CCommand {
  DECLARE_DYNAMIC(CDrawObjCommand)

 public:
  CDrawObjCommand(CXmlSheet* sheet, std::unique_ptr<CDrawObj> object);
  ~CDrawObjCommand() override;
  std::string GetLabel() const override;
  std::string GetInfoText() const override { return {}; }
  bool Do() override;
  bool Undo() override;
  CDrawObj* GetObject() const { return m_pObject; }

 private:
  CXmlSheet* m_pSheet;
  CDrawObj* m_pObject;
  std::unique_ptr<CDrawObj> m_owned;
};

// Makes another page of a project current. A Do that finds the page current already
// succeeds and changes nothing.
class CCrtPageCommand : public CCommand {
  DECLARE_DYNAMIC(CCrtPageCommand)

 public:
  CCrtPageCommand(CBaseProject* project, int page);
  std::string GetInfoText() const override;
  bool Do() override;
  bool Undo() override;

 private:
  CBaseProject* m_pProject;
  int m_newPage;
  int m_oldPage = -1;
};

// A switch of a page object (mirroring, placeholder, content position, guide, locks).
// The history shows neither label nor info text for them.
class CObjFlagCommand : public CObjValueCommand<bool> {
  DECLARE_DYNAMIC(CObjFlagCommand)

 protected:
  using CObjValueCommand::CObjValueCommand;
  bool Read(const CDrawObj& object) const override { return ReadFlag(object); }
  void Apply(CDrawObj& object, const bool& flag, bool) override { WriteFlag(object, flag); }
  virtual bool ReadFlag(const CDrawObj& object) const = 0;
  virtual void WriteFlag(CDrawObj& object, bool flag) = 0;
};

// The common base of the two mirror commands.
class CMirrorCommand : public CObjFlagCommand {
  DECLARE_DYNAMIC(CMirrorCommand)

 protected:
  CMirrorCommand(CDrawObj* object, bool newFlag, bool oldFlag)
      : CObjFlagCommand(object, newFlag, oldFlag, ValueCapture::OnDo) {}
};

class CMirrorHCommand : public CMirrorCommand {
  DECLARE_DYNAMIC(CMirrorHCommand)

 public:
  CMirrorHCommand(CDrawObj* object, bool flag) : CMirrorCommand(object, flag, false) {}

 protected:
  bool ReadFlag(const CDrawObj& object) const override;
  void WriteFlag(CDrawObj& object, bool flag) override;
};

class CMirrorVCommand : public CMirrorCommand {
  DECLARE_DYNAMIC(CMirrorVCommand)

 public:
  CMirrorVCommand(CDrawObj* object, bool flag) : CMirrorCommand(object, flag, false) {}

 protected:
  bool ReadFlag(const CDrawObj& object) const override;
  void WriteFlag(CDrawObj& object, bool flag) override;
};

class CPlaceholderCommand : public CObjFlagCommand {
  DECLARE_DYNAMIC(CPlaceholderCommand)

 public:
  CPlaceholderCommand(CDrawObj* object, bool flag) : CObjFlagCommand(object, flag, false, ValueCapture::Swap) {}

 protected:
  bool ReadFlag(const CDrawObj& object) const override;
  void WriteFlag(CDrawObj& object, bool flag) override;
};

class CContentPosCommand : public CObjFlagCommand {
  DECLARE_DYNAMIC(CContentPosCommand)

 public:
  CContentPosCommand(CDrawObj* object, bool flag) : CObjFlagCommand(object, flag, false, ValueCapture::Swap) {}

 protected:
  bool ReadFlag(const CDrawObj& object) const override;
  void WriteFlag(CDrawObj& object, bool flag) override;
};

class CObjGuideCommand : public CObjFlagCommand {
  DECLARE_DYNAMIC(CObjGuideCommand)

 public:
  CObjGuideCommand(CDrawObj* object, bool flag);

 protected:
  bool ReadFlag(const CDrawObj& object) const override;
  void WriteFlag(CDrawObj& object, bool flag) override;
};

class CFixedPositionCommand : public CObjFlagCommand {
  DECLARE_DYNAMIC(CFixedPositionCommand)

 public:
  CFixedPositionCommand(CDrawObj* object, bool flag);

 protected:
  bool ReadFlag(const CDrawObj& object) const override;
  void WriteFlag(CDrawObj& object, bool flag) override;
};

class CFixedSizePositionCommand : public CObjFlagCommand {
  DECLARE_DYNAMIC(CFixedSizePositionCommand)

 public:
  CFixedSizePositionCommand(CDrawObj* object, bool flag);

 protected:
  bool ReadFlag(const CDrawObj& object) const override;
  void WriteFlag(CDrawObj& object, bool flag) override;
};

}  // namespace UndoRedo
