// The composed mail: header lines, recipient lists typed by the user, text and file parts,
// their Base64 layout and line ends, and what user text can never do to a header.
#include <gtest/gtest.h>

#include <clocale>
#include <regex>
#include <string>

#include "output/mail/MIMEMessage.h"
#include "output/mail/TextPlain.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Fills CMIMEMessage objects by hand, calls ComposeMessage() and compares HeaderText and BodyText
// with the expected text, byte for byte where the layout matters. Sender, subject, texts,
// recipients and parts have to be set before that call, which turns BodyText from the user's text
// into the finished body. The header encoder, the date, CTextPlain and CBase64 are also called
// directly. The constant is the separator line as it stands in the body, two dashes longer than
// the boundary value named in the Content-Type header.
const std::string kBoundary = "--Melvat_MAIL_PaRt_BoUnDaRy_05151998";

std::string HeaderLine(const std::string& header, const std::string& name) {
  // The search includes the line end before the name, so a name inside a value is not taken for a
  // header, and the very first header line cannot be found. For "To" found at 0 the value starts
  // at 2 + 2 + 2 = 6. Of a folded header only the first line is returned.
  const size_t at = header.find("\r\n" + name + ": ");
  if (at == std::string::npos) return "<none>";
  const size_t start = at + 2 + name.size() + 2;
  return header.substr(start, header.find("\r\n", start) - start);
}

TEST(MailMessage, RecipientListsKeepNamesAndTrimmedAddresses) {
  CMIMEMessage m;
  EXPECT_TRUE(m.AppendRecipientList(0, "Hans Muster <hans@example.org>;  b@example.org ;"));
  // The piece after the last semicolon is empty and adds no recipient. List 0 becomes the To
  // header, list 1 the CC header.
  ASSERT_EQ(m.GetRecipientCount(0), 2);
  std::string address, name;
  ASSERT_TRUE(m.GetRecipientAt(0, 0, address, name));
  EXPECT_EQ(address, "hans@example.org");
  EXPECT_EQ(name, "Hans Muster");
  ASSERT_TRUE(m.GetRecipientAt(0, 1, address, name));
  EXPECT_EQ(address, "b@example.org");
  EXPECT_EQ(name, "");
  EXPECT_FALSE(m.GetRecipientAt(0, 2, address, name));
  EXPECT_FALSE(m.GetRecipientAt(0, -1, address, name));
  EXPECT_EQ(m.GetRecipientCount(1), 0);

  m.Sender = "ich@example.org";
  m.ComposeMessage();
  // A recipient without a name still gets its angle brackets, and no blank follows the comma
  // between two recipients.
  EXPECT_EQ(HeaderLine(m.HeaderText, "To"), "Hans Muster <hans@example.org>,<b@example.org>");
  // Without copies there is no "CC:" header at all.
  EXPECT_EQ(m.HeaderText.find("\r\nCC:"), std::string::npos) << m.HeaderText;
}

TEST(MailMessage, BrokenAndUnsafeRecipientsAreRefusedAndEarlierOnesStay) {
  struct Case {
    const char* text;
    // Entries are taken from left to right up to the first bad one, so the first three cases keep
    // their first entry. A result of false therefore does not mean that the list is unchanged.
    int kept;
  } cases[] = {
      {"a@x.de; Name <b@y.de", 1},           // "<" without ">"
      {"a@x.de; > Name <b@y.de", 1},         // ">" before "<"
      {"a@x.de;b@y.de\r\nBcc: c@z.de", 1},   // a line break in an address
      {"a b@y.de", 0},                        // a blank in an address
      {"Name <a@x.de<b@y.de>", 0},
  };
  for (const Case& c : cases) {
    CMIMEMessage m;
    EXPECT_FALSE(m.AppendRecipientList(0, c.text)) << c.text;
    EXPECT_EQ(m.GetRecipientCount(0), c.kept) << c.text;
    EXPECT_FALSE(m.GetErrorText().empty()) << c.text;
  }
}

