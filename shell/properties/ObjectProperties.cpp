// The properties of the first selected object: the dialog that fits its kind, and the
// undo step that records what the user changed.
//
// Texts, round texts, user fields, counters and page numbers are edited live: their
// dialogs change the object while they are open. The object is cloned first; on OK the
// edited state is cloned, the object put back and every attribute that differs is set
// again through its own command, all in one undo group. On Cancel the clone is put back.
// Shapes, polygons, cliparts and photos have dialogs that only collect values; a
// changed value becomes a command.
#include <memory>
#include <string>

#include "albums/ClipartItems.h"
#include "albums/OutlineInfoDlg.h"
#include "albums/OutlineItems.h"
#include "calendar/CalendarCommands.h"
#include "calendar/DrawMonth.h"
#include "calendar/DrawYear.h"
#include "document/XmlSheet.h"
#include "editor/FillEffect.h"
#include "editor/TextContent.h"
#include "editor/TextInfo.h"
#include "foundation/TextHelpers.h"
#include "pageobjects/CharCounter.h"
#include "pageobjects/DateCounter.h"
#include "pageobjects/DoubleCounter.h"
#include "pageobjects/DrawClipart.h"
#include "pageobjects/DrawCounter.h"
#include "pageobjects/DrawOutline.h"
#include "pageobjects/DrawPicture.h"
#include "pageobjects/DrawPoly.h"
#include "pageobjects/DrawRect.h"
#include "pageobjects/DrawRoundText.h"
#include "pageobjects/DrawSheetCounter.h"
#include "pageobjects/DrawText.h"
#include "pageobjects/DrawUserData.h"
#include "pageobjects/IntCounter.h"
#include "puzzles/DrawCrosswords.h"
#include "puzzles/DrawSudoku.h"
#include "platform/ui/CmdUI.h"
#include "shell/properties/ClipartInfoDlg.h"
#include "shell/properties/CounterInfoDlg.h"
#include "shell/sheets/DrawMonthPropertySheet.h"
#include "shell/sheets/DrawCrosswordsPropertySheet.h"
#include "shell/properties/DrawPictureInfoDlg.h"
#include "shell/sheets/DrawSudokuPropertySheet.h"
#include "shell/sheets/DrawPlayListPropertySheet.h"
#include "shell/sheets/DrawFolderListPropertySheet.h"
#include "shell/sheets/NotShownWarning.h"
#include "tables/DrawFolderList.h"
#include "media/DrawPlayList.h"
#include "shell/panes/EditTplProjGroupWnd.h"
#include "shell/properties/FFTextPropertiesDlg.h"
#include "shell/properties/FontPropertiesDlg.h"
#include "shell/app/InterfaceMgr.h"
#include "shell/app/MainWnd.h"
#include "shell/properties/RectInfoDlg.h"
#include "shell/properties/SheetCounterPropertiesDlg.h"
#include "shell/properties/TableProperties.h"
#include "shell/editing/TemplatesView.h"
#include "shell/properties/UserDataInfoDlg.h"
#include "shell/properties/YearPropertiesDlg.h"
#include "undo/AppearanceCommands.h"
#include "undo/CounterCommands.h"
#include "undo/PlacementCommands.h"
#include "undo/TextCommands.h"
#include "undo/UndoManager.h"
#include "undo/UserDataCommands.h"

namespace {

constexpr UINT kCmdPhotoEffects = 2031;  // "Foto-Effekte"

int ToUser(int tenths) { return g_pInterfaceMgr ? g_pInterfaceMgr->RotationToUser(tenths) : tenths; }
int FromUser(int value) { return g_pInterfaceMgr ? g_pInterfaceMgr->RotationFromUser(value) : value; }

// The side's modified mark from before the dialog. A dialog that ends without a change
// (OK with nothing changed, or Cancel) leaves the mark as it was, whatever the live edit
// touched on the way; a change marks the side.
class SideModifiedMark {
 public:
  SideModifiedMark() : sheet_(CTemplatesView::GetCurrentSheet()), was_(sheet_ && sheet_->IsModified()) {}
  void Settle(bool changed) {
    if (sheet_ && CTemplatesView::GetCurrentSheet() == sheet_) sheet_->SetModified(changed || was_);
  }

