#pragma once
// A mail message: sender, recipients, subject and text, composed into the header and body
// text that the SMTP client sends. User text never reaches a header line unchecked: CR and
// LF are dropped from the subject and names, addresses that could end a header line or an
// SMTP command are refused, and non-ASCII words are encoded (UTF-8, RFC 2047).
#include <cstdint>
#include <string>
#include <vector>

class CMailMessage {
 public:
  struct CRecipient {
    std::string Address;
    std::string Name;
  };

  CMailMessage();
  virtual ~CMailMessage() = default;
  CMailMessage(const CMailMessage&) = delete;
  CMailMessage& operator=(const CMailMessage&) = delete;

  // Kind 0 is To, any other CC. An empty address adds nothing and still answers true;
  // an address with CR, LF, a blank, "<" or ">" is refused (false, `GetErrorText`).
  bool AppendRecipient(int kind, const std::string& address, const std::string& name);
  // A list typed by the user: "Name <address>" or bare addresses, separated by ";".
  // False for a token with "<" and no ">" after it and for a refused address; the
  // recipients of the earlier tokens stay.
  bool AppendRecipientList(int kind, const std::string& text);
  int GetRecipientCount(int kind) const;
  bool GetRecipientAt(int kind, int index, std::string& address, std::string& name) const;

  int GetLineLength() const { return LineLength; }
  void SetLineLength(int length) { LineLength = length; }

  // Header, then body; composing replaces `BodyText` by the composed body.
  void ComposeMessage();
  // Why the last recipient was refused (German), empty otherwise.
  const std::string& GetErrorText() const { return ErrorText; }

  // The "Date" value of RFC 5322 for `time` in the local zone ("Tue, 15 Dec 2026
  // 06:40:00 +0100"), English names whatever the locale.
  static std::string FormatDate(std::int64_t time);
  // A world-unique identifier "left@right" for a Message-ID or Content-ID (RFC 5322
  // msg-id without its brackets): the time in microseconds and 64 random bits before the
  // "@", `domain` after it ("localhost" when it is no plain domain name).
  static std::string MakeUniqueId(const std::string& domain);
  // A header value that may hold any user text: CR and LF dropped, the text as it is
  // when plain ASCII, else RFC 2047 encoded words (UTF-8, Base64) folded onto lines of
  // their own. `asName` quotes an ASCII name that is no plain phrase.
  static std::string EncodeHeaderText(const std::string& text, bool asName);

  std::string Sender;
  std::string Subject;
  std::string MailerName;
  std::string HeaderText;
  std::int64_t SentTime = 0;
  std::string BodyText;
  int LineLength = 76;
  std::vector<CRecipient> ToList;
  std::vector<CRecipient> CcList;

 protected:
  virtual void WriteHeaderFields();
  virtual void WriteBody();
  virtual void CloseHeader();
  virtual void ClearHeader();
  virtual void AppendHeaderLine(const std::string& line);

  // "\r\n" unless the body already ends with it.
  void EndBodyLine();

 private:
  std::string RecipientLine(const std::vector<CRecipient>& list) const;
  std::string ErrorText;
};
