// The shipped birthday card with a 24-megapixel camera photo (6000 x 4000 JPEG) over most of
// its front, taken out of the program the ways the user's commands take it:
// - "PDF Datei..." at 100 %: the project's PDF export, each side rendered and written by the
//   program's PDF writer;
// - "Grafik Datei..." at 300 dpi as JPEG and as BMP: the project's picture export;
// - the pictures of the mail's "Senden" at 100 %: the same export at the mail's resolution.
// Each round starts from the card as the user has it on screen (loaded, its front drawn
// once at the size of the window), so the photo's first reading is part of every figure.
// Beside each, the anchor doing the equivalent in the same run: libvips reading the photo
// and scaling it to the size it has on the side (`vips thumbnail`), then img2pdf making the
// PDF of it, or the picture file at the export's resolution. Medians of the rounds (three,
// or as many as the first argument says), ours / anchor printed. And what the PDF export
// leaves with the program: its resident memory with the card before the export and after it
// (goal: at most 20 MB more), with the spare picture blocks among it.
//
//   cmake --build build --target bench_CardExportBench pixlane
//   build/bench/bench_CardExportBench [rounds]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "albums/ImageItems.h"
#include "bench/CameraPhotos.h"
#include "bench/RoundTiming.h"
#include "document/KVCategory.h"
#include "document/PdfExport.h"
#include "document/PrjType.h"
#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureBlocks.h"
#include "output/PDFExportDlg.h"
#include "pageobjects/DrawPicture.h"
#include "platform/GlobalMemory.h"
#include "platform/ui/Wnd.h"
#include "tests/document/ProjectFileTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using kv::bench::Clock;
using kv::bench::Median;
using kv::bench::MsSince;

// The photo's place on the front: most of it, as a photo card has it.
CRect PhotoPlace(const CSize& side) { return CRect(side.cx / 10, side.cy / 10, side.cx * 9 / 10, side.cy * 7 / 10); }

// The shipped birthday card with the photo on its front, drawn once at the window's size as
// the card view shows it; null when the templates or plug-ins are not staged.
std::unique_ptr<CXmlProject> CardWithPhoto(const std::string& photo) {
  CPrjType* cards = kv::GetProductServices().FindPrjType(1);
  if (!cards) return nullptr;
  std::string dataPath = cards->GetDataPath();
  std::replace(dataPath.begin(), dataPath.end(), '\\', '/');
  const fs::path card =
      kv::test::BinDir() / dataPath.substr(1) / "karten" / "geburtstag" / ("tpl0." + cards->GetTemplateExtension());
  CPrjType* type = nullptr;
  CKVCategory* category = nullptr;
  if (!CXmlProject::ReadFileHeader(card.string(), type, category) || !category) return nullptr;
  std::unique_ptr<CXmlProject> project = category->CreateEmptyProject();
  if (!project->Load(card.string(), false, true)) return nullptr;
  CXmlSheet* front = project->GetPage(0)->GetSheet(0);
  const CSize side = front->GetSize();
  if (!front->AddObject(std::make_unique<CDrawPicture>(PhotoPlace(side), std::make_unique<CPictureKVObj>(photo)), true))
    return nullptr;
  const CSize window(side.cx * 800 / std::max(side.cx, side.cy), side.cy * 800 / std::max(side.cx, side.cy));
  if (!project->RenderSheetBitmap(0, 0, window, false, false, false)) return nullptr;
  return project;
}

// Runs a shell command, timed; a negative figure when it fails.
double TimedCommand(const std::string& command) {
  const auto started = Clock::now();
  if (std::system((command + " >/dev/null 2>&1").c_str()) != 0) return -1;
  return MsSince(started);
}

std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// The resident memory of this process in MB.
double ResidentMb() {
  const std::string status = kv::test::ReadFile("/proc/self/status");
  const size_t at = status.find("VmRSS:");
  return at == std::string::npos ? -1 : std::atof(status.c_str() + at + 6) / 1024;
}

struct Figure {
  const char* name;
  std::vector<double> ours, anchor;
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  // The program's heap settings.
  kv::KeepFreedHeapForReuse();
  kv::EnsureUiApplication();
  CExtMgr host;
  host.LoadPlugins(kv::test::BinDir());
  g_pExtMgr = &host;
  kv::test::ShippedTypes shipped;
  kv::SetPdfImageWriter(&WritePdfImagePages);
  const std::string photo = kv::bench::CameraPhotos("kv_bench_card_photo_24mp", 1, 6000, 4000).front();
  const fs::path out = fs::temp_directory_path() / "kv_bench_card_export";
  fs::remove_all(out);
  fs::create_directories(out);

