#pragma once
// The text part of a mail, plain (type code 0) or HTML (1), always UTF-8: plain ASCII
// goes as "7Bit" with lines broken at blanks, any other text as quoted-printable.
#include <string>

#include "output/mail/MIMEMessage.h"

class CTextPlain : public CMIMEContentAgent {
 public:
  CTextPlain(int typeCode, int lineLength) : CMIMEContentAgent(typeCode), m_lineLength(lineLength) {}
  bool WritePart(const std::string& content, const std::string& parameters, int encoding, bool isPath,
                 std::string& destination) override;
  std::string GetContentType() const override;
  std::string BuildPartHeader(const std::string& content, const std::string& parameters, int encoding,
                              bool isPath) const override;

  // Breaks lines longer than the line length at their last blank (trailing blanks of the
  // left piece and leading ones of the right piece dropped); a line without a blank stays.
  std::string BreakLines(const std::string& text) const;
  // Every line ends in CR LF, whatever the text used.
  static std::string WithCrLf(const std::string& text);
  // Quoted-printable lines of at most 76 characters.
  static std::string QuotedPrintable(const std::string& text);
  // Whether the text has to go quoted-printable (non-ASCII bytes or lines over 998).
  static bool NeedsQuotedPrintable(const std::string& text);

 private:
  int m_lineLength;
};
