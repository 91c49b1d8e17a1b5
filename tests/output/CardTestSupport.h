#pragma once
// Products and paper formats of the card-printing tests.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/CategoryKinds.h"
#include "document/XmlProject.h"
#include "output/PrinterFile.h"
#include "output/PrinterPageType.h"

namespace kv::test {

// A product of the given size in tenths of a millimetre, one sheet of paper per project.
class SizedCategory : public kv::ProjectCategory {
 public:
  SizedCategory(CSize size, bool verso) : size_(size), verso_(verso) {}
  bool IsVerso() const override { return verso_; }
  std::vector<int> GetUnitIds() const override { return {100}; }
  CSize GetSize(int) const override { return size_; }
  std::string GetContourFullPath(int) const override { return {}; }
  std::string GetPreviewExtension() const override { return "jpg"; }
  CSize GetPreviewSize() const override { return CSize(85, 54); }
  std::unique_ptr<CXmlProject> CreateEmptyProject() const override {
    auto project = std::make_unique<CXmlProject>();
    project->SetCategory(const_cast<SizedCategory*>(this));
    return project;
  }

 private:
  CSize size_;
  bool verso_;
};

// Business cards of 85 x 54 mm, 2 x 5 on A4, the right margin twice the left one.
inline void BusinessCards(CPrinterPageType& paper) {
  paper.m_strProducer = "Standard";
  paper.m_strPaperFormat = "A4";
  paper.m_strOrientation = "Hoch";
  paper.m_fWidth = 8.5f;
  paper.m_fHeight = 5.4f;
  paper.m_fLeftMargin = 1.0f;
  paper.m_fTopMargin = 0.95f;
  paper.m_fColumnGap = 1.0f;
  paper.m_fRowGap = 0.2f;
  paper.m_nRows = 5;
  paper.m_nColumns = 2;
}

// One upright A4 card filling each A4 sheet.
inline void WholeA4Sheets(CPrinterPageType& paper) {
  paper.m_strPaperFormat = "A4";
  paper.m_strOrientation = "Hoch";
  paper.m_fWidth = 21;
  paper.m_fHeight = 29.7f;
  paper.m_nRows = paper.m_nColumns = 1;
}

// A PDF target whose file dialog answers from a list; cancelled when it runs out.
class CardPdfTarget : public CPrinterPDF {
 public:
  std::vector<std::string> answers;

 protected:
  std::optional<std::string> AskFileName(const std::string&, const std::string&) override {
    if (next_ >= answers.size()) return std::nullopt;
    return answers[next_++];
  }

 private:
  size_t next_ = 0;
};

}  // namespace kv::test