  std::unique_ptr<CXmlProject> probe = CardWithPhoto(photo);
  if (!probe) {
    std::fprintf(stderr, "FAILED: the birthday card or the photo does not load (build the staged data and pixlane)\n");
    return 1;
  }
  const CSize side = probe->GetPage(0)->GetSheet(0)->GetSize();
  const CRect place = PhotoPlace(side);
  std::printf("card: %d pages, side %d x %d tenths of a millimetre, photo 6000 x 4000 over %d x %d\n",
              probe->GetPageCount(), side.cx, side.cy, place.Width(), place.Height());
  probe.reset();

  // The photo's size in pixels on the side at `dpi`.
  const auto photoPixels = [&](int dpi) {
    return std::to_string(place.Width() * dpi / 254) + " --height " + std::to_string(place.Height() * dpi / 254) +
           " --size force";
  };
  const int mailDpi = CXmlProject::ExportDpiForPercent(100);
  Figure pdf{"PDF Datei... (100 %)", {}, {}}, jpg300{"Grafik Datei... 300 dpi JPG", {}, {}},
      bmp300{"Grafik Datei... 300 dpi BMP", {}, {}},
      mail{"Senden: the mail's pictures (100 %)", {}, {}};
  for (int round = 0; round < rounds; ++round) {
    {
      auto card = CardWithPhoto(photo);
      const double before = ResidentMb();
      const auto started = Clock::now();
      if (!card->ExportPdf((out / "karte.pdf").string(), 100, false)) std::fprintf(stderr, "FAILED: PDF export\n");
      pdf.ours.push_back(MsSince(started));
      const double after = ResidentMb();
      std::printf("round %d: resident with the card %.1f MB, after the PDF export %.1f MB (%+.1f MB, goal at most +20; "
                  "spare picture blocks %.1f MB)\n",
                  round + 1, before, after, after - before, double(kv::SparePictureBytes()) / (1 << 20));
      const fs::path scaled = out / "anchor.jpg";
      const double vips = TimedCommand("vips thumbnail " + Quote(photo) + " " + Quote(scaled) + "[Q=92] " + photoPixels(254));
      const double img2pdf = TimedCommand("img2pdf -o " + Quote(out / "anchor.pdf") + " " + Quote(scaled));
      pdf.anchor.push_back(vips < 0 || img2pdf < 0 ? -1 : vips + img2pdf);
    }
    for (Figure* figure : {&jpg300, &bmp300}) {
      const std::string extension = figure == &jpg300 ? "jpg" : "bmp";
      auto card = CardWithPhoto(photo);
      std::vector<std::string> files;
      const auto started = Clock::now();
      if (!card->ExportSheetImages((out / "grafik").string(), "karte", extension, 300, false, &files, 0xFFFFFF))
        std::fprintf(stderr, "FAILED: picture export %s\n", extension.c_str());
      figure->ours.push_back(MsSince(started));
      figure->anchor.push_back(TimedCommand("vips thumbnail " + Quote(photo) + " " + Quote(out / ("anchor." + extension)) +
                                            " " + photoPixels(300)));
    }
    {
      auto card = CardWithPhoto(photo);
      std::vector<std::string> files;
      const auto started = Clock::now();
      if (!card->ExportSheetImages((out / "mail").string(), "img", "jpg", mailDpi, false, &files, 0xFFFFFF))
        std::fprintf(stderr, "FAILED: the mail's pictures\n");
      mail.ours.push_back(MsSince(started));
      mail.anchor.push_back(
          TimedCommand("vips thumbnail " + Quote(photo) + " " + Quote(out / "anchor-mail.jpg") + " " + photoPixels(mailDpi)));
    }
  }
  std::printf("%-40s %10s %10s %7s\n", "median of rounds (ms)", "ours", "anchor", "ratio");
  for (const Figure* figure : {&pdf, &jpg300, &bmp300, &mail}) {
    const double ours = Median(figure->ours), anchor = Median(figure->anchor);
    if (anchor < 0)
      std::printf("%-40s %10.1f %10s %7s   FAILED anchor\n", figure->name, ours, "-", "-");
    else
      std::printf("%-40s %10.1f %10.1f %7.2f\n", figure->name, ours, anchor, ours / anchor);
  }
  std::printf("anchors: vips thumbnail of the photo to its size on the side, + img2pdf for the PDF\n");
  fs::remove_all(out);
  return 0;
}
