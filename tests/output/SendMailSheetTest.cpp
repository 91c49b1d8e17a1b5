// The send-mail sheet: the user's text as HTML, the Content-IDs of the sides that are not
// blank, a card mailed as text and as HTML to a real SMTP server on this machine (read
// back with Python's mail parser), and the preview page with its picture size.
#include <gtest/gtest.h>

#include <regex>

#include <QImage>
#include <algorithm>
#include <filesystem>
#include <memory>

#include "document/XmlPage.h"
#include "document/XmlProject.h"
#include "document/XmlSheet.h"
#include "document/preview/PrjPreviewWnd.h"
#include "foundation/ExtMgr.h"
#include "foundation/PictureInfo.h"
#include "output/mail/MailMgr.h"
#include "output/mail/SendMailPropertySheet.h"
#include "pageobjects/DrawRect.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ui/UiTest.h"
#include "tests/support/TestPaths.h"
#include "ui/WorkerProgressDlg.h"
#include "tests/document/DocumentTestSupport.h"
#include "tests/support/LocalSmtpServer.h"

namespace {

namespace fs = std::filesystem;
using namespace kv::uitest;

// A product of one size with one sheet of paper per unit, folded or not.
class MailCategory : public kv::ProjectCategory {
 public:
  MailCategory(CSize size, std::vector<int> units, bool twoSided)
      : size_(size), units_(std::move(units)), twoSided_(twoSided) {}
  bool IsVerso() const override { return twoSided_; }
  std::vector<int> GetUnitIds() const override { return units_; }
  CSize GetSize(int) const override { return size_; }
  std::string GetContourFullPath(int) const override { return {}; }
  std::string GetPreviewExtension() const override { return "jpg"; }
  CSize GetPreviewSize() const override { return CSize(100, 140); }
  std::unique_ptr<CXmlProject> CreateEmptyProject() const override {
    auto project = std::make_unique<CXmlProject>();
    project->SetCategory(const_cast<MailCategory*>(this));
    return project;
  }

 private:
  CSize size_;
  std::vector<int> units_;
  bool twoSided_;
};

void PaintSide(CXmlSheet* side) {
  auto rect = std::make_unique<CDrawRect>(CRect(10, 10, 80, 60));
  rect->SetFill(true);
  rect->SetFillColor(RGB(220, 60, 30));
  side->AddObject(std::move(rect), false);
}

std::vector<fs::path> MailFolders() {
  std::vector<fs::path> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(kv::TempFolder(), ec))
    if (entry.path().filename().string().rfind("kv-mail-", 0) == 0) found.push_back(entry.path());
  return found;
}

