/*
 * Prints the control's content by letting it format itself page by page onto a printer device
 * context. The dialog or the default printer supplies a queue name, from which a job is opened.
 * Each FormatRange call returns where the next page starts, until the text length is reached.
 */
#include "ui/PrintRichEditCtrl.h"

#include <algorithm>

#include "platform/gfx/DeviceContext.h"
#include "platform/gfx/PrinterDevice.h"
#include "platform/ui/CommonDialogs.h"

IMPLEMENT_DYNAMIC(CPrintRichEditCtrl, CRichEditCtrl)

namespace {

std::unique_ptr<kv::PrinterPaintTarget> OpenRichEditPrintJob(const std::string& queueName, int copies) {
  const std::unique_ptr<kv::PrinterQueue> queue = kv::OpenPrinterQueue(queueName);
  if (!queue) return nullptr;
  kv::PrinterJobSetup setup;
  setup.paperId = queue->DefaultPaperId();
  for (const kv::PrinterPaper& paper : queue->Papers())
    if (paper.id == setup.paperId) setup.paperSize = paper.size;
  setup.copies = std::max(1, copies);
  return queue->CreateTarget(setup);
}

}  // namespace

void CPrintRichEditCtrl::Print(BOOL showDialog) {
  CPrintDialog dialog(FALSE, PD_ALLPAGES | PD_NOPAGENUMS | PD_NOSELECTION, GetParent());
  std::string queueName;
  int copies = 1;
  if (showDialog) {
    if (dialog.DoModal() != IDOK) return;
    queueName = dialog.GetDeviceName();
    copies = dialog.GetCopies();
  } else {
    queueName = kv::DefaultPrinterQueueName();
  }
  if (queueName.empty()) return;
  std::unique_ptr<kv::PrinterPaintTarget> job = OpenRichEditPrintJob(queueName, copies);
  if (!job) return;
  // The job is moved into the device context below, so this pointer is kept to drive pages and
  // document.
  kv::PrinterPaintTarget* target = job.get();

  CDC dc;
  dc.AttachTarget(std::move(job));
  // Whole inches of the printable area, in twips.
  const int width = dc.GetDeviceCaps(HORZRES) / std::max(1, dc.GetDeviceCaps(LOGPIXELSX)) * 1440;
  // The division comes first and drops part inches: 3200 dots at 300 per inch give 10 inches, so
  // 14400 twips.
  const int height = dc.GetDeviceCaps(VERTRES) / std::max(1, dc.GetDeviceCaps(LOGPIXELSY)) * 1440;
  dc.SetMapMode(MM_TEXT);

  FORMATRANGE range{};
  range.hdc = range.hdcTarget = &dc;
  range.rc = range.rcPage = RECT{0, 0, width, height};
  // From 0 to -1 means the whole text.
  range.chrg = CHARRANGE{0, -1};

  const int length = GetTextLengthEx();
  if (target->StartDoc("MyRtf") > 0) {
    do {
      if (target->StartPage() <= 0) break;
      const int next = FormatRange(&range, TRUE);
      target->EndPage();
      // A page that takes nothing would never end the job.
      if (next <= range.chrg.cpMin) break;
      range.chrg.cpMin = next;
    } while (range.chrg.cpMin < length);
    // A null range makes the control free what it cached for formatting, so this follows the last
    // page.
    FormatRange(nullptr, FALSE);
    target->EndDoc([&dc] { dc.Flush(); });
  }
  dc.DeleteDC();
}
