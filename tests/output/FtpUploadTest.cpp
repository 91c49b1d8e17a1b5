// The FTP upload window and its folder tree against a real FTP server (pyftpdlib).
#include <gtest/gtest.h>

#include <set>

#include "foundation/FtpClient.h"
#include "output/export/FtpTreeCtrl.h"
#include "output/export/FtpUploadDlg.h"
#include "platform/MessageBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/UiTest.h"
#include "tests/support/LocalFtpServer.h"
#include "tests/support/TestSupport.h"

namespace ftp_upload_test {

namespace fs = std::filesystem;

// The fixture starts its server with this name and the password below, so a login with exactly
// this pair is the one that succeeds.
constexpr char kUser[] = "bernd";
// The last test searches whole files for this text, so it has to be distinctive enough not to turn
// up in one by chance.
constexpr char kPassword[] = "Kx9-streng-geheim";

// SendMessage returns only after the dialog has handled the command, so callers can check the
// server and the tree right after a press.
void Press(CDialog& dialog, UINT id) { dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// Looks at direct children only and returns the first whose text matches exactly, or null.
// Children are looked up again after a step that lists their folder anew, instead of keeping old
// handles.
HTREEITEM Child(CFtpTreeCtrl& tree, HTREEITEM parent, const std::string& name) {
  for (HTREEITEM c = tree.GetChildItem(parent); c; c = tree.GetNextSiblingItem(c))
    if (tree.GetItemText(c) == name) return c;
  return nullptr;
}

// "name:image" of each child, in order.
std::vector<std::string> Children(CFtpTreeCtrl& tree, HTREEITEM parent) {
  // Placeholders are reported like real items: a folder that has not been listed yet yields the
  // single entry "1:1", while a listed one yields entries such as "2024:1" and "c.jpg:2".
  std::vector<std::string> out;
  for (HTREEITEM c = tree.GetChildItem(parent); c; c = tree.GetNextSiblingItem(c)) {
    int image = 0, selected = 0;
    tree.GetItemImage(c, image, selected);
    out.push_back(tree.GetItemText(c) + ":" + std::to_string(image));
  }
  return out;
}

// Makes a comparison independent of the order in which the server lists a folder; equal entries
// merge into one.
std::set<std::string> Sorted(const std::vector<std::string>& v) { return {v.begin(), v.end()}; }

// Ends the running label edit by a key in its editor.
void EndEdit(CFtpTreeCtrl& tree, const std::string& text, UINT key) {
  // A label edit must already be running. Waiting until the editor is gone lets the caller look at
  // the result of the rename or the cancel, not at a state in between.
  CEdit* edit = tree.GetEditControl();
  ASSERT_NE(edit, nullptr);
  edit->SetWindowText(text);
  edit->SetFocus();
  kv::uitest::Key(key);
  ASSERT_TRUE(kv::uitest::WaitFor([&] { return tree.GetEditControl() == nullptr; }));
}

bool FileHolds(const fs::path& file, const std::string& text) {
  return kv::test::ReadFile(file).find(text) != std::string::npos;
}

// Each test gets its own server, folder and message recorder, so files and messages of one test
// cannot reach another.
class FtpUploadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 means there is no server to talk to; the skip here also keeps the test body from
    // running.
    if (server_.Port() == 0) GTEST_SKIP() << "python3-pyftpdlib";
    kv::test::WriteFile(picture_, "JPEG-Bild");
  }
  // Only fills in the fields and presses the button. Whether the login worked is left to the
  // caller, so a wrong password can go through the same path.
  void Connect(CDialog& shown, const std::string& password) {
    shown.SetDlgItemText(IDC_FTP_SERVER, "127.0.0.1");
    shown.SetDlgItemText(IDC_FTP_PORT, std::to_string(server_.Port()));
    shown.SetDlgItemText(IDC_FTP_USER, kUser);
    shown.SetDlgItemText(IDC_FTP_PASSWORD, password);
    Press(shown, IDC_FTP_CONNECT);
  }

  kv::test::LocalFtpServer server_{kUser, kPassword};
  kv::test::TempDir dir_;
  // Built from dir_, which therefore has to be declared before it. The file itself is written in
  // SetUp.
  fs::path picture_ = dir_ / "karte_1_1.jpg";
  kv::MessageRecorder messages_;
};