TEST(MailText, TheUsersTextBecomesEscapedHtmlWithItsBlanksAndBreaks) {
  const struct {
    const char* text;
    const char* html;
  } cases[] = {
      // Blanks between words stay blanks (the text wraps); runs and indents keep their width.
      {"a  b\r\nc", "a &nbsp;b<br>c"},
      {"a < b & c > d", "a &lt; b &amp; c &gt; d"},
      {"<img src=x onerror=alert(1)>", "&lt;img src=x onerror=alert(1)&gt;"},
      {"&nbsp;", "&amp;nbsp;"},
      {"  zwei\r\n eins\n\r ", "&nbsp;&nbsp;zwei<br>&nbsp;eins<br><br>&nbsp;"},
      {"x\ny\rz", "x<br>y<br>z"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(kv::mail::MailTextToHtml(c.text), c.html) << c.text;
  EXPECT_EQ(kv::mail::MailHtmlBody("a  b\r\nc", {"side1.7@kolvane.invalid"}),
            "<html><body>a &nbsp;b<br>c<br><img src=\"cid:side1.7@kolvane.invalid\"><br><br><br></body></html>");
}

TEST(MailText, OnlySidesThatAreNotBlankGetAContentId) {
  MailCategory card(CSize(400, 300), {100, 101}, true);
  CXmlProject project(&card);
  ASSERT_EQ(project.GetPageCount(), 2);
  PaintSide(project.GetPage(0)->GetSheet(0));
  project.GetPage(1)->GetSheet(0)->SetBackgroundColor(RGB(0, 0, 255));
  PaintSide(project.GetPage(1)->GetSheet(1));
  // Unique in the world: numbered per side, and another mail of the same card gets others.
  const std::vector<std::string> ids = kv::mail::MailContentIds(project);
  ASSERT_EQ(ids.size(), 3u);
  for (size_t i = 0; i < ids.size(); ++i)
    EXPECT_TRUE(std::regex_match(ids[i], std::regex("side" + std::to_string(i + 1) +
                                                    R"(\.\d+\.[0-9a-f]{16}@kolvane\.invalid)")))
        << ids[i];
  const std::vector<std::string> again = kv::mail::MailContentIds(project);
  ASSERT_EQ(again.size(), 3u);
  for (size_t i = 0; i < ids.size(); ++i) EXPECT_NE(again[i], ids[i]);
  CXmlProject blank(&card);
  EXPECT_TRUE(kv::mail::MailContentIds(blank).empty());
}

class SendMailSheetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_.LoadPlugins(kv::test::BinDir());
    mail_.SetMailSender("ich@example.org");
  }
  void TearDown() override { EXPECT_EQ(kv::uitest::DropModalActions(), 0u); }

  static CSendMailPropertySheet* ActiveSheet() {
    return dynamic_cast<CSendMailPropertySheet*>(CWnd::GetActiveWindow());
  }
  static void Press(CWnd& page, UINT id) { page.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

  CExtMgr host_;
  CMailMgr mail_;
  kv::MessageRecorder messages_;
};

// "Senden" of a two-page card: the empty "An:" is refused, a picture size below 10 becomes
// 10, a text mail carries one picture per side that is not blank, an HTML mail shows them
// through their Content-IDs with the typed text escaped; the pictures' folder is gone.
TEST_F(SendMailSheetTest, SendingTextAndHtmlMailsOfACard) {
  kv::test::LocalSmtpServer server;
  ASSERT_NE(server.Port(), 0) << "python3-aiosmtpd";
  mail_.SetSmtpServer(server.Address());
  MailCategory card(CSize(400, 300), {100, 101}, true);
  CXmlProject project(&card);
  PaintSide(project.GetPage(0)->GetSheet(0));
  PaintSide(project.GetPage(1)->GetSheet(0));
  PaintSide(project.GetPage(1)->GetSheet(1));
  const std::vector<fs::path> before = MailFolders();

  WhenModal([&] {
    CSendMailPropertySheet* sheet = ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    CSendMailPropertyPage& page = sheet->GetSendPage();
    EXPECT_FALSE(sheet->GetDlgItem(IDOK)->IsWindowVisible());
    EXPECT_EQ(sheet->GetDlgItem(IDCANCEL)->GetWindowText(), "Schließen");
    // The note tells what the sending does: every page in one mail.
    std::string note;
    for (CWnd* child = page.GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
      if (child->GetWindowText().rfind("Hinweis:", 0) == 0) note = child->GetWindowText();
    EXPECT_NE(note.find("alle Seiten in einer E-Mail"), std::string::npos) << note;
    EXPECT_EQ(note.find("mehrere E-Mails"), std::string::npos) << note;
    EXPECT_EQ(page.GetDlgItemText(IDC_MAIL_SIZE), "400 x 300");
    EXPECT_EQ(page.IsDlgButtonChecked(IDC_MAIL_KIND_TEXT), UINT(BST_CHECKED));
    Press(page, IDC_MAIL_SEND);
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Feld \"An\" ist leer"});
    messages_.Clear();

    page.SetDlgItemText(IDC_MAIL_TO, "Jörg <joerg@example.org>");
    page.SetDlgItemText(IDC_MAIL_SUBJECT, "Grüße");
    page.SetDlgItemText(IDC_MAIL_TEXT, "Hallo\r\nbis bald");
    page.SetDlgItemText(IDC_MAIL_SCALE, "5");
    Press(page, IDC_MAIL_SEND);
    EXPECT_EQ(page.GetDlgItemText(IDC_MAIL_SCALE), "10");
    // The size the mail sends (see below).
    EXPECT_EQ(page.GetDlgItemText(IDC_MAIL_SIZE), "39 x 30");
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Die E-Mail wurde erfolgreich versandt!"});
    messages_.Clear();

    page.CheckRadioButton(IDC_MAIL_KIND_TEXT, IDC_MAIL_KIND_HTML, IDC_MAIL_KIND_HTML);
    page.SetDlgItemText(IDC_MAIL_TEXT, "a < b & <b>fett</b>");
    page.SetDlgItemText(IDC_MAIL_SCALE, "50");
    Press(page, IDC_MAIL_SEND);
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Die E-Mail wurde erfolgreich versandt!"});
    sheet->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  CSendMailPropertySheet sheet(&project);
  sheet.DoModal();

  const std::string text = server.Describe(1);
  EXPECT_NE(text.find("type: multipart/mixed"), std::string::npos) << text;
  EXPECT_NE(text.find("header Subject: Grüße"), std::string::npos) << text;
  EXPECT_NE(text.find("text: Hallo|bis bald"), std::string::npos) << text;
  for (const char* name : {"name=img_1_1.jpg", "name=img_2_1.jpg", "name=img_2_2.jpg"})
    EXPECT_NE(text.find(name), std::string::npos) << name << "\n" << text;
  EXPECT_EQ(text.find("img_1_2.jpg"), std::string::npos) << "the blank back went out";
  // The picture is the side at 10 % (25 dots per inch: 39 x 30 pixels of 40 x 30 mm).
  const size_t bytes = text.find("bytes: ");
  ASSERT_NE(bytes, std::string::npos);
  const std::string hex = text.substr(bytes + 7, text.find('\n', bytes) - bytes - 7);
  const QImage picture = QImage::fromData(QByteArray::fromHex(QByteArray::fromStdString(hex)), "JPG");
  EXPECT_EQ(picture.size(), QSize(39, 30));

  const std::string html = server.Describe(2);
  EXPECT_NE(html.find("type: multipart/related"), std::string::npos) << html;
  // No header is empty (no copies were asked for), and the typed text goes along as it was
  // typed, for readers without HTML.
  EXPECT_EQ(html.find("empty header:"), std::string::npos) << html;
  EXPECT_EQ(text.find("empty header:"), std::string::npos) << text;
  EXPECT_NE(html.find("type parameter: multipart/alternative"), std::string::npos) << html;
  EXPECT_NE(html.find("part: text/plain charset=utf-8 cid=None name=None\ntext: a < b & <b>fett</b>\n"),
            std::string::npos)
      << html;
  // Long lines of the text part are broken at blanks ("|" here), which HTML reads as blanks.
  std::string body = html.substr(html.find("text: ", html.find("part: text/html")));
  body = body.substr(0, body.find('\n'));
  std::replace(body.begin(), body.end(), '|', ' ');
  // Every picture part is shown inline under the Content-ID its <img> names.
  std::vector<std::string> cids;
  const std::regex img(R"re(<img src="cid:([^"]+)">)re");
  for (auto it = std::sregex_iterator(body.begin(), body.end(), img); it != std::sregex_iterator(); ++it)
    cids.push_back((*it)[1]);
  ASSERT_EQ(cids.size(), 3u) << body;
  EXPECT_EQ(body, "text: <html><body>a &lt; b &amp; &lt;b&gt;fett&lt;/b&gt;<br>"
                  "<img src=\"cid:" + cids[0] + "\"><br><br><br><img src=\"cid:" + cids[1] + "\"><br><br><br>"
                  "<img src=\"cid:" + cids[2] + "\"><br><br><br></body></html>");
  EXPECT_EQ(body.find("&nbsp;"), std::string::npos);
  for (const std::string& cid : cids) {
    const size_t part = html.find("cid=<" + cid + ">");
    ASSERT_NE(part, std::string::npos) << cid << "\n" << html;
    const size_t disposition = html.find("disposition: ", part);
    ASSERT_NE(disposition, std::string::npos) << html;
    EXPECT_EQ(html.compare(disposition, 19, "disposition: inline"), 0) << html.substr(disposition, 30);
  }
  EXPECT_NE(cids[0], cids[1]);
  // Both mails carry a Message-ID of their own at the sender's domain.
  const std::regex messageId(R"(header Message-ID: <[^@> ]+@example\.org>)");
  std::smatch first, second;
  ASSERT_TRUE(std::regex_search(text, first, messageId)) << text;
  ASSERT_TRUE(std::regex_search(html, second, messageId)) << html;
  EXPECT_NE(first.str(), second.str());
  EXPECT_EQ(MailFolders(), before) << "the pictures' folder was left behind";
}

// A server that never answers the end of the data: the send waits on its worker behind a
// progress window, the sheet keeps painting, and "Abbrechen" closes the connection and
// tells the user that nothing was sent.
TEST_F(SendMailSheetTest, AbbrechenLeavesAStalledServer) {
  kv::test::SmtpServerOptions stalling;
  stalling.stallData = true;
  kv::test::LocalSmtpServer server(stalling);
  ASSERT_NE(server.Port(), 0) << "python3-aiosmtpd";
  mail_.SetSmtpServer(server.Address());
  MailCategory card(CSize(400, 300), {100}, false);
  CXmlProject project(&card);
  PaintSide(project.GetPage(0)->GetSheet(0));
  std::string progressText;
  bool repainted = false;
  WhenModal([&] {
    CSendMailPropertySheet* sheet = ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    CSendMailPropertyPage& page = sheet->GetSendPage();
    page.SetDlgItemText(IDC_MAIL_TO, "joerg@example.org");
    WhenModal([&] {
      ASSERT_TRUE(WaitFor([&] { return fs::exists(server.Folder() / "data-stalled"); }, 120000));
      CWnd* progress = CWnd::GetActiveWindow();
      ASSERT_NE(progress, nullptr);
      ASSERT_NE(progress, sheet);
      ASSERT_TRUE(WaitFor([&] {
        return progress->GetDlgItem(CWorkerProgressDlg::kStatusLine)->GetWindowText() == "Die E-Mail wird gesendet...";
      }));
      for (CWnd* child = progress->GetWindow(GW_CHILD); child; child = child->GetWindow(GW_HWNDNEXT))
        progressText += child->GetWindowText() + "|";
      page.Invalidate();
      repainted = WaitFor([&] { return !page.GetUpdateRect(nullptr); });
      progress->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), LPARAM(progress->GetDlgItem(IDCANCEL)->m_hWnd));
    });
    Press(page, IDC_MAIL_SEND);
    sheet->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  CSendMailPropertySheet sheet(&project);
  sheet.DoModal();
  EXPECT_EQ(progressText, "Die E-Mail wird an den Mail-Server übergeben ...|Die E-Mail wird gesendet...|Abbrechen|");
  EXPECT_TRUE(repainted) << "the sheet did not paint while the mail went out";
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Das Senden wurde abgebrochen und die Verbindung zum "
                                                        "Mail-Server getrennt. Die Nachricht wurde nicht gesendet."});
  EXPECT_TRUE(WaitFor([&] { return fs::exists(server.Folder() / "closed"); }, 120000))
      << "the connection stayed open";
  EXPECT_FALSE(fs::exists(server.Mail(1)));
}

// "Senden" shows the sending window at once: the pictures of the sides are made behind it,
// each told on its status line, and then go out with the mail.
TEST_F(SendMailSheetTest, ThePicturesAreMadeBehindTheSendingWindow) {
  kv::test::LocalSmtpServer server;
  ASSERT_NE(server.Port(), 0) << "python3-aiosmtpd";
  mail_.SetSmtpServer(server.Address());
  MailCategory card(CSize(400, 300), {100, 101}, false);
  CXmlProject project(&card);
  PaintSide(project.GetPage(0)->GetSheet(0));
  PaintSide(project.GetPage(1)->GetSheet(0));
  const auto picturesMade = [] {
    int pictures = 0;
    std::error_code ec;
    for (const fs::path& folder : MailFolders())
      for (const auto& entry : fs::directory_iterator(folder, ec)) pictures += entry.path().extension() == ".jpg";
    return pictures;
  };
  int madeWhenShown = -1;
  std::string statusWhenShown;
  WhenModal([&] {
    CSendMailPropertySheet* sheet = ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    CSendMailPropertyPage& page = sheet->GetSendPage();
    page.SetDlgItemText(IDC_MAIL_TO, "joerg@example.org");
    WhenModal([&] {
      CWnd* sending = CWnd::GetActiveWindow();
      ASSERT_NE(sending, nullptr);
      CWnd* status = sending->GetDlgItem(CWorkerProgressDlg::kStatusLine);
      ASSERT_TRUE(WaitFor([&] { return !status->GetWindowText().empty(); }));
      madeWhenShown = picturesMade();
      statusWhenShown = status->GetWindowText();
    });
    Press(page, IDC_MAIL_SEND);
    sheet->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  CSendMailPropertySheet sheet(&project);
  sheet.DoModal();
  // The window told each picture as it was made, the last one on its line.
  EXPECT_EQ(statusWhenShown, "Die Seiten werden als Bilder gespeichert (" + std::to_string(madeWhenShown) + " von 2) ...");
  EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Die E-Mail wurde erfolgreich versandt!"});
  const std::string text = server.Describe(1);
  for (const char* name : {"name=img_1_1.jpg", "name=img_2_1.jpg"})
    EXPECT_NE(text.find(name), std::string::npos) << name << "\n" << text;
}

// The preview page: an A4 side at 50 % is a picture of 1050 x 1485; typing a size changes
// only the size text, leaving the field renders the shown page again at the new size; the
// size travels with the pages of the sheet.
TEST_F(SendMailSheetTest, ThePreviewShowsThePicturesAtTheChosenSize) {
  MailCategory a4(CSize(2100, 2970), {100, 101, 102}, false);
  CXmlProject project(&a4);
  ASSERT_EQ(project.GetPageCount(), 3);
  for (int i = 0; i < 3; ++i) PaintSide(project.GetPage(i)->GetSheet(0));

  WhenModal([&] {
    CSendMailPropertySheet* sheet = ActiveSheet();
    ASSERT_NE(sheet, nullptr);
    sheet->GetSendPage().SetDlgItemText(IDC_MAIL_SCALE, "50");
    Press(sheet->GetSendPage(), IDC_MAIL_OTHER_PAGE);
    CMailPreviewPropertyPage& page = sheet->GetPreviewPage();
    ASSERT_EQ(sheet->GetActivePage(), &page);
    CMailPreviewWndFrame* frame = page.GetPreviewFrame();
    ASSERT_NE(frame, nullptr);
    CMailPreviewDocument* document = frame->GetMailDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(page.GetDlgItemText(IDC_MAIL_SIZE), "1050 x 1485");
    ASSERT_NE(document->GetPicture(), nullptr);
    EXPECT_EQ(document->GetPicture()->GetWidth(), 1050);
    EXPECT_EQ(document->GetPicture()->GetHeight(), 1485);
    // "Beste Ansicht": the picture fits the view with 10 pixels around it.
    CRect client;
    frame->GetView()->GetClientRect(&client);
    EXPECT_LE(MulDiv(1485, document->GetZoom(), 100), client.Height() - 20);
    EXPECT_GT(MulDiv(1485, document->GetZoom() + 1, 100), client.Height() - 20);

    frame->SendMessage(kPrjPreviewGoToPageMsg, 1, 2);
    ASSERT_EQ(document->GetCurrentPage(), 2);
    const int renders = document->GetRenderCount();
    page.SetDlgItemText(IDC_MAIL_SCALE, "10");
    // 25 dots per inch: the size the mail sends.
    EXPECT_EQ(page.GetDlgItemText(IDC_MAIL_SIZE), "207 x 292");
    EXPECT_EQ(document->GetPicture()->GetWidth(), 1050) << "typing rendered the preview";
    page.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_MAIL_SCALE, EN_KILLFOCUS), 0);
    EXPECT_EQ(document->GetRenderCount(), renders + 1);
    EXPECT_EQ(document->GetCurrentPage(), 2);
    EXPECT_EQ(document->GetPicture()->GetWidth(), 207);
    EXPECT_EQ(document->GetPicture()->GetHeight(), 292);

    Press(page, IDC_MAIL_OTHER_PAGE);
    EXPECT_EQ(sheet->GetActivePage(), &sheet->GetSendPage());
    EXPECT_EQ(sheet->GetSendPage().GetDlgItemText(IDC_MAIL_SCALE), "10");
    sheet->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  });
  CSendMailPropertySheet sheet(&project);
  sheet.DoModal();
  EXPECT_EQ(sheet.GetImageScale(), 10);
}

}  // namespace
