/*
 * Turns a text into one part of a mail: header lines, an empty line, then the body. WritePart
 * first makes the line ends uniform; a test on the result then picks wrapped 7-bit text or
 * quoted-printable. Header and body must follow the same test, or a reader would decode the body
 * wrongly.
 */
#include "output/mail/TextPlain.h"

#include <cstdio>

std::string CTextPlain::GetContentType() const { return TypeCode == CMIMEMessage::kTextHtml ? "text/html" : "text/plain"; }

// Makes the line ends uniform itself, so it can be given raw content. `parameters` is appended
// directly after the charset and has to bring its own leading "; ".
std::string CTextPlain::BuildPartHeader(const std::string& content, const std::string& parameters, int,
                                        bool) const {
  return "Content-Type: " + GetContentType() + "; charset=utf-8" + parameters + "\r\n" +
         "Content-Transfer-Encoding: " + (NeedsQuotedPrintable(WithCrLf(content)) ? "quoted-printable" : "7Bit") +
         "\r\n\r\n";
}

bool CTextPlain::WritePart(const std::string& content, const std::string& parameters, int encoding, bool isPath,
                           std::string& destination) {
  const std::string text = WithCrLf(content);
  destination += BuildPartHeader(content, parameters, encoding, isPath);
  destination += NeedsQuotedPrintable(text) ? QuotedPrintable(text) : BreakLines(text);
  return true;
}

// A CR LF pair is taken as one break, so a second run changes nothing.
std::string CTextPlain::WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += "\r\n";
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (text[i] == '\n') {
      out += "\r\n";
    } else {
      out += text[i];
    }
  }
  return out;
}

bool CTextPlain::NeedsQuotedPrintable(const std::string& text) {
  size_t lineLength = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80 || c == 0) return true;
    // The CR counts as well: a line closed by CR LF may hold 997 characters before it. 998 is the
    // limit of the mail format.
    if (c == '\n') lineLength = 0;
    else if (++lineLength > 998) return true;
  }
  return false;
}

// Wraps at the last blank once a line exceeds the limit. With a limit of 10, "hello big world"
// breaks at the blank at index 9 into "hello big" and "world".
std::string CTextPlain::BreakLines(const std::string& input) const {
  std::string text = input;
  const size_t limit = m_lineLength > 0 ? static_cast<size_t>(m_lineLength) : 76;
  size_t lineStart = 0, lastBlank = std::string::npos;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      lineStart = i + 2;
      lastBlank = std::string::npos;
      ++i;
      continue;
    }
    if (text[i] == ' ') lastBlank = i;
    // A word longer than the limit is not cut; the line breaks at the next blank after it.
    if (i - lineStart < limit || lastBlank == std::string::npos) continue;
    size_t leftEnd = lastBlank, rightStart = lastBlank;
    while (leftEnd > lineStart && (text[leftEnd - 1] == ' ' || text[leftEnd - 1] == '\t')) --leftEnd;
    while (rightStart < text.size() && (text[rightStart] == ' ' || text[rightStart] == '\t')) ++rightStart;
    text = text.substr(0, leftEnd) + "\r\n" + text.substr(rightStart);
    lineStart = leftEnd + 2;
    lastBlank = std::string::npos;
    // The loop's ++i then lands on the first character of the new line.
    i = lineStart - 1;
  }
  return text;
}

// Encodes byte by byte: "ä" in UTF-8 becomes "=C3=A4".
std::string CTextPlain::QuotedPrintable(const std::string& text) {
  std::string out;
  size_t lineLength = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      out += "\r\n";
      lineLength = 0;
      ++i;
      continue;
    }
    // A blank or tab at the end of a line is encoded, since mail transport may strip it.
    const bool lineEnds = i + 1 == text.size() || text[i + 1] == '\r';
    std::string token;
    if ((c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !lineEnds)) {
      token = static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "=%02X", c);
      token = hex;
    }
    // Room for the "=" of a soft break at the end of each line.
    if (lineLength + token.size() > 75) {
      out += "=\r\n";
      lineLength = 0;
    }
    out += token;
    lineLength += token.size();
  }
  return out;
}