TEST(MailMessage, UserTextNeverAddsAHeaderLine) {
  CMIMEMessage m;
  m.Sender = "ich@example.org";
  m.Subject = "a\r\nBcc: x@y.de\nX: 1";
  // CR and LF are taken out, not replaced: the name becomes Evil: 1, and its colon is why the
  // quotes are expected below.
  ASSERT_TRUE(m.AppendRecipientList(0, "Ev\r\nil: 1 <a@x.de>"));
  ASSERT_TRUE(m.AppendRecipientList(1, "Müller, Jörg <b@y.de>; \"Q\" <c@z.de>"));
  m.ComposeMessage();
  std::string fields;
  // Walks the header line by line and gathers the field names. A line that starts with a blank
  // continues the one before, and an empty line ends the header, so neither counts as a field. A
  // single CR or LF inside a line fails as well.
  for (size_t pos = 0; pos < m.HeaderText.size();) {
    const size_t end = m.HeaderText.find("\r\n", pos);
    const std::string line = m.HeaderText.substr(pos, end - pos);
    if (!line.empty() && line[0] != ' ') fields += line.substr(0, line.find(':')) + ",";
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
    pos = end + 2;
  }
  EXPECT_EQ(fields, "From,To,CC,Date,Message-ID,Subject,X-Mailer,MIME-Version,Content-Type,");
  // A sender without a plain domain gives none of its text to the identifier.
  m.Sender = "ich@[127.0.0.1]";
  // Composing again has to replace the header. Were the new one added behind the old, HeaderLine
  // would still find the first Message-ID.
  m.ComposeMessage();
  EXPECT_TRUE(std::regex_match(HeaderLine(m.HeaderText, "Message-ID"), std::regex(R"(<\d+\.[0-9a-f]{16}@localhost>)")))
      << HeaderLine(m.HeaderText, "Message-ID");
  EXPECT_EQ(HeaderLine(m.HeaderText, "Subject"), "aBcc: x@y.deX: 1");
  EXPECT_EQ(HeaderLine(m.HeaderText, "To"), "\"Evil: 1\" <a@x.de>");
  // The name has umlauts, so all of it goes into Base64, and its comma can no longer be read as
  // the end of a recipient.
  EXPECT_EQ(HeaderLine(m.HeaderText, "CC").substr(0, 10), "=?UTF-8?B?");
  // The typed quotes belong to the name: each gets a backslash, and a new pair of quotes goes
  // around them.
  EXPECT_NE(HeaderLine(m.HeaderText, "CC").find(",\"\\\"Q\\\"\" <c@z.de>"), std::string::npos);
}

// With true as second argument the text is treated as a name before an address, where a comma
// would end the entry and so needs quotes.
TEST(MailMessage, NonAsciiHeaderTextBecomesFoldedEncodedWords) {
  // Seven UTF-8 bytes, as ü and ß take two each, give twelve Base64 characters, the last two of
  // them padding.
  EXPECT_EQ(CMailMessage::EncodeHeaderText("Grüße", false), "=?UTF-8?B?R3LDvMOfZQ==?=");
  EXPECT_EQ(CMailMessage::EncodeHeaderText("Hallo Welt", false), "Hallo Welt");
  EXPECT_EQ(CMailMessage::EncodeHeaderText("Hans Muster", true), "Hans Muster");
  EXPECT_EQ(CMailMessage::EncodeHeaderText("Muster, Hans", true), "\"Muster, Hans\"");
  // This is plain ASCII but looks like an encoded word; left as it is, a mail reader could try to
  // decode it.
  EXPECT_EQ(CMailMessage::EncodeHeaderText("=?x?=", false).substr(0, 10), "=?UTF-8?B?");
  // 30 umlauts are 60 bytes: two words, the cut between whole characters.
  std::string umlauts;
  for (int i = 0; i < 30; ++i) umlauts += "ä";
  const std::string folded = CMailMessage::EncodeHeaderText(umlauts, false);
  // A single word would need 80 Base64 characters and 12 for its frame, more than the 75 an
  // encoded word may have. The blank after the line end makes the second word a continuation of
  // the same header.
  const size_t fold = folded.find("?=\r\n =?UTF-8?B?");
  ASSERT_NE(fold, std::string::npos);
  EXPECT_EQ(folded.find("\r\n", fold + 4), std::string::npos);
}

