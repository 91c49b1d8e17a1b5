#pragma once
// Card printing: how the cards of a paper format are put on one physical sheet of a print
// target. Each sheet is a document of its own; its positions are filled with the side
// rendered for printing (again for every card when the side holds counters), placed with
// calibration, overfill, the product's shape as clip, mirroring and a half turn, with the
// product's contour drawn on top when asked.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "output/PrintManager.h"
#include "platform/GdiTypes.h"
#include "platform/gfx/Region.h"

class CDC;
class CEventsPartDlg;
class CKVCategory;
class CPrinterPageType;
class CXmlSheet;

// The card grid of a paper format in tenths of a millimetre from the paper's top-left
// corner; the format's centimetres rounded to whole tenths of a millimetre.
struct CardGrid {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int gapX = 0;
  int gapY = 0;
  int rows = 0;
  int columns = 0;

  explicit CardGrid(const CPrinterPageType& paper);
  int Positions() const { return rows * columns; }
  // The top-left corner of the card in row `r`, column `c`.
  CPoint At(int r, int c) const { return CPoint(left + c * (width + gapX), top + r * (height + gapY)); }
};

// The page objects of the job's printed sides that reach into the margin the job's printer
// cannot print, named for the user (a text by its first words, any other object by its
// kind) with the edges of the side they cross as the editor shows the side, after the
// side's name where the page has two ("Rückseite: Rechteck (links, oben)"), each once;
// empty when the printer prints to the edge or has no device context yet. A side's
// background (a picture or a colour) fills the whole side and is named as "Hintergrund"
// where the side itself crosses the margin. The sides are those of the job's own page at
// its positions, or those of `printList`, whose pages fill the positions one after the
// other from the job's first.
std::vector<std::string> ObjectsInUnprintableMargin(const _tPRINT_INFO& job,
                                                    const std::vector<CXmlPage*>& printList = {});
// Asks whether to print all the same when objects of the job (as above) reach into its
// printer's margin: true when none does or the user answers "Ja".
bool ConfirmPrintIntoMargin(const _tPRINT_INFO& job, const std::vector<CXmlPage*>& printList = {});

// The category of the project `page` belongs to, when it is a product category.
CKVCategory* CategoryOfPage(const CXmlPage* page);

// The clip of a card (device pixels) to the product's shape, selected while it lives;
// nothing is clipped for a product without a shape.
class CardShapeClip {
 public:
  CardShapeClip(CDC* dc, CKVCategory* category, const CRect& card, bool mirrored);
  ~CardShapeClip();
  CardShapeClip(const CardShapeClip&) = delete;
  CardShapeClip& operator=(const CardShapeClip&) = delete;

 private:
  CDC* dc_;
  CRgn region_;
  bool selected_ = false;
};

// How the user's own participant record is kept while cards show other participants:
// the record in the user manager is put back when the keeper ends.
class ParticipantRecordKeeper {
 public:
  ParticipantRecordKeeper();
  ~ParticipantRecordKeeper();
  ParticipantRecordKeeper(const ParticipantRecordKeeper&) = delete;
  ParticipantRecordKeeper& operator=(const ParticipantRecordKeeper&) = delete;

 private:
  struct Saved;
  std::unique_ptr<Saved> m_saved;
};

class CCardPrinting : public CPrintJobParts {
 public:
  explicit CCardPrinting(CPrintManager& manager);
  ~CCardPrinting() override;

  bool PrintSheet(_tPRINT_INFO* job, int side, int sheetIndex, int* cardCount) override;
  bool PrintCards(_tPRINT_INFO* job, int side, int sheetIndex) override;
  bool PrintParticipantSheet(_tPRINT_INFO* job, int side, const ParticipantList* participants,
                             int sheetIndex) override;
  std::unique_ptr<CPrnSheetMemDC> CreateSheetMemDC(CXmlPage* page, int side, bool sizeDiffers, _tPRINT_INFO* job,
                                                   CPrintDlg* progress) override;
  bool ConfirmBackSide() override;
  const ParticipantList* LoadParticipants() override;

  // The physical sheet on the target, read when a sheet starts.
  struct SheetDevice {
    CPrinterObject* target = nullptr;
    CDC* dc = nullptr;
    int dpiX = 0;
    int dpiY = 0;
    CSize physical;
    CRect printable;  // device pixels of the paper, moved by the calibration
    CSize cardPx;
  };

  // Draws one card of `page`'s side `sideIndex` at `origin` (device pixels relative to the
  // printable area) from the job's rendered side.
  void PrintCard(_tPRINT_INFO* job, CXmlPage* page, int sideIndex, const SheetDevice& device, const CPoint& origin,
                 CPrintDlg* progress);

 private:
  // Steps 1.1 to 1.6 of every sheet: the target prepared for the paper, the document and
  // its page started. `logged` writes the log lines of the own-sheet printer.
  bool BeginSheet(_tPRINT_INFO* job, SheetDevice& device, bool logged);
  // Ends page and document; false when either fails or the user cancelled the job.
  bool EndSheet(const SheetDevice& device, CPrintDlg* progress);
  // Places the card of the grid position and prints it; false when the user cancelled
  // the job meanwhile (the document is aborted then).
  bool PlaceCard(_tPRINT_INFO* job, CXmlPage* page, int sideIndex, const SheetDevice& device, const CPoint& position,
                 CPrintDlg* progress);
  // Renders `page`'s side into the job, replacing the rendering before; false on failure.
  bool RenderInto(_tPRINT_INFO* job, CXmlPage* page, int sideIndex, CPrintDlg* progress);

  CPrintManager& m_manager;
  // The occasions read last, with the participants of the selected occasion; read again
  // only when the occasions file changed, so that a list handed out stays valid while a
  // print or the preview walks it.
  std::unique_ptr<CEventsPartDlg> m_pEvents;
  std::filesystem::path m_eventsPath;
  std::filesystem::file_time_type m_eventsTime{};
  uintmax_t m_eventsSize = 0;
  ParticipantList m_participants;
};
