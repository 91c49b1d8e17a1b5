// Creating the device context of a job: paper through the page mapping, orientation from
// the paper format, and the message when the target lacks the paper.
#include <gtest/gtest.h>

#include "output/PrintManager.h"
#include "output/PrinterFile.h"
#include "output/PrinterPageType.h"
#include "platform/MessageBox.h"
#include "tests/support/TestSupport.h"

namespace {

TEST(CreatePrinterDC, MapsThePaperFormatAndReportsMissingPapers) {
  kv::test::TempDir dir;
  kv::test::WriteFile(dir / "Synonymous.dat", "Din A5;A5;\n");
  CPrintManager manager;
  manager.GetPrinterMappingList().LoadSynonyms(dir / "Synonymous.dat");
  kv::MessageRecorder messages;
  CPrinterPDF pdf;
  ASSERT_TRUE(pdf.Initialize(""));

  CPrinterPageType format;
  format.Parse("Karten;X;1;T;quer;1;1;0;0;0;0;21;14.8;0;0;R;K;;din a5 ;Karte A5;");
  _tPRINT_INFO job;
  job.pPageType = &format;
  job.nCopies = 2;
  ASSERT_TRUE(CreatePrinterDC(&pdf, &job));
  EXPECT_EQ(job.pPrinter, &pdf);
  CSize size;
  ASSERT_TRUE(pdf.GetPhysicalSize(size));
  EXPECT_EQ(size, CSize(2100, 1480));  // A5 turned to landscape
  EXPECT_TRUE(messages.Messages().empty());
  // A target with a context keeps it.
  CDC* dc = pdf.GetDC();
  format.m_strPaperFormat = "gibt es nicht";
  EXPECT_TRUE(CreatePrinterDC(&pdf, &job));
  EXPECT_EQ(pdf.GetDC(), dc);

  pdf.Close();
  _tPRINT_INFO other;
  other.pPageType = &format;
  EXPECT_FALSE(CreatePrinterDC(&pdf, &other));
  EXPECT_EQ(other.pPrinter, nullptr);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_EQ(messages.Texts()[0],
            "Das ausgewählte Papierformat wird von dem eingestellten \nDrucker nicht unterstützt. Der Druckvorgang "
            "wird abgebrochen!");
}

}  // namespace