TEST(MailMessage, DateIsTheEnglishFormWithFourDigitYearAndNumericZone) {
  const char* previous = std::setlocale(LC_TIME, nullptr);
  // Copied at once, because the next setlocale call may overwrite the string behind the pointer.
  const std::string saved = previous ? previous : "C";
  std::setlocale(LC_TIME, "de_DE.UTF-8");  // when the machine has it; the date ignores the locale
  const std::string date = CMailMessage::FormatDate(1797336000);  // 15 Dec 2026, noon UTC
  std::setlocale(LC_TIME, saved.c_str());
  // The time and zone are left open because they depend on the machine's time zone. Noon UTC stays
  // on the 15th for offsets from -12:00 to just below +12:00.
  EXPECT_TRUE(std::regex_match(date, std::regex(R"(Tue, 15 Dec 2026 \d\d:\d\d:\d\d [+-]\d{4})")))
      << date;
}

TEST(MailMessage, BodyWithoutTextStartsWithTheFirstAttachment) {
  kv::test::TempDir dir;
  kv::test::WriteFile(dir / "empty.jpg", "");
  CMIMEMessage m;
  m.AddPart((dir / "empty.jpg").string(), CMIMEMessage::kOctetStream, "", 4, true);
  m.ComposeMessage();
  // An empty file still gets all its part headers. The empty content id passed above leaves out
  // the Content-ID line, and two more dashes mark the closing boundary.
  EXPECT_EQ(m.BodyText, "This is a multi-part message in MIME format.\r\n\r\n" + kBoundary +
                            "\r\n"
                            "Content-Type: application/octet-stream; file=empty.jpg\r\n"
                            "Content-Transfer-Encoding: base64\r\n"
                            "Content-Disposition: attachment; filename=empty.jpg\r\n"
                            "\r\n"
                            "\r\n" +
                            kBoundary + "--\r\n");
}

TEST(MailMessage, TextPartComesFirstStrippedAndPicturesInBase64Lines) {
  kv::test::TempDir dir;
  // 39 bytes fill a Base64 line of 52 characters (39 / 3 * 4), so the fortieth x lands alone on a
  // second line as eA==.
  kv::test::WriteFile(dir / "img_1_1.jpg", std::string(40, 'x'));
  CMIMEMessage m;
  m.SetMultipartType("multipart/related");
  m.AddPart((dir / "img_1_1.jpg").string(), CMIMEMessage::kJpegImage, "1234568", 4, true);
  // This missing file and the part of type 7 give neither headers nor content; together they leave
  // one bare boundary line before the closing one.
  m.AddPart((dir / "missing.jpg").string(), CMIMEMessage::kJpegImage, "1234569", 4, true);
  m.AddPart("nobody writes me", 7, "", 0, false);
  // Blanks and line ends around both texts are dropped. In a related message BodyText is the HTML
  // form and AlternativeText the plain one, which comes first because mail readers prefer the last
  // form they can show.
  m.BodyText = "  Hallo\r\n\r\n";
  m.AlternativeText = " Hallo! \r\n";
  m.ComposeMessage();
  EXPECT_EQ(HeaderLine(m.HeaderText, "Content-Type"),
            "multipart/related; type=\"multipart/alternative\"; boundary=Melvat_MAIL_PaRt_BoUnDaRy_05151998");
  const std::string b64 = "eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4eHh4";
  // The inner boundary differs right after the dashes, so an inner separator cannot be taken for
  // an outer one.
  const std::string alternative = "--Alt_Melvat_MAIL_PaRt_BoUnDaRy_05151998";
  EXPECT_EQ(m.BodyText, "This is a multi-part message in MIME format.\r\n\r\n" + kBoundary +
                            "\r\n"
                            "Content-Type: multipart/alternative; boundary=Alt_Melvat_MAIL_PaRt_BoUnDaRy_05151998\r\n"
                            "\r\n" +
                            alternative +
                            "\r\n"
                            "Content-Type: text/plain; charset=utf-8\r\n"
                            "Content-Transfer-Encoding: 7Bit\r\n\r\n"
                            "Hallo!\r\n" +
                            alternative +
                            "\r\n"
                            "Content-Type: text/html; charset=utf-8\r\n"
                            "Content-Transfer-Encoding: 7Bit\r\n\r\n"
                            "Hallo\r\n" +
                            alternative + "--\r\n" +
                            kBoundary +
                            "\r\n"
                            "Content-Type: image/jpeg; name=img_1_1.jpg\r\n"
                            "Content-Transfer-Encoding: base64\r\n"
                            "Content-Disposition: inline; filename=img_1_1.jpg\r\n"
                            "Content-ID: <1234568>\r\n\r\n" +
                            b64 + "\r\neA==\r\n\r\n" + kBoundary + "\r\n" + kBoundary + "--\r\n");
  EXPECT_EQ(b64.size(), 52u);
}