 private:
  CXmlSheet* sheet_;
  bool was_;
};

// The previous- and next-page buttons stay off while the dialog is open.
class PageButtonsOff {
 public:
  PageButtonsOff() {
    if ((group_ = CEditTplProjGroupWnd::GetCurrent())) group_->EnablePageButtons(false);
  }
  ~PageButtonsOff() {
    if (group_ && CEditTplProjGroupWnd::GetCurrent() == group_) group_->EnablePageButtons(true);
  }
  PageButtonsOff(const PageButtonsOff&) = delete;
  PageButtonsOff& operator=(const PageButtonsOff&) = delete;

 private:
  CEditTplProjGroupWnd* group_ = nullptr;
};

// The commands of one replay, handed to the open group.
struct Replay {
  bool any = false;
  void Add(std::unique_ptr<UndoRedo::CCommand> command) {
    g_pUndoManager->Execute(std::move(command));
    any = true;
  }
};

// What the single-line text objects share: colour, effects, alignments, font, angle and
// "Angepasst", in this order.
void CompareTextFormat(Replay& replay, CDrawTextInfo& target, const CDrawTextInfo& edited) {
  if (target.GetFillColor() != edited.GetFillColor())
    replay.Add(std::make_unique<UndoRedo::CFillColorCommand>(&target, edited.GetFillColor()));
  if (target.GetTextEffect() != edited.GetTextEffect())
    replay.Add(std::make_unique<UndoRedo::CTextEffectsCommand>(&target, edited.GetTextEffect()));
  if (target.GetHAlign() != edited.GetHAlign())
    replay.Add(std::make_unique<UndoRedo::CTextAlignCommand>(&target, edited.GetHAlign(), 0));
  if (target.GetVAlign() != edited.GetVAlign())
    replay.Add(std::make_unique<UndoRedo::CTextAlignCommand>(&target, edited.GetVAlign(), 1));
  if (!IsSameLogFont(*target.GetLogFont(), *edited.GetLogFont()))
    replay.Add(std::make_unique<UndoRedo::CLogfontCommand>(&target, *edited.GetLogFont()));
  if (target.GetAngle() != edited.GetAngle())
    replay.Add(std::make_unique<UndoRedo::CRotationCommand>(&target, edited.GetAngle()));
  if (target.IsJustified() != edited.IsJustified())
    replay.Add(std::make_unique<UndoRedo::CJustifiedCommand>(&target, edited.IsJustified()));
}

// Start value, step and format of a counter's value sequence.
void CompareSequence(Replay& replay, CCounterItem* target, const CCounterItem* edited) {
  if (!target || !edited) return;
  const auto* targetDate = dynamic_cast<const CDateCounter*>(target);
  const auto* editedDate = dynamic_cast<const CDateCounter*>(edited);
  if (targetDate && editedDate) {
    if (targetDate->GetDate() != editedDate->GetDate())
      replay.Add(std::make_unique<UndoRedo::CDateCounterStartValueCommand>(target, editedDate->GetDate()));
  } else if (const auto* ti = dynamic_cast<const CIntCounter*>(target)) {
    const auto* ei = dynamic_cast<const CIntCounter*>(edited);
    if (ei && ti->GetStartValue() != ei->GetStartValue())
      replay.Add(std::make_unique<UndoRedo::CCounterStartValueCommand>(target, ei->GetStartValue()));
  } else if (const auto* tc = dynamic_cast<const CCharCounter*>(target)) {
    const auto* ec = dynamic_cast<const CCharCounter*>(edited);
    if (ec && tc->GetStartChar() != ec->GetStartChar())
      replay.Add(std::make_unique<UndoRedo::CCounterStartValueCommand>(target, ec->GetStartChar()));
  } else if (const auto* td = dynamic_cast<const CDoubleCounter*>(target)) {
    const auto* ed = dynamic_cast<const CDoubleCounter*>(edited);
    if (ed && td->GetStartValue() != ed->GetStartValue())
      replay.Add(std::make_unique<UndoRedo::CCounterStartValueCommand>(target, ed->GetStartValue()));
  }
  if (const auto* td = dynamic_cast<const CDoubleCounter*>(target)) {
    const auto* ed = dynamic_cast<const CDoubleCounter*>(edited);
    if (ed && td->GetStep() != ed->GetStep())
      replay.Add(std::make_unique<UndoRedo::CDoubleCounterStepCommand>(target, ed->GetStep()));
  } else {
    int32_t targetStep = 0;
    int32_t editedStep = 0;
    bool same = false;
    if (targetDate && editedDate) {
      targetStep = targetDate->GetStep(), editedStep = editedDate->GetStep(), same = true;
    } else if (const auto* ti = dynamic_cast<const CIntCounter*>(target)) {
      if (const auto* ei = dynamic_cast<const CIntCounter*>(edited))
        targetStep = ti->GetStep(), editedStep = ei->GetStep(), same = true;
    } else if (const auto* tc = dynamic_cast<const CCharCounter*>(target)) {
      if (const auto* ec = dynamic_cast<const CCharCounter*>(edited))
        targetStep = tc->GetStep(), editedStep = ec->GetStep(), same = true;
    }
    if (same && targetStep != editedStep)
      replay.Add(std::make_unique<UndoRedo::CCounterStepCommand>(target, editedStep));
  }
  if (target->GetFormatType() != edited->GetFormatType())
    replay.Add(std::make_unique<UndoRedo::CCounterFormatCommand>(target, edited->GetFormatType()));
}

// The commands of a live-edited object: `edited` is what the dialog left, `target` is
// back in its state from before.
void CompareLiveEdit(Replay& replay, CDrawObj& target, const CDrawObj& edited) {
  if (auto* counter = dynamic_cast<CDrawCounter*>(&target)) {
    const auto& other = static_cast<const CDrawCounter&>(edited);
    if (counter->GetCounterText() != other.GetCounterText())
      replay.Add(std::make_unique<UndoRedo::CCounterTextCommand>(counter, other.GetCounterText(),
                                                                 other.GetCounterPos()));
    CompareTextFormat(replay, *counter, other);
    CompareSequence(replay, counter->GetCounter(), other.GetCounter());
    return;
  }
  if (auto* number = dynamic_cast<CDrawSheetCounter*>(&target)) {
    const auto& other = static_cast<const CDrawSheetCounter&>(edited);
    // The number itself comes from the side, which the edited copy is not on: the user's
    // text and the number's place in it are what the dialog changed.
    if (number->GetCounterText() != other.GetCounterText() || number->GetCounterPos() != other.GetCounterPos())
      replay.Add(std::make_unique<UndoRedo::CSheetCounterTextCommand>(number, other.GetCounterText(),
                                                                      other.GetCounterPos()));
    CompareTextFormat(replay, *number, other);
    if (number->GetFormatType() != other.GetFormatType())
      replay.Add(std::make_unique<UndoRedo::CSheetCounterFormatCommand>(number, other.GetFormatType()));
    if (number->GetCounterType() != other.GetCounterType())
      replay.Add(std::make_unique<UndoRedo::CSheetCounterTypeCommand>(number, other.GetCounterType()));
    return;
  }
  if (auto* field = dynamic_cast<CDrawUserData*>(&target)) {
    const auto& other = static_cast<const CDrawUserData&>(edited);
    CompareTextFormat(replay, *field, other);
    // The separator has no place in the format: it gets a command of its own.
    if (field->GetSeparator() != other.GetSeparator())
      replay.Add(std::make_unique<UndoRedo::CUserDataSeparatorCommand>(field, other.GetSeparator()));
    return;
  }
  if (auto* year = dynamic_cast<CDrawYear*>(&target)) {
    const auto& other = static_cast<const CDrawYear&>(edited);
    std::string before;
    std::string after;
    year->GetDisplayText(before);
    other.GetDisplayText(after);
    if (before != after)
      replay.Add(std::make_unique<UndoRedo::CYearTextCommand>(year, other.GetText(), other.GetYearPos()));
    CompareTextFormat(replay, *year, other);
    if (year->GetFormatType() != other.GetFormatType())
      replay.Add(std::make_unique<UndoRedo::CYearFormatCommand>(year, other.GetFormatType()));
    if (year->GetSeparatorType() != other.GetSeparatorType())
      replay.Add(std::make_unique<UndoRedo::CYearSeparatorCommand>(year, other.GetSeparatorType()));
    return;
  }
  auto* text = dynamic_cast<CDrawText*>(&target);
  const auto* otherText = dynamic_cast<const CDrawText*>(&edited);
  if (!text || !otherText) return;
  CTextContent* content = text->GetTextContent();
  CTextContent* otherContent = otherText->GetTextContent();
  CTextInfo* format = text->GetTextInfo();
  CTextInfo* otherFormat = otherText->GetTextInfo();
  if (!content || !otherContent || !format || !otherFormat) return;
  auto* round = dynamic_cast<CDrawRoundText*>(text);
  if (content->GetText() != otherContent->GetText()) {
    replay.Add(std::make_unique<UndoRedo::CTextCommand>(text, otherContent->GetText()));
    // A placeholder text that got the user's words is an ordinary text from now on.
    if (!round && text->IsPlaceholder()) replay.Add(std::make_unique<UndoRedo::CPlaceholderCommand>(text, false));
  }
  if (format->GetFillColor() != otherFormat->GetFillColor())
    replay.Add(std::make_unique<UndoRedo::CFillColorCommand>(text, otherFormat->GetFillColor()));
  if (!round) {
    if (format->GetTextEffect() != otherFormat->GetTextEffect())
      replay.Add(std::make_unique<UndoRedo::CTextEffectsCommand>(text, otherFormat->GetTextEffect()));
    if (format->GetHAlign() != otherFormat->GetHAlign())
      replay.Add(std::make_unique<UndoRedo::CTextAlignCommand>(text, otherFormat->GetHAlign(), 0));
    if (format->GetVAlign() != otherFormat->GetVAlign())
      replay.Add(std::make_unique<UndoRedo::CTextAlignCommand>(text, otherFormat->GetVAlign(), 1));
  }
  if (!IsSameLogFont(*format->GetLogFont(), *otherFormat->GetLogFont()))
    replay.Add(std::make_unique<UndoRedo::CLogfontCommand>(text, *otherFormat->GetLogFont()));
  if (text->GetAngle() != otherText->GetAngle())
    replay.Add(std::make_unique<UndoRedo::CRotationCommand>(text, otherText->GetAngle()));
  if (round) {
    const auto* otherRound = static_cast<const CDrawRoundText*>(otherText);
    if (round->GetOrientation() != otherRound->GetOrientation())
      replay.Add(std::make_unique<UndoRedo::CRoundTextOrientationCommand>(round, otherRound->GetOrientation()));
    return;
  }
  if (text->IsJustified() != otherText->IsJustified())
    replay.Add(std::make_unique<UndoRedo::CJustifiedCommand>(text, otherText->IsJustified()));
}

}  // namespace

