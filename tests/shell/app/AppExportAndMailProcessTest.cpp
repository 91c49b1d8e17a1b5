// A card leaving the running program on a virtual X server: exported as pictures and as a
// web page, and mailed as an HTML mail with its picture.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QPoint>

#include "output/mail/SendMailPropertySheet.h"
#include "platform/Settings.h"
#include "tests/shell/support/EditorWalkFixture.h"
#include "tests/support/LocalSmtpServer.h"
#include "tests/support/TestSupport.h"

namespace fs = std::filesystem;
using namespace kv::apptest;

namespace export_and_mail_walk {

class AppExportAndMailProcess : public EditorWalk {};

// The user's card leaves the program as pictures and as a web page: "Grafik Datei..."
// writes its side as a PNG file at 150 dpi into the folder of the last picture export,
// "HTML Datei..." a page "index.htm" with the card as a JPEG picture beside it, and the
// save dialog offers the exports under "Export als".
TEST_F(AppExportAndMailProcess, ACardIsExportedAsPicturesAndAsAWebPage) {
  if (!HaveOcr()) GTEST_SKIP() << "tesseract and ImageMagick are needed to read what the windows show";
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read()) << "the shipped skin lacks a control of the way";
  const fs::path card = SaveBirthdayCard(dir_.Path());
  ASSERT_FALSE(card.empty());
  const fs::path pictures = dir_ / "Bilder";
  const fs::path web = dir_ / "Webseite";
  {
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    const auto key = kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings");
    settings.SetString(key, "ImageExportFolder", pictures.string());
    settings.SetString(key, "HTMLExportFolder", web.string());
  }
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("export-" + name + ".png"); };

  const pid_t pid = Start({"-log", card.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  const QPoint fileMenu = QPoint(window->x, window->y) + skin.editFileMenu->rect.center();

  // Each export dialog's controls are clicked where the log names them, once its loop runs;
  // the answer to the question after the export as well.
  // The dialog, still open, and where its "Schließen" is.
  struct Exported {
    std::string dialog;
    QPoint close;
  };
  const auto exportAndAnswer = [&](const std::string& item, const std::string& title, const std::vector<std::string>& choices,
                                   const std::string& start) -> std::optional<Exported> {
    const size_t opened = TextMark(log_);
    if (!ChooseMenuItem(pid, display, fileMenu, item)) return std::nullopt;
    const std::string dialog = WaitForReport(pid, opened, "idle", title);
    if (dialog.empty()) return std::nullopt;
    for (const std::string& choice : choices) {
      // A radio button is clicked on its circle.
      const auto radio = WaitForControlRect(pid, display, opened, dialog, choice);
      EXPECT_TRUE(radio) << "the dialog shows no \"" << choice << "\"";
      if (!radio) return std::nullopt;
      ClickAt(display, QPoint(radio->left() + 6, radio->center().y()));
    }
    const auto button = WaitForControl(pid, display, opened, dialog, start);
    EXPECT_TRUE(button) << "the dialog shows no button \"" << start << "\"";
    if (!button) return std::nullopt;
    const size_t asked = TextMark(log_);
    ClickAt(display, *button);
    const std::string question = WaitForReport(pid, asked, "activated", "^Kolvane Lunavel 2008$", 120000);
    EXPECT_FALSE(question.empty()) << "no question after the export\n" << kv::test::ReadFile(log_);
    const auto no = question.empty() ? std::nullopt : WaitForControl(pid, display, asked, question, "Nein");
    EXPECT_TRUE(no) << "the question shows no \"Nein\"";
    if (!no) return std::nullopt;
    ClickAt(display, *no);
    EXPECT_TRUE(WaitForScreen(display, step(title.substr(1, 4) + "-answered"), [&] { return WindowGone(display, question); },
                              10000));
    const auto close = WaitForControl(pid, display, opened, dialog, "Schließen");
    EXPECT_TRUE(close) << "the dialog shows no \"Schließen\"";
    if (!close) return std::nullopt;
    return Exported{dialog, *close};
  };
  const auto closeDialog = [&](const Exported& exported) {
    ClickAt(display, exported.close);
    return WaitForScreen(display, step(exported.dialog + "-closed"), [&] { return WindowGone(display, exported.dialog); },
                         10000);
  };

  // Pictures: 150 dpi, PNG.
  auto exported = exportAndAnswer("Grafik", "^Grafik Export$", {"150 dpi", "PNG"}, "Grafik Export");
  ASSERT_TRUE(exported) << "the picture export went wrong\n" << kv::test::ReadFile(log_);
  const fs::path png = pictures / "Karte_1_1.png";
  ASSERT_TRUE(fs::is_regular_file(png)) << "no " << png;
  QImage side(QString::fromStdString(png.string()));
  ASSERT_FALSE(side.isNull());
  // The card's side at 150 dpi, stated in the file.
  EXPECT_GT(side.width(), 500);
  EXPECT_NEAR(side.dotsPerMeterX(), 5905, 1);
  ASSERT_TRUE(closeDialog(*exported));

  // The web page.
  exported = exportAndAnswer("HTML", "^HTML Export$", {}, "HTML-Export");
  ASSERT_TRUE(exported) << "the HTML export went wrong\n" << kv::test::ReadFile(log_);
  const std::string page = kv::test::ReadFile(web / "index.htm");
  EXPECT_NE(page.find("<title> Karte </title>"), std::string::npos) << page;
  EXPECT_NE(page.find("<IMG src=\"image_1_1.jpg\""), std::string::npos) << page;
  EXPECT_FALSE(QImage(QString::fromStdString((web / "image_1_1.jpg").string())).isNull());
  ASSERT_TRUE(closeDialog(*exported));

  // The save dialog offers the exports.
  const size_t saving = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem(pid, display, fileMenu, "Speichern als")) << "no \"Speichern als...\"";
  // Escape once the program reports the dialog active (it has the keyboard).
  const std::string saveDialog = WaitForReport(pid, saving, "activated", "^Speichern unter$");
  ASSERT_FALSE(saveDialog.empty()) << "no save dialog\n" << kv::test::ReadFile(log_);
  const auto words = WaitForWindowWords(display, saveDialog, step("13-save-dialog"), {"Export", "HTML", "Grafik", "PDF"});
  for (const char* word : {"Export", "HTML", "Grafik", "PDF"})
    EXPECT_TRUE(words.count(word)) << "the save dialog shows no \"" << word << "\"";
  PressKey(display, "Escape");
  EXPECT_TRUE(WaitForScreen(display, step("14-save-closed"), [&] { return WindowGone(display, saveDialog); }, 10000));

  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

// "E-Mail senden..." of an open card: recipient, subject and a text with markup typed,
// "HTML-Mail" and "Senden" mail the card's side inside the HTML text to the SMTP server
// the settings name; the typed text arrives escaped.
TEST_F(AppExportAndMailProcess, ACardIsMailedAsAnHtmlMailWithItsPicture) {
  kv::test::LocalSmtpServer server;
  ASSERT_NE(server.Port(), 0) << "python3-aiosmtpd";
  const std::string display = x_->Display();
  EditorSkin skin;
  ASSERT_TRUE(skin.Read()) << "the shipped skin lacks a control of the way";
  const fs::path card = SaveBirthdayCard(dir_.Path());
  ASSERT_FALSE(card.empty());
  {
    kv::SettingsStore settings(dir_ / "home" / "config" / "Orlenhaus" / "registry.conf");
    const auto key = kv::ParseKeyPath("Software\\Orlenhaus\\Kolvane Lunavel 2008\\Settings");
    settings.SetString(key, "SMTPServer", server.Address());
    settings.SetString(key, "MailSender", "ich@example.org");
  }
  const fs::path artefacts = ArtefactFolder();
  fs::create_directories(artefacts);
  auto step = [&](const std::string& name) { return artefacts / ("mail-" + name + ".png"); };
  auto type = [&](const QPoint& at, const std::string& text) {
    ClickAt(display, at);
    RunXdotool(display, "type --delay 40 '" + text + "'");
  };

  const pid_t pid = Start({"-log", card.string()}, "kolvane.txt");
  ASSERT_TRUE(WaitForLog(pid, "Edit template group: show group")) << kv::test::ReadFile(log_);
  const auto window = WaitForMainWindow(display, [](const Geometry& g) { return g.width == 1280; });
  ASSERT_TRUE(window);
  const std::vector<std::string> mainIds = VisibleWindows(display, "Kolvane Lunavel 2008$");
  const QPoint fileMenu = QPoint(window->x, window->y) + skin.editFileMenu->rect.center();
  const size_t chosen = TextMark(log_);
  ASSERT_TRUE(ChooseMenuItem(pid, display, fileMenu, "E-Mail")) << "no item \"E-Mail senden...\"";
  // The sheet once it takes input; a sanitizer build takes its time to set it up.
  const std::string sheet = WaitForReport(pid, chosen, "idle", "^E-Mail versenden$", 90000);
  ASSERT_FALSE(sheet.empty()) << "no send-mail sheet\n" << DescribeWindows(display) << kv::test::ReadFile(log_);
  // The fields and buttons where the log names them.
  const auto control = [&](const std::string& kind, const std::string& text) {
    const auto at = WaitForControl(pid, display, chosen, sheet, text, kind);
    EXPECT_TRUE(at) << "the sheet shows no " << kind << " \"" << text << "\"\n" << kv::test::ReadFile(log_);
    return at;
  };
  const auto to = control("EDIT " + std::to_string(IDC_MAIL_TO), ".*");
  const auto subject = control("EDIT " + std::to_string(IDC_MAIL_SUBJECT), ".*");
  const auto message = control("EDIT " + std::to_string(IDC_MAIL_TEXT), ".*");
  const auto htmlMail = control("BUTTON", "HTML-Mail");
  const auto send = control("BUTTON", "Senden");
  ASSERT_TRUE(to && subject && message && htmlMail && send);
  type(*subject, "Karte");
  type(*to, "Oma <oma@example.org>");
  type(*message, "a < b & c");
  ClickAt(display, *htmlMail);
  WaitForScreen(display, step("3-filled"), [] { return true; });
  size_t mark = TextMark(log_);
  ClickAt(display, *send);
  // Return once the program reports the message active (it has the keyboard).
  const std::string done = WaitForNewReport(pid, mark, "activated", "^Kolvane Lunavel 2008$", mainIds, 120000);
  ASSERT_FALSE(done.empty()) << "no message after sending\n" << kv::test::ReadFile(log_);
  WaitForScreen(display, step("4-sent"), [] { return true; });
  mark = TextMark(log_);
  PressKey(display, "Return");
  ASSERT_TRUE(WaitForScreen(display, step("5-answered"), [&] { return WindowGone(display, done); }, 10000));

  const std::string mail = server.Describe(1);
  EXPECT_NE(mail.find("type: multipart/related"), std::string::npos) << mail;
  EXPECT_NE(mail.find("header To: Oma <oma@example.org>"), std::string::npos) << mail;
  EXPECT_NE(mail.find("header Subject: Karte"), std::string::npos) << mail;
  // The typed text escaped, its blanks kept; the part's long lines are broken at blanks
  // ("|").
  const size_t text = mail.find("text: <html>");
  ASSERT_NE(text, std::string::npos) << mail;
  std::string body = mail.substr(text, mail.find('\n', text) - text);
  std::replace(body.begin(), body.end(), '|', ' ');
  const std::string html = "text: <html><body>a &lt; b &amp; c<br><img src=\"cid:";
  ASSERT_EQ(body.compare(0, html.size(), html), 0) << mail;
  const std::string cid = body.substr(html.size(), body.find('"', html.size()) - html.size());
  // The side as a JPEG picture under the Content-ID the text names.
  const size_t part = mail.find("part: image/jpeg charset=None cid=<" + cid + ">");
  ASSERT_NE(part, std::string::npos) << mail;
  const size_t bytes = mail.find("bytes: ", part);
  ASSERT_NE(bytes, std::string::npos);
  const std::string hex = mail.substr(bytes + 7, mail.find('\n', bytes) - bytes - 7);
  const QImage picture = QImage::fromData(QByteArray::fromHex(QByteArray::fromStdString(hex)), "JPG");
  EXPECT_GT(picture.width(), 500) << "the side at full size";

  // The sheet has the keyboard again once the program reports it active.
  ASSERT_TRUE(WaitForReportOf(pid, mark, "activated", sheet)) << kv::test::ReadFile(log_);
  PressKey(display, "Escape");
  EXPECT_TRUE(WaitForScreen(display, step("6-closed"), [&] { return WindowGone(display, sheet); }, 10000));
  ::kill(pid, SIGTERM);
  const auto code = Finish(pid, kStartTimeoutMs);
  ASSERT_TRUE(code.has_value());
  EXPECT_EQ(*code, 0);
}

}  // namespace export_and_mail_walk
