// Recipient lists and subjects of any bytes: the composed header keeps its fixed fields
// ("CC" only with copies), every line ends in CR LF and no user byte starts a header line
// of its own.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "output/mail/MIMEMessage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const size_t cut1 = input.find('\x01'), cut2 = cut1 == std::string::npos ? cut1 : input.find('\x01', cut1 + 1);
  CMIMEMessage m;
  m.Sender = "ich@example.org";
  m.AppendRecipientList(0, input.substr(0, cut1));
  if (cut1 != std::string::npos) m.AppendRecipientList(1, input.substr(cut1 + 1, cut2 - cut1 - 1));
  if (cut2 != std::string::npos) m.Subject = input.substr(cut2 + 1);
  m.ComposeMessage();
  const std::string& h = m.HeaderText;
  std::string fields;
  for (size_t pos = 0; pos < h.size();) {
    const size_t end = h.find("\r\n", pos);
    if (end == std::string::npos) std::abort();
    const std::string line = h.substr(pos, end - pos);
    if (line.find_first_of("\r\n") != std::string::npos) std::abort();
    if (!line.empty() && line[0] != ' ') fields += line.substr(0, line.find(':')) + ",";
    pos = end + 2;
  }
  // "CC:" only with copies: an empty one is left out.
  const std::string cc = m.GetRecipientCount(1) > 0 ? "CC," : "";
  if (fields != "From,To," + cc + "Date,Message-ID,Subject,X-Mailer,MIME-Version,Content-Type,") std::abort();
  return 0;
}