TEST(MailMessage, OnlyTheExactRelatedTypeMakesTheTextHtml) {
  // Upper and lower case count in the comparison: the second spelling gives plain text, just as
  // multipart/mixed does.
  for (const auto& [type, expected] : {std::pair{"multipart/related", "text/html"},
                                       std::pair{"Multipart/Related", "text/plain"},
                                       std::pair{"multipart/mixed", "text/plain"}}) {
    CMIMEMessage m;
    m.SetMultipartType(type);
    m.BodyText = "x";
    m.ComposeMessage();
    EXPECT_NE(m.BodyText.find(std::string("Content-Type: ") + expected + "; charset=utf-8"), std::string::npos)
        << type;
  }
}

TEST(MailMessage, TextPartsAreUtf8AsciiBrokenAtBlanksOthersQuotedPrintable) {
  CTextPlain plain(CMIMEMessage::kTextPlain, 20);
  std::string out;
  plain.WritePart("eins zwei drei vier fünf sechs", "", 0, false, out);
  // One letter outside ASCII switches the whole part to quoted-printable. The width of 20 no
  // longer breaks the text then, which stays one line of 35 characters.
  EXPECT_EQ(out,
            "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
            "eins zwei drei vier f=C3=BCnf sechs");
  out.clear();
  plain.WritePart("eins zwei drei vier funf sechs\nsieben", "", 0, false, out);
  // The first line has 19 characters and would have 24 with the next word, so the blank before
  // that word becomes the line end. The single line feed of the input becomes CRLF too.
  EXPECT_EQ(out.substr(out.find("\r\n\r\n") + 4), "eins zwei drei vier\r\nfunf sechs\r\nsieben");
  // A word longer than the width has no blank to break at and stays whole.
  EXPECT_EQ(plain.BreakLines(std::string(30, 'y')), std::string(30, 'y'));

  // Soft breaks keep every line at 76 characters; a blank at a line end is encoded.
  const std::string qp = CTextPlain::QuotedPrintable(std::string(100, 'a') + "ä \r\nb");
  for (size_t pos = 0; pos < qp.size();) {
    // The last line has no CRLF, so the size of the text serves as its end, and the step of two
    // below then leaves the loop.
    const size_t end = std::min(qp.find("\r\n", pos), qp.size());
    EXPECT_LE(end - pos, 76u);
    pos = end + 2;
  }
  // A blank before a line end can get lost in transport, hence =20, while the real line break
  // stays as it is.
  EXPECT_NE(qp.find("=C3=A4=20\r\nb"), std::string::npos);
}

TEST(MailMessage, Base64CoderRoundTripsAndRefusesForeignCharacters) {
  CBase64 coder;
  const unsigned char bytes[] = {0, 1, 2, 250, 251, 252, 'K'};
  const std::string text = coder.Encode(bytes, sizeof bytes);
  EXPECT_EQ(text, "AAEC+vv8Sw==");
  unsigned char buffer[32];
  // Decode is given no buffer size, so the buffer must be large enough for the text: 12 characters
  // give at most 9 bytes.
  ASSERT_EQ(coder.Decode(text.c_str(), buffer), 7);
  // Both strings are built with their length, since the first byte is zero and would end a C
  // string at once.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 7), std::string(reinterpret_cast<const char*>(bytes), 7));
  // Refused text and empty text both give 0, so the result alone does not tell them apart.
  EXPECT_EQ(coder.Decode("AA*B", buffer), 0);
  EXPECT_EQ(coder.Decode("", buffer), 0);
  EXPECT_EQ(coder.Encode(nullptr, 3), "");
}

}  // namespace
