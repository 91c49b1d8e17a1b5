/*
 * Composes a mail as header text and body text from the sender, the recipients, the subject and
 * BodyText. ComposeMessage fixes the order of the steps, while a derived class may replace
 * WriteHeaderFields and WriteBody. Recipients are checked when they are added, and a refusal
 * leaves its reason in ErrorText. Free text loses its line breaks before it enters a header field,
 * since a break would end the field and start another.
 */
#include "output/mail/MailMessage.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <chrono>
#include <random>

#include "foundation/Base64.h"

namespace {

const char kBlanks[] = " \t";

// Removes blanks and tabs only; line breaks remain, so AppendRecipient can still refuse an address
// that contains them.
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

std::string WithoutLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (c != '\r' && c != '\n') out += c;
  return out;
}

bool IsAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80) return false;
  return true;
}

// The characters of an atom (RFC 5322 "atext"); a name of atoms and blanks needs no quotes.
bool IsPhrase(const std::string& text) {
  // The bytes are unsigned because isalnum is undefined for negative values. A dot is not in the
  // set, so a name such as "Dr. Muster" is quoted.
  for (unsigned char c : text)
    if (!(std::isalnum(c) || c == ' ' || std::strchr("!#$%&'*+-/=?^_`{|}~", c))) return false;
  return true;
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

// Encoded words of at most 45 bytes each (60 Base64 characters, 72 with the frame), cut
// between whole UTF-8 sequences, one per line of a folded header.
std::string EncodedWords(const std::string& text) {
  std::string out;
  size_t pos = 0;
  while (pos < text.size()) {
    // If byte 45 continues a UTF-8 sequence, the cut moves back: a two-byte character at 44 and 45
    // goes whole into the next word. At least one byte is always taken, so the loop also advances
    // on malformed text.
    size_t end = std::min(text.size(), pos + 45);
    while (end < text.size() && end > pos + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    // Trailing line breaks of the encoder are cut off, since an encoded word may not contain any.
    std::string encoded = EncodeBase64Text(text.substr(pos, end - pos));
    while (!encoded.empty() && (encoded.back() == '\n' || encoded.back() == '\r')) encoded.pop_back();
    // Readers ignore the white space between neighbouring encoded words, so the fold does not show
    // up in the text.
    if (!out.empty()) out += "\r\n ";
    out += "=?UTF-8?B?" + encoded + "?=";
    pos = end;
  }
  return out;
}

}  // namespace

CMailMessage::CMailMessage() : MailerName("Melvat Mail") {}

bool CMailMessage::AppendRecipient(int kind, const std::string& address, const std::string& name) {
  const std::string cleanAddress = Trimmed(address);
  // An empty address is accepted and adds nothing, which lets lists with doubled or trailing
  // semicolons pass.
  if (cleanAddress.empty()) return true;
  if (cleanAddress.find_first_of(" \t\r\n<>") != std::string::npos) {
    ErrorText = "Die E-Mail-Adresse \"" + WithoutLineBreaks(cleanAddress) + "\" ist ungültig.";
    return false;
  }
  CRecipient recipient{cleanAddress, Trimmed(WithoutLineBreaks(name))};
  (kind == 0 ? ToList : CcList).push_back(std::move(recipient));
  return true;
}

bool CMailMessage::AppendRecipientList(int kind, const std::string& text) {
  size_t start = 0;
  // The "<=" allows a last, empty token: "a;b;" gives "a", "b" and "", which AppendRecipient
  // ignores. Then start becomes 5, past the size of 4, and the loop ends.
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string token = text.substr(start, end - start);
    std::string address = token, name;
    if (const size_t open = token.find('<'); open != std::string::npos) {
      const size_t close = token.find('>');
      if (close == std::string::npos || close < open) {
        ErrorText = "Die E-Mail-Adresse \"" + WithoutLineBreaks(Trimmed(token)) + "\" ist unvollständig.";
        return false;
      }
      name = token.substr(0, open);
      address = token.substr(open + 1, close - open - 1);
    }
    // Stops at the first bad entry; recipients added before it stay in the list.
    if (!AppendRecipient(kind, address, name)) return false;
    start = end + 1;
  }
  return true;
}

int CMailMessage::GetRecipientCount(int kind) const {
  return static_cast<int>((kind == 0 ? ToList : CcList).size());
}

bool CMailMessage::GetRecipientAt(int kind, int index, std::string& address, std::string& name) const {
  const std::vector<CRecipient>& list = kind == 0 ? ToList : CcList;
  // Outside the range address and name are left untouched.
  if (index < 0 || index >= static_cast<int>(list.size())) return false;
  address = list[index].Address;
  name = list[index].Name;
  return true;
}

