/*
 * Carries out undoable changes to the look of page objects and sides. The rounding and background
 * commands have their own Do and Undo, while the others plug Read, Apply and in some cases Accepts
 * into CObjValueCommand. Each background command owns the object that is off the side and parks
 * its picture in a memory-manager block, whose number it keeps in m_block. There is room for one
 * block per command, so a returning background has to be read back before another one is parked.
 */
#include "undo/AppearanceCommands.h"

#include <cstdio>

#include "document/XmlSheet.h"
#include "pageobjects/DrawBackground.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawTextInfo.h"
#include "undo/ObjectKindLabel.h"
#include "undo/Parking.h"

namespace UndoRedo {

// The value commands name CCommand as their base here although they derive from CObjValueCommand,
// so a walk up the runtime classes does not meet the template.
IMPLEMENT_DYNAMIC(CRoundnessCommand, CCommand)
IMPLEMENT_DYNAMIC(CBkgColorCommand, CCommand)
IMPLEMENT_DYNAMIC(CBkgImageCommand, CCommand)
IMPLEMENT_DYNAMIC(CFillColorCommand, CCommand)
IMPLEMENT_DYNAMIC(CFillCommand, CCommand)
IMPLEMENT_DYNAMIC(CFillEffectCommand, CCommand)
IMPLEMENT_DYNAMIC(CLineColorCommand, CCommand)
IMPLEMENT_DYNAMIC(CContourTicknessCommand, CCommand)
IMPLEMENT_DYNAMIC(CWizClipartCommand, CCommand)

CRoundnessCommand::CRoundnessCommand(CDrawRect* shape, const CPoint& oldRoundness, const CPoint& newRoundness)
    : CCommand("Rundung geändert"), m_pShape(shape), m_old(oldRoundness), m_new(newRoundness) {}

std::string CRoundnessCommand::GetInfoText() const {
  // Large enough for the longest numbers: two labels of 14 characters, four ints of up to 11, two
  // commas and a line break make 75, plus the terminator.
  char values[96];
  std::snprintf(values, sizeof values, "Alte Rundung: %d,%d\nNeue Rundung: %d,%d", int(m_old.x), int(m_old.y),
                int(m_new.x), int(m_new.y));
  return AppliedToKindText(m_pShape ? m_pShape->GetKindName() : std::string(), values);
}

// The old rounding was handed to the constructor and is not read here, so Do and Undo only write
// stored pairs. Both setters get the same pair; otherwise the tracked rounding and the real one
// would differ.
bool CRoundnessCommand::Do() {
  if (!m_pShape) return false;
  m_pShape->SetTrackRoundness(m_new);
  m_pShape->SetRoundness(m_new);
  SetState(stateDone);
  return true;
}

bool CRoundnessCommand::Undo() {
  if (!m_pShape) return false;
  m_pShape->SetTrackRoundness(m_old);
  m_pShape->SetRoundness(m_old);
  SetState(stateUndone);
  return true;
}

namespace {

constexpr int kResTypeBackgrounds = 6;

// A background that leaves its side waits with its picture in the memory manager; best
// effort: one that cannot be written keeps its picture or loads it from its file again.
void ParkBackground(CDrawObj& background, uint32_t& block) {
  uint32_t handle = 0;
  uint64_t offset = 0;
  const bool parked = background.WriteDataBlock(handle, offset);
  // The block number is recorded only for a successful write that gave a handle. Otherwise block
  // keeps its value and whatever handle the attempt left is released, so a later unpark does not
  // read a half-written picture.
  if (parked && handle != 0) {
    block = handle;
    return;
  }
  FreeParkedBlock(handle);
}

// Before it goes onto its side again, the background reads its picture back; the block
// is given back either way (without it the picture comes from its file).
void UnparkBackground(CDrawObj& background, uint32_t& block) {
  if (block == 0) return;
  // Reading starts at 0, just as ParkBackground began writing at 0, so the block number is all a
  // command has to remember.
  uint64_t offset = 0;
  background.ReadDataBlock(block, offset);
  FreeParkedBlock(block);
}

}  // namespace

CBkgColorCommand::CBkgColorCommand(CXmlSheet* sheet, COLORREF color)
    : CCommand("Farbe geändert (Hintergrund)"), m_pSheet(sheet), m_newColor(color) {}

// A command deleted while its background is off the side still holds the parked picture; the
// background object itself goes with m_background.
CBkgColorCommand::~CBkgColorCommand() { FreeParkedBlock(m_block); }

std::string CBkgColorCommand::GetInfoText() const { return AppliedToText(kResTypeBackgrounds); }

bool CBkgColorCommand::Do() {
  if (!m_pSheet) return false;
  // Detaching hands the background object to the command, which keeps it until Undo. The old
  // colour is read after that and before the new one is set, or Undo would bring back the new
  // colour.
  m_background = m_pSheet->DetachBackground();
  if (m_background) ParkBackground(*m_background, m_block);
  m_oldColor = m_pSheet->GetBackgroundColor();
  m_pSheet->SetBackgroundColor(m_newColor);
  SetState(stateDone);
  return true;
}

bool CBkgColorCommand::Undo() {
  if (!m_pSheet) return false;
  // m_background tells which case Do met: an object goes back with its picture read in first, and
  // m_oldColor is written only if there was none. The move leaves m_background empty, ready for
  // the next Do.
  if (m_background) {
    UnparkBackground(*m_background, m_block);
    m_pSheet->SetBackground(std::move(m_background));
  } else {
    m_pSheet->SetBackgroundColor(m_oldColor);
  }
  SetState(stateUndone);
  return true;
}

// The two flags are worked out from m_incoming, which works because the class declares m_incoming
// before them and members are initialised in that order. They are kept because m_incoming is empty
// while its object is on the side, when the history texts still need to know what it was.
CBkgImageCommand::CBkgImageCommand(CXmlSheet* sheet, std::unique_ptr<CDrawObj> background)
    : CCommand("Bild geändert (Hintergrund)"),
      m_pSheet(sheet),
      m_incoming(std::move(background)),
      m_hasIncoming(m_incoming != nullptr),
      m_incomingIsBackground(dynamic_cast<CDrawBackground*>(m_incoming.get()) != nullptr) {}

CBkgImageCommand::~CBkgImageCommand() { FreeParkedBlock(m_block); }

std::string CBkgImageCommand::GetInfoText() const {
  return m_incomingIsBackground ? AppliedToText(kResTypeBackgrounds) : AppliedToKindText({}, {});
}

// Before the first Do nothing is known of an earlier background, so the plain description serves.
// Afterwards none before gives "hinzugefügt", one before and one new gives "geändert", and one
// before with none new gives "gelöscht". The flags outlive the moves, so Undo does not alter the
// text.
std::string CBkgImageCommand::GetLabel() const {
  if (GetState() == stateNew) return GetDescription();
  if (!m_hadOutgoing) return "Bild hinzugefügt (Hintergrund)";
  if (m_hasIncoming) return GetDescription();
  return "Bild gelöscht (Hintergrund)";
}

bool CBkgImageCommand::Do() {
  if (!m_pSheet) return false;
  m_outgoing = m_pSheet->DetachBackground();
  m_hadOutgoing = m_outgoing != nullptr;
  m_oldColor = m_pSheet->GetBackgroundColor();
  // The incoming picture is read back first, which empties the block for the outgoing one. The
  // outgoing background is parked only once the side has accepted the new one; after a refusal it
  // can go straight back with its picture still loaded.
  if (m_incoming) UnparkBackground(*m_incoming, m_block);
  if (std::unique_ptr<CDrawObj> refused = m_pSheet->SetBackground(std::move(m_incoming))) {
    // The side would not take it: everything stays as it was.
    m_incoming = std::move(refused);
    m_pSheet->SetBackground(std::move(m_outgoing));
    return false;
  }
  if (m_outgoing) ParkBackground(*m_outgoing, m_block);
  SetState(stateDone);
  return true;
}

bool CBkgImageCommand::Undo() {
  if (!m_pSheet) return false;
  m_incoming = m_pSheet->DetachBackground();
  // Mirrors Do: the returning background gives up the block before the removed one is parked in
  // it.
  if (m_outgoing) UnparkBackground(*m_outgoing, m_block);
  m_pSheet->SetBackground(std::move(m_outgoing));
  // m_outgoing cannot be tested here, as the move above has emptied it; m_hadOutgoing still knows
  // whether there was a background.
  if (!m_hadOutgoing) m_pSheet->SetBackgroundColor(m_oldColor);
  if (m_incoming) ParkBackground(*m_incoming, m_block);
  SetState(stateUndone);
  return true;
}

}  // namespace UndoRedo

