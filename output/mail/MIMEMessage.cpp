/*
 * Assembles a mail body from several parts and holds a separate Base64 coder. AddPart collects the
 * parts in a list; when the mail is composed, each is handed to the agent registered for its type
 * code, which appends header and content to BodyText. BodyText serves twice: WriteBody first turns
 * the text in it into a part, then refills it with the finished body. The agents are shared by all
 * messages and belong to a registry guarded by a mutex.
 */
#include "output/mail/MIMEMessage.h"

#include <cstring>
#include <iterator>

#include "foundation/Base64.h"
#include "output/mail/TextPlain.h"
#include "platform/RegularFile.h"

namespace {

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string StrippedContent(const std::string& text) {
  const char* space = " \t\r\n";
  const size_t first = text.find_first_not_of(space);
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(space) - first + 1);
}

// A parameter value as a token when it is one, else a quoted string; CR and LF dropped.
std::string ParameterValue(const std::string& value) {
  std::string clean;
  bool token = !value.empty();
  for (char c : value) {
    if (c == '\r' || c == '\n') continue;
    const unsigned char u = static_cast<unsigned char>(c);
    // Blanks, control characters, non-ASCII bytes and the MIME separators are not allowed in a
    // token, so one of them forces the quoted form: a.jpg stays bare, while a name with a blank
    // gets quotes.
    if (u <= 32 || u >= 127 || std::strchr("()<>@,;:\\\"/[]?=", c)) token = false;
    clean += c;
  }
  if (token) return clean;
  std::string quoted = "\"";
  for (char c : clean) {
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

}  // namespace

// --- registry -------------------------------------------------------------------------

CMIMEMessage::CMIMETypeManager& CMIMEMessage::CMIMETypeManager::Instance() {
  static CMIMETypeManager manager;
  return manager;
}

// The registry takes ownership of the agent; a null pointer is ignored.
void CMIMEMessage::CMIMETypeManager::RegisterAgent(CMIMEContentAgent* agent) {
  if (!agent) return;
  std::lock_guard<std::mutex> guard(m_lock);
  m_agents.emplace_back(agent);
}

// The first agent registered for a code wins. The pointer stays valid after the lock is released,
// because agents live on the heap and are not removed from the list.
CMIMEContentAgent* CMIMEMessage::CMIMETypeManager::FindAgent(int typeCode) {
  std::lock_guard<std::mutex> guard(m_lock);
  for (const auto& agent : m_agents)
    if (agent->HandlesType(typeCode)) return agent.get();
  return nullptr;
}

void CMIMEMessage::CMIMETypeManager::RegisterStandardAgents(int lineLength) {
  {
    // The inner block releases the lock before RegisterAgent takes it again; std::mutex is not
    // recursive, so holding it across those calls would deadlock.
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_standardRegistered) return;
    m_standardRegistered = true;
  }
  RegisterAgent(new CTextPlain(kTextPlain, lineLength));
  RegisterAgent(new CAppOctetStream(kOctetStream));
  RegisterAgent(new CAppOctetStreamImage(kJpegImage));
  RegisterAgent(new CTextPlain(kTextHtml, lineLength));
}

// --- message --------------------------------------------------------------------------

CMIMEMessage::CMIMEMessage()
    : Preamble("This is a multi-part message in MIME format."),
      Boundary("Melvat_MAIL_PaRt_BoUnDaRy_05151998"),
      MultipartType("multipart/mixed") {
  // The line length of the first message created reaches the shared text agents; later messages do
  // not change it.
  CMIMETypeManager::Instance().RegisterStandardAgents(LineLength);
}

bool CMIMEMessage::AddPart(const std::string& content, int typeCode, const std::string& parameters, int encoding,
                           bool isPath) {
  CMIMEPart part{encoding, typeCode, parameters, isPath, StrippedContent(content)};
  // Because text parts are pushed to the front, the text added last is written first, while files
  // keep the order in which they were added.
  if (typeCode == kTextPlain || typeCode == kTextHtml) Parts.push_front(std::move(part));
  else Parts.push_back(std::move(part));
  return true;
}