// Only the header is cleared: BodyText is the input of WriteBody and must survive until then.
void CMailMessage::ComposeMessage() {
  ClearHeader();
  WriteHeaderFields();
  CloseHeader();
  WriteBody();
}

void CMailMessage::ClearHeader() { HeaderText.clear(); }
// The empty line is what separates header and body in a mail.
void CMailMessage::CloseHeader() { HeaderText += "\r\n"; }
void CMailMessage::AppendHeaderLine(const std::string& line) { HeaderText += line + "\r\n"; }

void CMailMessage::EndBodyLine() {
  if (BodyText.size() < 2 || BodyText.compare(BodyText.size() - 2, 2, "\r\n") != 0) BodyText += "\r\n";
}

std::string CMailMessage::RecipientLine(const std::vector<CRecipient>& list) const {
  std::string line;
  for (const CRecipient& r : list) {
    if (!line.empty()) line += ",";
    if (!r.Name.empty()) line += EncodeHeaderText(r.Name, true) + " ";
    line += "<" + r.Address + ">";
  }
  return line;
}

void CMailMessage::WriteHeaderFields() {
  AppendHeaderLine("From: " + WithoutLineBreaks(Sender));
  AppendHeaderLine("To: " + RecipientLine(ToList));
  if (!CcList.empty()) AppendHeaderLine("CC: " + RecipientLine(CcList));
  SentTime = static_cast<std::int64_t>(std::time(nullptr));
  AppendHeaderLine("Date: " + FormatDate(SentTime));
  // Readers thread and de-duplicate mails by it; the sender's domain keeps it unique.
  const std::string sender = WithoutLineBreaks(Sender);
  // The last "@" is used, and the cut below removes a closing ">", so a sender of the form name
  // <address> also gives its bare domain. Without an "@" the domain stays empty.
  const size_t at = sender.rfind('@');
  std::string domain = at == std::string::npos ? std::string() : sender.substr(at + 1);
  if (const size_t end = domain.find_first_of("> \t"); end != std::string::npos) domain.erase(end);
  AppendHeaderLine("Message-ID: <" + MakeUniqueId(domain) + ">");
  AppendHeaderLine("Subject: " + EncodeHeaderText(Subject, false));
  AppendHeaderLine("X-Mailer: " + EncodeHeaderText(MailerName, false));
}

void CMailMessage::WriteBody() { EndBodyLine(); }

std::string CMailMessage::FormatDate(std::int64_t time) {
  // Mail dates need English names, so fixed tables are used instead of strftime, which follows the
  // locale.
  static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  const std::time_t t = static_cast<std::time_t>(time);
  std::tm local{};
  if (!localtime_r(&t, &local)) return {};
  // tm_gmtoff counts seconds east of UTC. The sign is split off before dividing: -12600 seconds
  // are -210 minutes and print as "-0330".
  const long offsetMin = local.tm_gmtoff / 60;
  const long absMin = offsetMin < 0 ? -offsetMin : offsetMin;
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d %c%02ld%02ld", kDays[local.tm_wday % 7],
                local.tm_mday, kMonths[local.tm_mon % 12], local.tm_year + 1900, local.tm_hour, local.tm_min,
                local.tm_sec, offsetMin < 0 ? '-' : '+', absMin / 60, absMin % 60);
  return buffer;
}

std::string CMailMessage::MakeUniqueId(const std::string& domain) {
  // A domain that is empty, too long or has characters other than letters, digits, "-" and "." is
  // replaced by "localhost" below, so the ID stays well formed.
  bool plain = !domain.empty() && domain.size() < 200 && domain.front() != '.' && domain.back() != '.';
  for (unsigned char c : domain)
    if (!(std::isalnum(c) || c == '-' || c == '.')) plain = false;
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  std::random_device device;
  // Two 32-bit draws form 64 random bits, which keep IDs apart even when made in the same
  // microsecond.
  const unsigned long long random = (static_cast<unsigned long long>(device()) << 32) ^ device();
  char left[64];
  std::snprintf(left, sizeof left, "%lld.%016llx", static_cast<long long>(micros), random);
  return std::string(left) + "@" + (plain ? domain : std::string("localhost"));
}

std::string CMailMessage::EncodeHeaderText(const std::string& text, bool asName) {
  const std::string clean = WithoutLineBreaks(text);
  // Long lines are encoded too (encoded words fold, a plain text would pass the 998 limit),
  // and a text that looks like an encoded word, which a reader would decode.
  if (!IsAscii(clean) || clean.size() > 900 || clean.find("=?") != std::string::npos) return EncodedWords(clean);
  if (asName && !IsPhrase(clean)) return Quoted(clean);
  return clean;
}