namespace UndoRedo {

// ---- fill colour

bool CFillColorCommand::Accepts(CDrawObj& object) const {
  return dynamic_cast<CDrawRect*>(&object) || dynamic_cast<CDrawPoly*>(&object) ||
         dynamic_cast<CDrawText*>(&object) || dynamic_cast<CDrawTextInfo*>(&object);
}

// Text objects are tested first because their colour is the text colour, not the general fill
// colour of CDrawObj. Apply has to sort the kinds the same way, or Undo would write a colour taken
// from another property.
COLORREF CFillColorCommand::Read(const CDrawObj& object) const {
  if (const auto* text = dynamic_cast<const CDrawText*>(&object)) return text->GetTextColor();
  if (const auto* field = dynamic_cast<const CDrawTextInfo*>(&object)) return field->GetTextInfo()->GetFillColor();
  return object.GetFillColor();
}

void CFillColorCommand::Apply(CDrawObj& object, const COLORREF& color, bool) {
  if (auto* text = dynamic_cast<CDrawText*>(&object)) {
    text->SetTextColor(color);
  } else if (auto* field = dynamic_cast<CDrawTextInfo*>(&object)) {
    field->SetTextColor(color);
  } else {
    object.SetFillColor(color);
  }
}

std::string CFillColorCommand::GetLabel() const {
  static const KindLabels labels{.userData = "Farbe geändert (Benutzer-Feld)",
                                 .text = "Farbe geändert (Text)",
                                 .counter = "Zähler Füll-Farbe",
                                 .sheetCounter = "Seitennummer Füll-Farbe",
                                 .polygon = "Füll-Farbe (Polygon)",
                                 .line = "",
                                 .ellipse = "Füll-Farbe (Ellipse)",
                                 .roundRect = "Füll-Farbe (Rechteck mit runden Ecken)",
                                 .rect = "Füll-Farbe (Rechteck)"};
  return KindLabelFor(m_pObject, labels);
}

std::string CFillColorCommand::GetInfoText() const { return AppliedToText(kResTypeOutlines); }

// ---- filling

bool CFillCommand::Read(const CDrawObj& object) const { return object.IsFilled(); }
void CFillCommand::Apply(CDrawObj& object, const bool& fill, bool) { object.SetFill(fill); }

// The wording follows m_new and not the command's state, so an undone "Füllung setzen" is not
// relabelled "Keine Füllung" merely for being undone.
std::string CFillCommand::GetLabel() const {
  static const KindLabels on{.polygon = "Füllung setzen (Polygon)",
                             .ellipse = "Füllung setzen (Ellipse)",
                             .roundRect = "Füllung setzen (Rechteck mit runden Ecken)",
                             .rect = "Füllung setzen (Rechteck)"};
  static const KindLabels off{.polygon = "Keine Füllung (Polygon)",
                              .ellipse = "Nicht füllen (Ellipse)",
                              .roundRect = "Nicht füllen (Rechteck mit runden Ecken)",
                              .rect = "Nicht füllen (Rechteck)"};
  return KindLabelFor(m_pObject, m_new ? on : off);
}

std::string CFillCommand::GetInfoText() const { return AppliedToText(kResTypeOutlines); }

// ---- fill effect

CFillEffectData CFillEffectCommand::Read(const CDrawObj& object) const { return object.GetFillEffect(); }

void CFillEffectCommand::Apply(CDrawObj& object, const CFillEffectData& effect, bool) {
  // m_pSheet is used unchecked; Accepts is the place that turns down a command without a sheet.
  m_pSheet->SetObjectFillEffect(&object, effect.type, effect.color1, effect.color2);
}

std::string CFillEffectCommand::GetLabel() const {
  static const KindLabels labels{.polygon = "Füll-Effekt (Polygon)",
                                 .ellipse = "Füll-Effekt (Ellipse)",
                                 .roundRect = "Füll-Effekt (Rechteck mit runden Ecken)",
                                 .rect = "Füll-Effekt (Rechteck)"};
  return KindLabelFor(m_pObject, labels);
}

std::string CFillEffectCommand::GetInfoText() const { return AppliedToText(kResTypeOutlines); }

// ---- line colour and width

COLORREF CLineColorCommand::Read(const CDrawObj& object) const { return object.GetLineColor(); }
void CLineColorCommand::Apply(CDrawObj& object, const COLORREF& color, bool) { object.SetLineColor(color); }

std::string CLineColorCommand::GetLabel() const {
  static const KindLabels labels{.polygon = "Linien-Farbe geändert (Polygon)",
                                 .line = "Linien-Farbe geändert (Linie)",
                                 .ellipse = "Linien-Farbe geändert (Ellipse)",
                                 .roundRect = "Linien-Farbe geändert (Rechteck mit runden Ecken)",
                                 .rect = "Linien-Farbe geändert (Rechteck)"};
  return KindLabelFor(m_pObject, labels);
}

int CContourTicknessCommand::Read(const CDrawObj& object) const { return object.GetBorderWidth(); }
void CContourTicknessCommand::Apply(CDrawObj& object, const int& width, bool) { object.SetBorderWidth(width); }

std::string CContourTicknessCommand::GetLabel() const {
  static const KindLabels labels{.polygon = "Konturstärke (Polygon)",
                                 .line = "Konturstärke (Linie)",
                                 .ellipse = "Konturstärke (Ellipse)",
                                 .roundRect = "Konturstärke (Rechteck mit runden Ecken)",
                                 .rect = "Konturstärke (Rechteck)"};
  return KindLabelFor(m_pObject, labels);
}

std::string CContourTicknessCommand::GetInfoText() const { return AppliedToText(kResTypeOutlines); }

// ---- wizard clipart

bool CWizClipartCommand::Accepts(CDrawObj& object) const { return dynamic_cast<CDrawClipart*>(&object) != nullptr; }

// The static_cast here and in Apply holds for cliparts only, so Accepts must have let the object
// through before either runs.
bool CWizClipartCommand::Read(const CDrawObj& object) const {
  return static_cast<const CDrawClipart&>(object).IsWizardObject();
}

void CWizClipartCommand::Apply(CDrawObj& object, const bool& wizard, bool) {
  static_cast<CDrawClipart&>(object).SetWizardObject(wizard);
}

}  // namespace UndoRedo