bool CTemplatesView::OnObjectProperties() { return RunObjectProperties(false); }

void CTemplatesView::OnProperties() { RunObjectProperties(true); }


void CTemplatesView::OnSysKeyDown(UINT vk, UINT repeat, UINT flags) {
  // Return comes as a system key only with Alt held (the key state read afresh can be
  // stale after a modal dialog took the Alt key's release). Alt+Enter runs the command
  // without asking whether it is enabled.
  if (vk == VK_RETURN) {
    OnProperties();
    // Disabling the main window for the dialog took the keyboard away from the view: it
    // comes back, so that the next key (another Alt+Enter, Ctrl+Z) works at once.
    if (IsWindowVisible() && IsWindowEnabled()) SetFocus();
  }
  CXMLScrollView::OnSysKeyDown(vk, repeat, flags);
}

bool CTemplatesView::RunObjectProperties(bool fromCommand) {
  CDrawObj* target = GetFirstSelected();
  if (!target || !g_pUndoManager) return true;

  // ---- dialogs that only collect values
  if (auto* clipart = dynamic_cast<CDrawClipart*>(target)) {
    auto* item = dynamic_cast<CClipartKVObj*>(clipart->GetItem());
    if (!item) return true;
    SideModifiedMark mark;
    CClipartInfoDlg dialog(item, ToUser(clipart->GetAngle()), clipart->IsPositionFixed(), this);
    if (dialog.DoModal() != IDOK) return false;
    InvalidateDrawObj(clipart);
    const bool turned = ToUser(clipart->GetAngle()) != dialog.GetRotation();
    if (turned)
      g_pUndoManager->Execute(std::make_unique<UndoRedo::CRotationCommand>(clipart, FromUser(dialog.GetRotation())));
    mark.Settle(turned);
    InvalidateDrawObj(clipart);
    return true;
  }
  if (auto* outline = dynamic_cast<CDrawOutline*>(target)) {
    if (auto* item = dynamic_cast<COutlineKVObj*>(outline->GetItem())) {
      COutlineInfoDlg dialog(item, this);
      dialog.DoModal();
    }
    return true;
  }
  if (auto* picture = dynamic_cast<CDrawPicture*>(target)) {
    // A double click opens the photo in picture editing, through the main window's
    // "Foto-Effekte"; posted, so that the mode changes after the click has been handled.
    if (!fromCommand) {
      if (CMainWnd* main = g_pInterfaceMgr ? g_pInterfaceMgr->GetMainWnd() : nullptr)
        main->PostMessage(WM_COMMAND, kCmdPhotoEffects, 0);
      return true;
    }
    SideModifiedMark mark;
    const bool inverted = picture->GetStencilInvert();
    CDrawPictureInfoDlg dialog(picture, this);
    if (dialog.DoModal() != IDOK) return false;
    InvalidateDrawObj(picture);
    const bool turned = ToUser(picture->GetAngle()) != dialog.GetRotation();
    if (turned)
      g_pUndoManager->Execute(std::make_unique<UndoRedo::CRotationCommand>(picture, FromUser(dialog.GetRotation())));
    mark.Settle(turned || picture->GetStencilInvert() != inverted);
    InvalidateDrawObj(picture);
    return true;
  }

  // ---- month calendar: its sheet edits a working copy and makes the undo step itself
  if (auto* month = dynamic_cast<CDrawMonth*>(target)) {
    std::unique_ptr<CDrawObj> clone = month->Clone();
    auto* workingCopy = dynamic_cast<CDrawMonth*>(clone.get());
    if (!workingCopy) return true;
    intptr_t result = IDCANCEL;
    {
      PageButtonsOff buttonsOff;
      CDrawMonthPropertySheet sheet(workingCopy, month, this, IDS_MONTH_PROPERTIES);
      result = sheet.DoModal();
    }
    if (result != IDOK) month->RebuildContent(true);
    InvalidateDrawObj(month);
    return result == IDOK;
  }

  // ---- CD track list: its sheet edits a working copy and makes the undo step itself
  if (auto* playList = dynamic_cast<CDrawPlayList*>(target)) {
    std::unique_ptr<CDrawObj> clone = playList->Clone();
    auto* workingCopy = dynamic_cast<CDrawPlayList*>(clone.get());
    if (!workingCopy) return true;
    intptr_t result = IDCANCEL;
    {
      PageButtonsOff buttonsOff;
      CDrawPlayListPropertySheet sheet(workingCopy, playList, this);
      result = sheet.DoModal();
    }
    if (result != IDOK) InvalidateDrawObj(playList);
    return result == IDOK;
  }

  // ---- folder list: its sheet edits a working copy and makes the undo step itself
  if (auto* folderList = dynamic_cast<CDrawFolderList*>(target)) {
    std::unique_ptr<CDrawObj> clone = folderList->Clone();
    auto* workingCopy = dynamic_cast<CDrawFolderList*>(clone.get());
    if (!workingCopy) return true;
    intptr_t result = IDCANCEL;
    {
      PageButtonsOff buttonsOff;
      CDrawFolderListPropertySheet sheet(workingCopy, folderList, this);
      result = sheet.DoModal();
    }
    if (result != IDOK) InvalidateDrawObj(folderList);
    return result == IDOK;
  }

  // ---- sudoku: its sheet edits a working copy and makes the undo step itself
  if (auto* sudoku = dynamic_cast<CDrawSudoku*>(target)) {
    std::unique_ptr<CDrawObj> clone = sudoku->Clone();
    auto* workingCopy = dynamic_cast<CDrawSudoku*>(clone.get());
    if (!workingCopy) return true;
    intptr_t result = IDCANCEL;
    {
      PageButtonsOff buttonsOff;
      CDrawSudokuPropertySheet sheet(workingCopy, sudoku, this, IDS_SUDOKU_PROPERTIES);
      result = sheet.DoModal();
    }
    if (result != IDOK) sudoku->RebuildContent(true);
    InvalidateDrawObj(sudoku);
    return result == IDOK;
  }

  // ---- crossword grid or question list: the sheet of the crossword that owns it
  if (auto* table = dynamic_cast<CDrawCrosswordsTable*>(target)) {
    CDrawCrosswords* crosswords = table->GetCrosswords();
    if (!crosswords || !crosswords->GetGenerator()) return true;
    std::unique_ptr<CDrawObj> clone = crosswords->Clone();
    auto* workingCopy = dynamic_cast<CDrawCrosswords*>(clone.get());
    if (!workingCopy) return true;
    PageButtonsOff buttonsOff;
    CDrawCrosswordsPropertySheet sheet(workingCopy, crosswords, this,
                                       CDrawCrosswordsPropertySheet::StartPage(*crosswords, table));
    return sheet.DoModal() == IDOK;
  }

  // ---- plain table: its dialog edits it in place
  if (RunTableProperties(this, target)) return true;

  // ---- live edit and replay
  const bool isField = dynamic_cast<CDrawUserData*>(target) != nullptr;
  const bool isCounter = dynamic_cast<CDrawCounter*>(target) != nullptr;
  const bool isNumber = dynamic_cast<CDrawSheetCounter*>(target) != nullptr;
  auto* roundText = dynamic_cast<CDrawRoundText*>(target);
  auto* text = dynamic_cast<CDrawText*>(target);
  auto* year = dynamic_cast<CDrawYear*>(target);
  if (isField || isCounter || isNumber || text || year) {
    SideModifiedMark mark;
    const std::unique_ptr<CDrawObj> backup = target->Clone();
    intptr_t result = IDCANCEL;
    {
      std::unique_ptr<PageButtonsOff> buttonsOff;
      if (!isNumber) buttonsOff = std::make_unique<PageButtonsOff>();
      if (isField) {
        CUserDataInfoDlg dialog(static_cast<CDrawUserData*>(target), this);
        result = dialog.DoModal();
      } else if (isCounter) {
        CCounterInfoDlg dialog(static_cast<CDrawCounter*>(target), this, this);
        result = dialog.DoModal();
      } else if (isNumber) {
        CSheetCounterPropertiesDlg dialog(static_cast<CDrawSheetCounter*>(target), this, this);
        result = dialog.DoModal();
      } else if (year) {
        CYearPropertiesDlg dialog(year, this, this);
        result = dialog.DoModal();
      } else if (roundText) {
        CFFTextPropertiesDlg dialog(roundText, this);
        result = dialog.DoModal();
      } else {
        CFontPropertiesDlg dialog(text, text->GetTextContent(), text->GetTextInfo(), this);
        result = dialog.DoModal();
      }
    }
    if (result != IDOK) {
      InvalidateDrawObj(target);
      target->CopyFrom(backup.get());
      InvalidateDrawObj(target);
      mark.Settle(false);
      return false;
    }
    const std::unique_ptr<CDrawObj> edited = target->Clone();
    target->CopyFrom(backup.get());
    if (text && (!text->GetTextContent() || !text->GetTextInfo())) {
      mark.Settle(false);
      return true;
    }
    Replay replay;
    g_pUndoManager->BeginGroup();
    CompareLiveEdit(replay, *target, *edited);
    InvalidateDrawObj(target);
    g_pUndoManager->EndGroup();
    if (!roundText || replay.any) InvalidateDrawObj(target);
    mark.Settle(replay.any);
    if (text && !roundText && replay.any) {
      UpdateWindow();
      kv::shell::TellTextLinesNotShown(*text);
    }
    return true;
  }

  // ---- shapes and polygons
  auto* shape = dynamic_cast<CDrawRect*>(target);
  auto* polygon = dynamic_cast<CDrawPoly*>(target);
  if (!shape && !polygon) return true;
  SideModifiedMark mark;
  intptr_t result = IDCANCEL;
  CRectInfoDlg dialog(target, this);
  {
    std::unique_ptr<PageButtonsOff> buttonsOff;
    if (shape) {
      buttonsOff = std::make_unique<PageButtonsOff>();
      dialog.SetRotation(ToUser(shape->GetAngle()));
    }
    result = dialog.DoModal();
  }
  if (result != IDOK) return false;
  Replay replay;
  g_pUndoManager->BeginGroup();
  // The angle is compared in the unit the user saw, so an unchanged field keeps the
  // tenths the unit cannot show.
  if (shape && ToUser(shape->GetAngle()) != dialog.GetRotation())
    replay.Add(std::make_unique<UndoRedo::CRotationCommand>(shape, FromUser(dialog.GetRotation())));
  if (target->IsFilled() == dialog.IsNoFill())
    replay.Add(std::make_unique<UndoRedo::CFillCommand>(target, !dialog.IsNoFill()));
  if (target->GetFillColor() != dialog.GetFillColor())
    replay.Add(std::make_unique<UndoRedo::CFillColorCommand>(target, dialog.GetFillColor()));
  if (target->GetBorderWidth() != dialog.GetContourWidth())
    replay.Add(std::make_unique<UndoRedo::CContourTicknessCommand>(target, dialog.GetContourWidth()));
  if (target->GetLineColor() != dialog.GetLineColor())
    replay.Add(std::make_unique<UndoRedo::CLineColorCommand>(target, dialog.GetLineColor()));
  const CFillEffectData wanted(dialog.GetFillEffectType(), dialog.GetEffectColor1(), dialog.GetEffectColor2());
  const CFillEffectData& effect = target->GetFillEffect();
  if (effect.type != wanted.type || effect.color1 != wanted.color1 || effect.color2 != wanted.color2)
    replay.Add(std::make_unique<UndoRedo::CFillEffectCommand>(GetCurrentSheet(), target, wanted));
  InvalidateDrawObj(target);
  g_pUndoManager->EndGroup();
  InvalidateDrawObj(target);
  mark.Settle(replay.any);
  return true;
}