// The steps share one connection and build on each other: folders and files left by one step are
// the starting point of the next.
TEST_F(FtpUploadTest, TheTreeBrowsesChangesAndUploadsOnTheServer) {
  fs::create_directories(server_.Root() / "Fotos" / "2024");
  fs::create_directories(server_.Root() / "Leer");
  kv::test::WriteFile(server_.Root() / "a.txt", "a");
  kv::test::WriteFile(server_.Root() / "Fotos" / "c.jpg", "c");
  // A name from the server that would end a command and start another one.
  fs::create_directories(server_.Root() / "Seltsam");
  kv::test::WriteFile(server_.Root() / "Seltsam" / "b\r\nDELE /a.txt", "b");

  CFtpUploadDlg dialog({picture_.string()});
  dialog.SetShowLink(false);
  // DoModal blocks until EndDialog, so the steps have to be handed over before it is called.
  kv::uitest::WhenModal([&] {
    auto& shown = dialog;
    CFtpTreeCtrl& tree = dialog.GetTree();
    ASSERT_EQ(tree.GetItemText(tree.GetRootItem()), CFtpTreeCtrl::kNotConnectedText);
    EXPECT_FALSE(shown.GetDlgItem(IDC_FTP_UPLOAD)->IsWindowEnabled());
    Connect(shown, kPassword);
    ASSERT_TRUE(dialog.IsConnected()) << (messages_.Texts().empty() ? "" : messages_.Texts()[0]);
    EXPECT_EQ(shown.GetDlgItemText(IDC_FTP_PASSWORD), "");

    // The root is listed; every subfolder gets one placeholder, files none.
    const HTREEITEM root = tree.GetRootItem();
    EXPECT_EQ(tree.GetItemText(root), "/");
    EXPECT_EQ(tree.GetSelectedItem(), root);
    EXPECT_EQ(Sorted(Children(tree, root)), (std::set<std::string>{"Fotos:1", "Leer:1", "Seltsam:1", "a.txt:2"}));
    const HTREEITEM fotos = Child(tree, root, "Fotos");
    // The placeholder gives the folder a child, which lets it be expanded before its content is
    // known.
    EXPECT_EQ(Children(tree, fotos), std::vector<std::string>{"1:1"});
    EXPECT_TRUE(Children(tree, Child(tree, root, "a.txt")).empty());

    // Expanding lists the folder; collapsing lists it again.
    tree.SetFocus();
    tree.SelectItem(fotos);
    // The key acts on the selected item of the focused tree, hence SetFocus and SelectItem first.
    // The listing replaces the placeholder.
    kv::uitest::Key(VK_RIGHT);
    EXPECT_EQ(Sorted(Children(tree, fotos)), (std::set<std::string>{"2024:1", "c.jpg:2"}));
    EXPECT_EQ(Children(tree, Child(tree, fotos, "2024")), std::vector<std::string>{"1:1"});
    // A listing whose name holds a line break shows no such item and sends no command.
    tree.SelectItem(Child(tree, root, "Seltsam"));
    kv::uitest::Key(VK_RIGHT);
    for (const std::string& child : Children(tree, Child(tree, root, "Seltsam")))
      EXPECT_EQ(child.find_first_of("\r\n"), std::string::npos);
    // The odd name contains a delete command for this very file, so its survival shows that the
    // name was not sent on as a command.
    EXPECT_TRUE(fs::exists(server_.Root() / "a.txt"));
    tree.SelectItem(fotos);
    kv::test::WriteFile(server_.Root() / "Fotos" / "d.jpg", "d");
    // d.jpg was written straight to the server's disk, so it can appear in the tree only through a
    // fresh listing.
    kv::uitest::Key(VK_LEFT);
    EXPECT_EQ(Sorted(Children(tree, fotos)), (std::set<std::string>{"2024:1", "c.jpg:2", "d.jpg:2"}));

    // A new folder beside the selected file, named at once; Escape keeps the name.
    tree.SelectItem(Child(tree, fotos, "c.jpg"));
    Press(shown, IDC_FTP_NEW_FOLDER);
    // The folder exists under its provisional name before the label edit ends; Return then renames
    // it, and Escape has nothing to undo.
    EXPECT_TRUE(fs::is_directory(server_.Root() / "Fotos" / "new folder"));
    ASSERT_NE(Child(tree, fotos, "new folder"), nullptr);
    EXPECT_EQ(tree.GetSelectedItem(), Child(tree, fotos, "new folder"));
    EndEdit(tree, "Urlaub", VK_RETURN);
    EXPECT_TRUE(fs::is_directory(server_.Root() / "Fotos" / "Urlaub"));
    EXPECT_FALSE(fs::exists(server_.Root() / "Fotos" / "new folder"));
    EXPECT_NE(Child(tree, fotos, "Urlaub"), nullptr);

    tree.SelectItem(Child(tree, fotos, "c.jpg"));
    Press(shown, IDC_FTP_NEW_FOLDER);
    EndEdit(tree, "Abgebrochen", VK_ESCAPE);
    EXPECT_TRUE(fs::is_directory(server_.Root() / "Fotos" / "new folder"));
    EXPECT_FALSE(fs::exists(server_.Root() / "Fotos" / "Abgebrochen"));
    EXPECT_EQ(tree.GetItemText(Child(tree, fotos, "new folder")), "new folder");
    // A second "new folder" there is refused by the server: nothing is added.
    tree.SelectItem(Child(tree, fotos, "c.jpg"));
    // The next check compares the whole list of messages, so earlier ones must be gone.
    messages_.Clear();
    Press(shown, IDC_FTP_NEW_FOLDER);
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Der FTP-Server hat den Befehl abgelehnt."});
    EXPECT_EQ(tree.GetEditControl(), nullptr);
    int count = 0;
    for (HTREEITEM c = tree.GetChildItem(fotos); c; c = tree.GetNextSiblingItem(c))
      count += tree.GetItemText(c) == "new folder";
    // The one counted is the folder kept by Escape above; an item added despite the refusal would
    // make it 2.
    EXPECT_EQ(count, 1);

    // An upload into the root comes first there, in label editing.
    tree.SelectItem(root);
    Press(shown, IDC_FTP_UPLOAD);
    EXPECT_EQ(kv::test::ReadFile(server_.Root() / "karte_1_1.jpg"), "JPEG-Bild");
    const HTREEITEM uploaded = tree.GetChildItem(root);
    EXPECT_EQ(tree.GetItemText(uploaded), "karte_1_1.jpg");
    EXPECT_EQ(tree.GetUploadedItem(), uploaded);
    // Ends the edit with the name unchanged, so that the next step does not start with an open
    // editor.
    EndEdit(tree, "karte_1_1.jpg", VK_ESCAPE);
    // Deleting it leaves no link to offer.
    tree.SelectItem(uploaded);
    Press(shown, IDC_FTP_DELETE);
    EXPECT_FALSE(fs::exists(server_.Root() / "karte_1_1.jpg"));
    EXPECT_EQ(tree.GetUploadedItem(), nullptr);
    EXPECT_EQ(Child(tree, root, "karte_1_1.jpg"), nullptr);

    // Uploaded into a folder and renamed there: the link follows the new name.
    tree.SelectItem(Child(tree, root, "Leer"));
    Press(shown, IDC_FTP_UPLOAD);
    EndEdit(tree, "gruss.jpg", VK_RETURN);
    EXPECT_EQ(kv::test::ReadFile(server_.Root() / "Leer" / "gruss.jpg"), "JPEG-Bild");
    Press(shown, IDC_FTP_DISCONNECT);
    // The link outlives the tree's items, which disconnecting removes. It joins the folder and the
    // name given after the upload: "/", "Leer" and "gruss.jpg".
    EXPECT_EQ(dialog.GetLink(), "/Leer/gruss.jpg");
    EXPECT_FALSE(dialog.IsConnected());
    EXPECT_EQ(tree.GetItemText(tree.GetRootItem()), CFtpTreeCtrl::kNotConnectedText);
    EXPECT_EQ(tree.GetNextSiblingItem(tree.GetRootItem()), nullptr);
    shown.EndDialog(IDOK);
  });
  dialog.DoModal();
}