bool CMIMEMessage::IsRelated() const { return MultipartType == "multipart/related"; }

// The nested part needs a delimiter of its own; the prefix keeps its lines from being read as
// outer delimiters, which start with "--" and Boundary.
std::string CMIMEMessage::AlternativeBoundary() const { return "Alt_" + Boundary; }

void CMIMEMessage::WriteHeaderFields() {
  CMailMessage::WriteHeaderFields();
  AppendHeaderLine("MIME-Version: 1.0");
  // A related body names the type of its first part, the one the others belong to.
  const std::string type = IsRelated() ? "; type=\"multipart/alternative\"" : "";
  // The boundary is written without quotes, so Boundary may hold only token characters.
  AppendHeaderLine("Content-Type: " + MultipartType + type + "; boundary=" + Boundary);
}

void CMIMEMessage::WriteBody() {
  // Must happen before BodyText is overwritten below. An HTML part is what makes WriteParts build
  // the alternative form in a related mail.
  if (!BodyText.empty()) AddPart(BodyText, IsRelated() ? kTextHtml : kTextPlain, "", 0, false);
  BodyText = Preamble + "\r\n\r\n";
  WriteParts();
  EndBodyLine();
  // The two trailing dashes mark the end of the whole multipart body.
  BodyText += "--" + Boundary + "--\r\n";
  CMailMessage::WriteBody();
}

void CMIMEMessage::WriteParts() {
  for (const CMIMEPart& part : Parts) {
    CMIMEContentAgent* agent = CMIMETypeManager::Instance().FindAgent(part.TypeCode);
    // A part whose type code has no agent is left out completely, without a delimiter.
    if (!agent) continue;
    // A delimiter counts only at the start of a line, whatever the part before ended with.
    EndBodyLine();
    BodyText += "--" + Boundary + "\r\n";
    if (part.TypeCode == kTextHtml && IsRelated()) {
      WriteAlternatives(part, *agent);
      continue;
    }
    agent->WritePart(part.Content, part.Parameters, part.Encoding, part.IsPath, BodyText);
  }
}

void CMIMEMessage::WriteAlternatives(const CMIMEPart& html, CMIMEContentAgent& htmlAgent) {
  const std::string boundary = AlternativeBoundary();
  BodyText += "Content-Type: multipart/alternative; boundary=" + boundary + "\r\n\r\n";
  // The plainest form first, the richest last.
  if (CMIMEContentAgent* plain = CMIMETypeManager::Instance().FindAgent(kTextPlain)) {
    BodyText += "--" + boundary + "\r\n";
    // AddPart trims its content, but AlternativeText does not pass through it and is trimmed here.
    plain->WritePart(StrippedContent(AlternativeText), "", 0, false, BodyText);
    EndBodyLine();
  }
  BodyText += "--" + boundary + "\r\n";
  htmlAgent.WritePart(html.Content, html.Parameters, html.Encoding, html.IsPath, BodyText);
  EndBodyLine();
  BodyText += "--" + boundary + "--\r\n";
}

// --- attachments ----------------------------------------------------------------------

std::string CAppOctetStream::FileNameOf(const std::string& path) {
  // Both separators count, so a path with backslashes also loses its folder.
  const size_t slash = path.find_last_of("/\\");
  return ParameterValue(slash == std::string::npos ? path : path.substr(slash + 1));
}

std::string CAppOctetStream::GetContentType() const { return "application/octet-stream"; }

std::string CAppOctetStream::BuildPartHeader(const std::string& content, const std::string&, int, bool) const {
  const std::string name = FileNameOf(content);
  return "Content-Type: " + GetContentType() + "; file=" + name + "\r\n" +
         "Content-Transfer-Encoding: base64\r\n" + "Content-Disposition: attachment; filename=" + name + "\r\n\r\n";
}

std::string CAppOctetStreamImage::GetContentType() const { return "image/jpeg"; }