TEST_F(FtpUploadTest, AWrongPasswordAndALostServerAreSaidInGermanAndThePasswordIsKeptNowhere) {
  CFtpUploadDlg dialog({picture_.string()});
  kv::uitest::WhenModal([&] {
    Connect(dialog, "falsch");
    EXPECT_FALSE(dialog.IsConnected());
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{CUT_FTPClient::GetErrorText(CUT_FTPClient::kLoginRefused)});
    // The line above compares against the client's own table of texts; this one makes sure that
    // the text really mentions the password.
    EXPECT_NE(messages_.Texts()[0].find("Kennwort"), std::string::npos);
    messages_.Clear();

    Connect(dialog, kPassword);
    ASSERT_TRUE(dialog.IsConnected());
    // The dialog is still connected when the server goes away, so the upload is the step that runs
    // into the loss.
    server_.Stop();
    dialog.GetTree().SelectItem(dialog.GetTree().GetRootItem());
    Press(dialog, IDC_FTP_UPLOAD);
    EXPECT_EQ(messages_.Texts(), std::vector<std::string>{"Der FTP-Server ist nicht erreichbar."});
    dialog.EndDialog(IDOK);
  });
  // The search below starts after the window has closed, so it also covers whatever is written on
  // closing.
  dialog.DoModal();

  // Neither the settings, the logs nor any other file of the program hold the password.
  for (const fs::path& base : {kv::test::SandboxRoot(), dir_.Path()})
    for (const auto& entry : fs::recursive_directory_iterator(base, fs::directory_options::skip_permission_denied))
      if (entry.is_regular_file()) EXPECT_FALSE(FileHolds(entry.path(), kPassword)) << entry.path();
}

}  // namespace ftp_upload_test