std::string CAppOctetStreamImage::BuildPartHeader(const std::string& content, const std::string& parameters, int,
                                                  bool) const {
  const std::string name = FileNameOf(content);
  std::string id;
  // The angle brackets are added below, so "<pic>" and "pic" give the same Content-ID; a line
  // break would end the header line.
  for (char c : parameters)
    if (c != '\r' && c != '\n' && c != '<' && c != '>') id += c;
  return "Content-Type: " + GetContentType() + "; name=" + name + "\r\n" +
         "Content-Transfer-Encoding: base64\r\n" + "Content-Disposition: inline; filename=" + name + "\r\n" +
         "Content-ID: <" + id + ">\r\n\r\n";
}

// The content is taken as a file path whatever isPath says. The file is read completely before
// anything is appended, so a file that cannot be read leaves the destination unchanged.
bool CAppOctetStream::WritePart(const std::string& content, const std::string& parameters, int encoding,
                                bool isPath, std::string& destination) {
  kv::RegularFileStream file(content);
  if (!file) return false;
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (file.bad()) return false;
  destination += BuildPartHeader(content, parameters, encoding, isPath);
  return EncodeFileInto(bytes, encoding, destination);
}

bool CAppOctetStream::EncodeFileInto(const std::string& bytes, int, std::string& destination) {
  if (!bytes.empty()) {
    size_t length = 0;
    const kv::GlobalMemory encoded = Base64EncodeGlobal(kv::GlobalMemory::CopyOf(bytes), bytes.size(), length, 54);
    if (!encoded) return false;
    destination.append(reinterpret_cast<const char*>(encoded.Data()), length);
  }
  destination += "\r\n";
  return true;
}

// --- Base64 coder ---------------------------------------------------------------------

std::string CBase64::Encode(const unsigned char* bytes, int length) {
  if (!bytes || length <= 0) return {};
  m_input = bytes;
  m_inputLength = length;
  m_bitsHeld = 0;
  m_bitBuffer = 0;
  std::string out;
  for (int i = 0; i < m_inputLength; ++i) {
    m_bitBuffer = (m_bitBuffer << 8) | m_input[i];
    m_bitsHeld += 8;
    while (m_bitsHeld >= 6) {
      m_bitsHeld -= 6;
      out += kBase64Alphabet[(m_bitBuffer >> m_bitsHeld) & 63];
    }
  }
  if (m_bitsHeld > 0) out += kBase64Alphabet[(m_bitBuffer << (6 - m_bitsHeld)) & 63];
  while (out.size() % 4) out += '=';
  return out;
}

int CBase64::Decode(const char* text, unsigned char* buffer) {
  if (!text || !buffer || !*text) return 0;
  m_inputLength = static_cast<int>(std::strlen(text));
  // The decoded bytes are always fewer than the characters, so the zero fill leaves a terminator
  // behind them.
  std::memset(buffer, 0, static_cast<size_t>(m_inputLength) + 1);
  m_bitsHeld = 0;
  m_bitBuffer = 0;
  int written = 0;
  for (int i = 0; i < m_inputLength; ++i) {
    // The top bit is dropped before the lookup, so 0xC1 is read as "A".
    const char c = static_cast<char>(text[i] & 0x7F);
    if (c == '=') continue;
    const char* at = std::strchr(kBase64Alphabet, c);
    // strchr also finds the terminating zero of the alphabet, hence the extra test. Line breaks
    // are not skipped; they end decoding with 0, though bytes may already stand in the buffer.
    if (!at || c == '\0') return 0;
    m_bitBuffer = (m_bitBuffer << 6) | static_cast<unsigned>(at - kBase64Alphabet);
    m_bitsHeld += 6;
    // For "TQ==" the values 19 and 16 make 12 bits; the upper eight are 77, "M", and the four left
    // over are dropped.
    if (m_bitsHeld >= 8) {
      m_bitsHeld -= 8;
      buffer[written++] = static_cast<unsigned char>((m_bitBuffer >> m_bitsHeld) & 0xFF);
    }
  }
  return written;
}
