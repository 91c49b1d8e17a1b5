// Dialogs from templates in dialog units: placement by the dialog font's base units,
// controls reporting to the dialog when driven by input, the dialog keyboard, modal
// runs and data exchange.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTabBar>
#include <QTimer>
#include <QWidget>

#include <signal.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/Edit.h"
#include "platform/ui/EventLoop.h"
#include "platform/ui/ListBox.h"
#include "platform/ui/ListCtrl.h"
#include "platform/ui/PropertySheet.h"
#include "platform/ui/SpinButtonCtrl.h"
#include "platform/ui/TabCtrl.h"
#include "platform/ui/TreeCtrl.h"
#include "platform/ui/UiThread.h"
#include "platform/ui/UiTest.h"
#include "platform/ui/WindowCore.h"
#include "platform/ui/WindowReport.h"

namespace {

using namespace kv::uitest;

enum : UINT {
  kName = 101,
  kCheck,
  kList,
  kCombo,
  kTree,
  kListView,
  kTabs,
  kSpin,
  kSpinBuddy,
  kGroup,
};

const DialogTemplate kTestDialog = {
    DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0, 0, 0, 260, 180, "Testdialog", "MS Sans Serif", 8,
    {
        {0xFFFF, "STATIC", "&Name:", 7, 9, 30, 8, SS_LEFT | WS_VISIBLE},
        {kName, "EDIT", "", 40, 7, 100, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
        {kCheck, "BUTTON", "&Merken", 150, 9, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
        {kList, "LISTBOX", "", 7, 26, 60, 50, LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE},
        {kCombo, "COMBOBOX", "", 75, 26, 80, 60, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE},
        {kTree, "SysTreeView32", "", 7, 80, 60, 50, TVS_HASBUTTONS | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
        {kListView, "SysListView32", "", 75, 80, 80, 50, LVS_REPORT | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
        {kTabs, "SysTabControl32", "", 160, 26, 93, 50, WS_VISIBLE},
        {kSpinBuddy, "EDIT", "0", 160, 80, 40, 14, WS_BORDER | WS_TABSTOP | WS_VISIBLE},
        {kSpin, "msctls_updown32", "", 0, 0, 10, 14,
         UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | WS_VISIBLE},
        {IDOK, "BUTTON", "OK", 149, 159, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
        {IDCANCEL, "BUTTON", "Abbrechen", 203, 159, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
    }};

struct Note {
  UINT id;
  UINT code;
  bool notify;
};

class TestDialog : public CDialog {
 public:
  TestDialog() : CDialog(&kTestDialog) {}
  std::vector<Note> notes;
  std::string name = "Anfang";
  int check = 1;
  bool initialised = false;
  int oks = 0;

  std::vector<UINT> Codes(UINT id) const {
    std::vector<UINT> out;
    for (const Note& n : notes)
      if (n.id == id) out.push_back(n.code);
    return out;
  }

 protected:
  BOOL OnInitDialog() override {
    initialised = true;
    CDialog::OnInitDialog();
    auto* list = static_cast<CListBox*>(GetDlgItem(kList));
    list->AddString("eins");
    list->AddString("zwei");
    auto* combo = static_cast<CComboBox*>(GetDlgItem(kCombo));
    combo->AddString("Rot");
    combo->AddString("Blau");
    auto* tree = static_cast<CTreeCtrl*>(GetDlgItem(kTree));
    tree->InsertItem("Wurzel");
    auto* lv = static_cast<CListCtrl*>(GetDlgItem(kListView));
    lv->InsertColumn(0, "Spalte", LVCFMT_LEFT, 100);
    lv->InsertItem(0, "Eintrag");
    auto* tabs = static_cast<CTabCtrl*>(GetDlgItem(kTabs));
    tabs->InsertItem(0, "Eins");
    tabs->InsertItem(1, "Zwei");
    static_cast<CSpinButtonCtrl*>(GetDlgItem(kSpin))->SetRange32(0, 10);
    return TRUE;
  }
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kName, name);
    DDX_Check(dx, kCheck, check);
  }
  BOOL OnCommand(WPARAM w, LPARAM l) override {
    if (LOWORD(w) != IDOK && LOWORD(w) != IDCANCEL) notes.push_back({LOWORD(w), HIWORD(w), false});
    return CDialog::OnCommand(w, l);
  }
  BOOL OnNotify(WPARAM, LPARAM l, LRESULT* r) override {
    auto* h = reinterpret_cast<NMHDR*>(l);
    notes.push_back({UINT(h->idFrom), h->code, true});
    *r = 0;
    return TRUE;
  }
  void OnOK() override {
    ++oks;
    CDialog::OnOK();
  }
};

class DialogTest : public testing::Test {
 protected:
  void SetUp() override { kv::EnsureUiApplication(); }
  void TearDown() override {
    CloseMenus();
    Pump();
  }
};

TEST_F(DialogTest, BaseUnitsOfTheDialogFontAreThoseOfTheOldSystem) {
  // 8 point "MS Sans Serif" at 96 pixels per inch: 6 by 13 pixels.
  const CSize base = kv::DialogBaseUnits("MS Sans Serif", 8);
  EXPECT_NEAR(base.cx, 6, 0);
  EXPECT_NEAR(base.cy, 13, 1);
  const CRect r = kv::MapDialogUnits(CRect(7, 7, 57, 21), CSize(6, 13));
  EXPECT_EQ(r, CRect(11, 11, 86, 34)) << "halves round away from zero";
}

TEST_F(DialogTest, ControlsStandWhereTheDialogUnitsPutThem) {
  TestDialog dlg;
  ASSERT_TRUE(dlg.CreateIndirect(&kTestDialog, nullptr));
  EXPECT_TRUE(dlg.initialised);
  const CSize base = dlg.GetBaseUnits();
  // Where the old dialog manager puts each control for these base units.
  for (const DialogItem& item : kTestDialog.items) {
    if (item.id == kSpin || item.id == kSpinBuddy || item.id == kCombo || item.id == 0xFFFF) continue;
    CWnd* c = dlg.GetDlgItem(int(item.id));
    ASSERT_NE(c, nullptr) << item.id;
    CRect r;
    c->GetWindowRect(&r);
    dlg.ScreenToClient(&r);
    const int x = MulDiv(item.x, base.cx, 4), y = MulDiv(item.y, base.cy, 8);
    const int w = MulDiv(item.cx, base.cx, 4), h = MulDiv(item.cy, base.cy, 8);
    EXPECT_NEAR(r.left, x, 1) << item.id;
    EXPECT_NEAR(r.top, y, 1) << item.id;
    EXPECT_NEAR(r.Width(), w, 1) << item.id;
    EXPECT_NEAR(r.Height(), h, 1) << item.id;
  }
  CRect client;
  dlg.GetClientRect(&client);
  EXPECT_EQ(client.Width(), MulDiv(260, base.cx, 4));
  EXPECT_EQ(client.Height(), MulDiv(180, base.cy, 8));
  CRect edit(40, 7, 140, 21);
  dlg.MapDialogRect(&edit);
  EXPECT_EQ(edit.left, MulDiv(40, base.cx, 4));
  EXPECT_EQ(dlg.GetDlgItemText(kName), "Anfang") << "data moved in by OnInitDialog";
  EXPECT_EQ(dlg.IsDlgButtonChecked(kCheck), BST_CHECKED);
  dlg.ShowWindow(SW_SHOW);
  SavePng(Grab(&dlg), ArtefactFolder() / "dialog.png");
  dlg.DestroyWindow();
}

TEST_F(DialogTest, ControlsReportToTheDialogWhenDrivenByInput) {
  TestDialog dlg;
  ASSERT_TRUE(dlg.CreateIndirect(&kTestDialog, nullptr));
  dlg.ShowWindow(SW_SHOW);
  CWnd* edit = dlg.GetDlgItem(kName);
  edit->SetFocus();
  Type("X");
  EXPECT_EQ(dlg.Codes(kName).back(), UINT(EN_CHANGE));
  Click(dlg.GetDlgItem(kCheck), CPoint(3, 5));
  EXPECT_EQ(dlg.Codes(kCheck), std::vector<UINT>{BN_CLICKED});
  auto* list = static_cast<CListBox*>(dlg.GetDlgItem(kList));
  CRect item;
  list->GetItemRect(1, &item);
  Click(list, item.CenterPoint());
  const auto lb = dlg.Codes(kList);
  EXPECT_NE(std::find(lb.begin(), lb.end(), UINT(LBN_SELCHANGE)), lb.end());
  dlg.GetDlgItem(kCombo)->SetFocus();
  Key(VK_DOWN);
  EXPECT_EQ(dlg.Codes(kCombo).back(), UINT(CBN_SELCHANGE));
  auto* tree = static_cast<CTreeCtrl*>(dlg.GetDlgItem(kTree));
  ASSERT_TRUE(tree->GetItemRect(tree->GetRootItem(), &item, TRUE));
  Click(tree, item.CenterPoint());
  const auto tv = dlg.Codes(kTree);
  EXPECT_NE(std::find(tv.begin(), tv.end(), UINT(TVN_SELCHANGED)), tv.end());
  EXPECT_EQ(tv.back(), UINT(NM_CLICK));
  auto* lv = static_cast<CListCtrl*>(dlg.GetDlgItem(kListView));
  ASSERT_TRUE(lv->GetItemRect(0, &item, LVIR_BOUNDS));
  Click(lv, item.CenterPoint());
  const auto lvc = dlg.Codes(kListView);
  EXPECT_NE(std::find(lvc.begin(), lvc.end(), UINT(LVN_ITEMCHANGED)), lvc.end());
  EXPECT_EQ(lvc.back(), UINT(NM_CLICK));
  auto* tabs = static_cast<CTabCtrl*>(dlg.GetDlgItem(kTabs));
  tabs->GetItemRect(1, &item);
  Click(tabs, item.CenterPoint());
  EXPECT_EQ(dlg.Codes(kTabs), (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  CWnd* spin = dlg.GetDlgItem(kSpin);
  Click(spin, CPoint(2, 2));
  EXPECT_EQ(dlg.Codes(kSpin), std::vector<UINT>{UDN_DELTAPOS});
  EXPECT_EQ(dlg.GetDlgItemText(kSpinBuddy), "1");
  dlg.DestroyWindow();
}

TEST_F(DialogTest, KeyboardMovesByTabAndEnterAndEscapeEndTheDialog) {
  TestDialog dlg;
  std::vector<std::string> focusTrail;
  WhenModal([&] {
    // The first control with a tab stop has the focus.
    focusTrail.push_back(std::to_string(CWnd::GetFocus() ? CWnd::GetFocus()->GetDlgCtrlID() : -1));
    Key(VK_TAB);
    focusTrail.push_back(std::to_string(CWnd::GetFocus()->GetDlgCtrlID()));
    Key(VK_TAB, kShift);
    focusTrail.push_back(std::to_string(CWnd::GetFocus()->GetDlgCtrlID()));
    Type("Neu");
    Key(VK_RETURN);
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(focusTrail, (std::vector<std::string>{"101", "102", "101"}));
  EXPECT_EQ(dlg.name, "Neu") << "the edit's text was selected when the focus came";
  EXPECT_EQ(dlg.oks, 1);

  TestDialog second;
  WhenModal([] { Key(VK_ESCAPE); });
  EXPECT_EQ(second.DoModal(), IDCANCEL);
  EXPECT_EQ(second.name, "Anfang") << "cancel leaves the variables alone";
}

// A dialog whose number field refuses letters.
class NumberDialog : public CDialog {
 public:
  NumberDialog() : CDialog(&kTestDialog) {}
  int value = 5;

 protected:
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kName, value);
    DDV_MinMaxInt(dx, value, 1, 9);
  }
};

TEST_F(DialogTest, DataExchangeRefusesWhatIsNotANumberInRange) {
  kv::MessageRecorder boxes;
  NumberDialog dlg;
  WhenModal([&] {
    dlg.SetDlgItemText(kName, "abc");
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    EXPECT_TRUE(dlg.IsWindowVisible()) << "still open";
    dlg.SetDlgItemText(kName, "12");
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
    dlg.SetDlgItemText(kName, "7");
    dlg.SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED));
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.value, 7);
  ASSERT_EQ(boxes.Texts().size(), 2u);
  EXPECT_EQ(boxes.Texts()[0], "Geben Sie eine ganze Zahl ein.");
  EXPECT_EQ(boxes.Texts()[1], "Geben Sie eine ganze Zahl zwischen 1 und 9 ein.");
}

// A dialog never opens without one of its controls: a control of a window class nobody
// registered makes the dialog fail as a whole, modal or not, and names the class. The
// grid control is a class of the layer, known to every dialog without a registration.
TEST_F(DialogTest, AControlOfAnUnknownClassFailsTheDialogAndTheGridIsKnownToAll) {
  const DialogTemplate unknown = {DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, 0, 0, 120, 60, "Unbekannt", nullptr, 0,
                                  {{kName, "EDIT", "", 7, 7, 60, 14, WS_BORDER | WS_VISIBLE},
                                   {kList, "KeineSolcheKlasse", "", 7, 25, 60, 20, WS_VISIBLE},
                                   {IDOK, "BUTTON", "OK", 70, 40, 40, 14, BS_DEFPUSHBUTTON | WS_VISIBLE}}};
  {
    CDialog modeless(&unknown);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(modeless.CreateIndirect(&unknown, nullptr));
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(modeless.GetSafeHwnd());
    EXPECT_NE(told.find("\"KeineSolcheKlasse\""), std::string::npos) << told;
  }
  {
    CDialog modal(&unknown);
    bool opened = false;
    WhenModal([&] {
      opened = true;
      modal.EndDialog(IDCANCEL);
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(modal.DoModal(), -1);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(opened) << "the dialog opened without its control";
    EXPECT_EQ(DropModalActions(), 1u);
  }
  const DialogTemplate grid = {DS_MODALFRAME | WS_POPUP | WS_CAPTION, 0, 0, 0, 120, 60, "Gitter", nullptr, 0,
                               {{kList, "MFCGridCtrl", "", 7, 7, 100, 40, WS_BORDER | WS_VISIBLE}}};
  CDialog dialog(&grid);
  ASSERT_TRUE(dialog.CreateIndirect(&grid, nullptr));
  CWnd* control = dialog.GetDlgItem(kList);
  ASSERT_NE(control, nullptr) << "the grid control was left out";
  CRect rect;
  control->GetClientRect(&rect);
  EXPECT_GT(rect.Width(), 100);
  dialog.DestroyWindow();
}

// The report tells of the dialog shown, then ready (its loop ran dry), then hidden; the
// dialog ends by the report of its readiness alone.
TEST_F(DialogTest, TheWindowReportTellsOfAModalDialogShownReadyAndHidden) {
  TestDialog dlg;
  std::vector<std::string> lines;
  kv::ui::SetWindowReport([&](const std::string& line) {
    if (line.find("\"Testdialog\"") == std::string::npos) return;
    lines.push_back(line.substr(0, line.find(':')));
    if (line.starts_with("Window idle")) dlg.EndDialog(IDOK);
  });
  // Should the readiness never be told, the dialog still ends, as cancelled.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] { dlg.EndDialog(IDCANCEL); });
  guard.start(20000);
  const intptr_t result = dlg.DoModal();
  kv::ui::SetWindowReport({});
  EXPECT_EQ(result, IDOK);
  // Activation and mapping depend on the platform; the order of the rest does not.
  std::erase(lines, "Window activated");
  std::erase(lines, "Window exposed");
  EXPECT_EQ(lines, (std::vector<std::string>{"Window shown", "Window idle", "Window hidden"}));
}

// Before the report tells that a modal dialog is ready, it names each shown control once:
// its class, id, place inside the dialog and text as shown (the mnemonic's & left out); a
// tab row names its tabs one by one. Told once, the controls are not told again while they
// stay as they are.
TEST_F(DialogTest, TheWindowReportNamesTheControlsOfADialogBeforeItIsReady) {
  TestDialog dlg;
  std::vector<std::string> controls, expected;
  size_t controlsAtIdle = 0;
  kv::ui::SetWindowReport([&](const std::string& line) {
    if (line.starts_with("Control: ")) controls.push_back(line);
    if (!line.starts_with("Window idle") || line.find("\"Testdialog\"") == std::string::npos) return;
    controlsAtIdle = controls.size();
    QWidget* top = dlg.Core()->widget;
    char window[32];
    std::snprintf(window, sizeof window, "0x%lx", static_cast<unsigned long>(top->internalWinId()));
    const auto place = [&](const QWidget* w, QRect r) {
      r.translate(w->mapTo(top, QPoint(0, 0)));
      return std::to_string(r.x()) + "," + std::to_string(r.y()) + "," + std::to_string(r.width()) + "," +
             std::to_string(r.height());
    };
    const auto control = [&](UINT id) { return dlg.GetDlgItem(int(id))->Core()->widget.data(); };
    const std::string head = std::string("Control: ") + window + " ";
    expected = {head + "STATIC 65535 " + place(control(0xFFFF), control(0xFFFF)->rect()) + " \"Name:\"",
                head + "BUTTON " + std::to_string(kCheck) + " " + place(control(kCheck), control(kCheck)->rect()) +
                    " \"Merken\"",
                head + "BUTTON 1 " + place(control(IDOK), control(IDOK)->rect()) + " \"OK\""};
    const auto* bar = control(kTabs)->findChild<QTabBar*>();
    for (int i = 0; bar && i < bar->count(); ++i)
      expected.push_back(head + "Tab " + std::to_string(i) + " " + place(bar, bar->tabRect(i)) + " \"" +
                         (i == 0 ? "Eins" : "Zwei") + "\"");
    dlg.EndDialog(IDOK);
  });
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&] { dlg.EndDialog(IDCANCEL); });
  guard.start(20000);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  kv::ui::SetWindowReport({});
  ASSERT_EQ(expected.size(), 5u) << "the tab row has not two tabs";
  const std::vector<std::string> told(controls.begin(), controls.begin() + long(controlsAtIdle));
  for (const std::string& line : expected)
    EXPECT_EQ(std::count(told.begin(), told.end(), line), 1) << line << " is not told once before the dialog is ready";
}

// A window that answers a let-go mouse button with work of its own posted for later, as a
// toolbar button posts its command.
class PostingWnd : public CWnd {
 public:
  std::vector<std::string>* lines = nullptr;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_LBUTTONUP) PostMessage(WM_APP + 1);
    if (m == WM_APP + 1) lines->push_back("command");
    return CWnd::WindowProc(m, w, l);
  }
};

// After a mouse button was let go, the report tells "idle" once the program did all that
// the input set off (the work it posted included), and not before.
TEST_F(DialogTest, TheWindowReportTellsIdleOnceTheWorkOfAnInputIsDone) {
  PostingWnd wnd;
  std::vector<std::string> lines;
  wnd.lines = &lines;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Werkzeugleiste", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
  kv::ui::SetWindowReport([&](const std::string& line) {
    if (line.starts_with("Window idle")) lines.push_back("idle");
  });
  QWidget* widget = wnd.Core()->widget;
  const QPointF at(20, 20);
  QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &press);
  QCoreApplication::sendEvent(widget, &release);
  EXPECT_TRUE(kv::PumpUiEventsUntil([&] { return !lines.empty() && lines.back() == "idle"; }, 10000));
  kv::ui::SetWindowReport({});
  EXPECT_EQ(lines, (std::vector<std::string>{"command", "idle"}));
  wnd.DestroyWindow();
}

// A window that goes at Return pressed in it, as a message box does.
class ClosingWnd : public CWnd {
 public:
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_KEYDOWN && w == VK_RETURN) {
      ShowWindow(SW_HIDE);
      return 0;
    }
    return CWnd::WindowProc(m, w, l);
  }
};

// When a key press closed a window, its release went to that window and may never come:
// the report tells "idle" once the press and all it set off are done.
TEST_F(DialogTest, TheWindowReportTellsIdleAfterAKeyPressThatClosedAWindow) {
  ClosingWnd box;
  ASSERT_TRUE(box.CreateEx(0, nullptr, "Meldung", WS_POPUP | WS_VISIBLE, CRect(0, 0, 200, 100), nullptr, 0));
  std::vector<std::string> lines;
  kv::ui::SetWindowReport([&](const std::string& line) {
    if (line.starts_with("Window idle")) lines.push_back("idle");
    if (line.starts_with("Window hidden") && line.find("\"Meldung\"") != std::string::npos) lines.push_back("hidden");
  });
  box.SetFocus();
  QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : box.Core()->widget.data();
  QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
  QCoreApplication::sendEvent(target, &press);
  EXPECT_TRUE(kv::PumpUiEventsUntil([&] { return !lines.empty() && lines.back() == "idle"; }, 5000));
  kv::ui::SetWindowReport({});
  EXPECT_EQ(lines, (std::vector<std::string>{"hidden", "idle"}));
  box.DestroyWindow();
}

TEST_F(DialogTest, ModalDialogDisablesItsOwnerWhileItRuns) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "Besitzer", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
  TestDialog dlg;
  dlg.m_pParentWnd = &owner;
  bool ownerEnabledInside = true;
  WhenModal([&] {
    ownerEnabledInside = owner.IsWindowEnabled();
    dlg.EndDialog(42);
  });
  EXPECT_EQ(dlg.DoModal(), 42);
  EXPECT_FALSE(ownerEnabledInside);
  EXPECT_TRUE(owner.IsWindowEnabled());
  EXPECT_EQ(dlg.m_hWnd, nullptr);

  // The dialog, owned by the disabled window, still takes the user's clicks.
  TestDialog clicked;
  clicked.m_pParentWnd = &owner;
  WhenModal([&] {
    Click(clicked.GetDlgItem(IDOK), CPoint(5, 5));
    if (clicked.oks == 0) clicked.EndDialog(-5);  // the click did not arrive
  });
  EXPECT_EQ(clicked.DoModal(), IDOK);

  // The owner's window that had the focus has it again when the dialog ends (keys reach
  // it without a click), although the dialog's controls took it meanwhile.
  CEdit field;
  ASSERT_TRUE(field.Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP, CRect(10, 10, 200, 40), &owner, 7));
  field.SetFocus();
  ASSERT_EQ(CWnd::GetFocus(), &field);
  TestDialog focused;
  focused.m_pParentWnd = &owner;
  CWnd* focusInside = nullptr;
  WhenModal([&] {
    focusInside = CWnd::GetFocus();
    focused.EndDialog(IDCANCEL);
  });
  EXPECT_EQ(focused.DoModal(), IDCANCEL);
  EXPECT_NE(focusInside, &field);
  EXPECT_EQ(CWnd::GetFocus(), &field);
  owner.DestroyWindow();
}

// A dialog whose first control is a group box, as many dialogs of the program begin.
const DialogTemplate kGroupedDialog = {
    DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU,
    0, 0, 0, 200, 100, "Gruppen", "MS Sans Serif", 8,
    {
        {0xFFFF, "BUTTON", "Optionen", 7, 7, 186, 40, BS_GROUPBOX | WS_VISIBLE},
        {kCheck, "BUTTON", "&Ein", 14, 19, 60, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
        {kName, "EDIT", "", 14, 31, 60, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
        {IDOK, "BUTTON", "OK", 90, 80, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
    }};

// A modal dialog comes up with the keyboard on its first control that takes it, as it
// chose that control before it was shown: disabling its owner, which the toolkit does to
// the windows the owner holds as well, takes the focus from nothing of the dialog's.
TEST_F(DialogTest, AModalDialogComesUpWithTheKeyboardOnItsFirstTabStop) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "Besitzer", WS_POPUP | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
  CDialog dialog(&kGroupedDialog);
  dialog.m_pParentWnd = &owner;
  int focused = -1;
  QWidget* toolkitFocus = nullptr;
  QWidget* check = nullptr;
  WhenModal([&] {
    kv::PumpUiEventsUntil([&] { return dialog.Core() && dialog.Core()->widget && dialog.Core()->widget->isActiveWindow(); },
                          5000);
    if (CWnd* f = CWnd::GetFocus()) focused = f->GetDlgCtrlID();
    toolkitFocus = QApplication::focusWidget();
    check = dialog.GetDlgItem(kCheck)->Core()->widget;
    dialog.EndDialog(IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(focused, int(kCheck)) << "the keyboard is not on \"Ein\"";
  EXPECT_EQ(toolkitFocus, check) << "the toolkit's keyboard focus is not on \"Ein\"";
  owner.DestroyWindow();
}

// The window system's close request (the close box of its frame) for a window under a
// running modal dialog is not taken: the window and the dialog stay, whether the dialog
// was given the window as its parent or found it as the active window. Once the dialog
// has been answered, the request closes the window.
TEST_F(DialogTest, AWindowUnderAModalDialogTakesNoCloseRequest) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "Besitzer", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
  const HWND window = owner.m_hWnd;
  const auto requestClose = [window] {
    kv::ui::WindowCore* core = kv::ui::WindowCore::FromHandle(window);
    if (!core || !core->widget) return;
    QCloseEvent request;
    QApplication::sendEvent(core->widget.data(), &request);
  };
  for (CWnd* parent : {&owner, static_cast<CWnd*>(nullptr)}) {
    SCOPED_TRACE(parent ? "with a parent" : "without a parent");
    owner.SetActiveWindow();
    Pump();
    TestDialog dlg;
    dlg.m_pParentWnd = parent;
    bool dialogStayed = false;
    WhenModal([&] {
      requestClose();
      Pump();
      dialogStayed = ::IsWindow(dlg.m_hWnd) && dlg.IsWindowVisible();
      dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(dialogStayed);
    ASSERT_TRUE(::IsWindow(window)) << "the window under the dialog closed";
  }
  requestClose();
  Pump();
  EXPECT_FALSE(::IsWindow(window));
}

// The owner's child that held the keyboard focus has it again once the dialog is gone,
// although disabling the owner took it away: keys go on reaching it.
TEST_F(DialogTest, TheFocusGoesBackToTheOwnersWindowThatHadIt) {
  CWnd owner, child;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "Besitzer", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
  ASSERT_TRUE(child.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 200), &owner, 7));
  child.SetFocus();
  Pump();
  ASSERT_EQ(CWnd::GetFocus(), &child);
  TestDialog dlg;
  dlg.m_pParentWnd = &owner;
  WhenModal([&] { dlg.EndDialog(IDOK); });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(CWnd::GetFocus(), &child);

  owner.DestroyWindow();
}

// A dialog opened from a control of a running modal dialog can be used, and the dialog
// under it takes no input until it is closed.
TEST_F(DialogTest, ADialogOpenedFromInsideAModalDialogIsUsableAndDisablesTheOneUnderIt) {
  CWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "Besitzer", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
  TestDialog outer, inner;
  outer.m_pParentWnd = &owner;
  bool innerEnabled = false, innerShownEnabled = false, outerDisabled = false, outerBack = false;
  WhenModal([&] {
    inner.m_pParentWnd = outer.GetDlgItem(IDOK);
    if (!inner.m_pParentWnd) inner.m_pParentWnd = &outer;
    WhenModal([&] {
      innerEnabled = inner.IsWindowEnabled();
      innerShownEnabled = inner.Core() && inner.Core()->widget && inner.Core()->widget->isEnabled();
      outerDisabled = !outer.IsWindowEnabled();
      inner.EndDialog(IDOK);
    });
    inner.DoModal();
    outerBack = outer.IsWindowEnabled();
    outer.EndDialog(IDOK);
  });
  EXPECT_EQ(outer.DoModal(), IDOK);
  EXPECT_TRUE(innerEnabled);
  EXPECT_TRUE(innerShownEnabled) << "the inner dialog is greyed out";
  EXPECT_TRUE(outerDisabled) << "the dialog under it still takes input";
  EXPECT_TRUE(outerBack);
  EXPECT_TRUE(owner.IsWindowEnabled());
  owner.DestroyWindow();
}

// Counts the idle messages of its modal loop; ends itself in the second idle period.
class IdleDialog : public TestDialog {
 public:
  std::vector<LPARAM> kicks;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_KICKIDLE) {
      kicks.push_back(l);
      if (!posted && l == 2) {
        posted = true;
        PostMessage(WM_USER + 5);  // a message ends the idle period
        return FALSE;
      }
      if (posted && l == 1) {
        EndDialog(IDOK);
        return FALSE;
      }
      return TRUE;  // more idle work
    }
    return TestDialog::WindowProc(m, w, l);
  }
  bool posted = false;
};

class IdleOwner : public CWnd {
 public:
  std::vector<LPARAM> idles;
  LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
    if (m == WM_ENTERIDLE && w == MSGF_DIALOGBOX) idles.push_back(l);
    return CWnd::WindowProc(m, w, l);
  }
};

TEST_F(DialogTest, ModalLoopTellsItsIdleMomentsToOwnerAndDialog) {
  IdleOwner owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, "Besitzer", WS_POPUP | WS_VISIBLE, CRect(0, 0, 300, 300), nullptr, 0));
  IdleDialog dlg;
  dlg.m_pParentWnd = &owner;
  HWND shown = nullptr;
  WhenModal([&] { shown = dlg.m_hWnd; });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.kicks, (std::vector<LPARAM>{0, 1, 2, 0, 1}));
  ASSERT_GE(owner.idles.size(), 2u);
  EXPECT_EQ(owner.idles[0], LPARAM(shown));
}

const DialogTemplate kPageOne = {WS_CHILD | WS_CAPTION | DS_SETFONT, 0, 0, 0, 150, 80, "Allgemein", "MS Sans Serif", 8,
                                  {{201, "EDIT", "", 7, 7, 100, 14, WS_BORDER | WS_TABSTOP | WS_VISIBLE}}};
const DialogTemplate kPageTwo = {WS_CHILD | WS_CAPTION | DS_SETFONT, 0, 0, 0, 120, 100, "Rahmen", "MS Sans Serif", 8,
                                  {{202, "BUTTON", "Rahmen zeigen", 7, 7, 100, 10,
                                    BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE}}};

class CountingPage : public CPropertyPage {
 public:
  explicit CountingPage(const DialogTemplate* t) : CPropertyPage(t) {}
  int inits = 0, applies = 0, actives = 0;
  bool keepShown = false;

 protected:
  BOOL OnInitDialog() override {
    ++inits;
    return CPropertyPage::OnInitDialog();
  }
  BOOL OnSetActive() override {
    ++actives;
    return CPropertyPage::OnSetActive();
  }
  BOOL OnKillActive() override { return keepShown ? FALSE : CPropertyPage::OnKillActive(); }
  BOOL OnApply() override {
    ++applies;
    return CPropertyPage::OnApply();
  }
};

TEST_F(DialogTest, PropertySheetMakesPagesWhenShownAndAppliesThem) {
  CountingPage one(&kPageOne), two(&kPageTwo);
  CPropertySheet sheet("Eigenschaften");
  sheet.AddPage(&one);
  sheet.AddPage(&two);
  bool applyEnabledAfterChange = false, applyEnabledAtStart = true;
  int activeAfterVeto = -1;
  WhenModal([&] {
    EXPECT_EQ(one.inits, 1);
    EXPECT_EQ(two.inits, 0) << "the second page is made when first shown";
    EXPECT_EQ(sheet.GetWindowText(), "Eigenschaften");
    applyEnabledAtStart = sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled();
    CTabCtrl* tabs = sheet.GetTabControl();
    CRect item;
    tabs->GetItemRect(1, &item);
    Click(tabs, item.CenterPoint());
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(two.inits, 1);
    EXPECT_TRUE(two.IsWindowVisible());
    EXPECT_FALSE(one.IsWindowVisible());
    // A page that refuses to be left stays shown.
    two.keepShown = true;
    tabs->GetItemRect(0, &item);
    Click(tabs, item.CenterPoint());
    activeAfterVeto = sheet.GetActiveIndex();
    two.keepShown = false;
    two.SetModified(TRUE);
    applyEnabledAfterChange = sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled();
    SavePng(Grab(&sheet), ArtefactFolder() / "propertysheet.png");
    Click(sheet.GetDlgItem(ID_APPLY_NOW), CPoint(5, 5));
    EXPECT_EQ(one.applies, 1);
    EXPECT_EQ(two.applies, 1);
    EXPECT_FALSE(sheet.GetDlgItem(ID_APPLY_NOW)->IsWindowEnabled());
    Key(VK_RETURN);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  EXPECT_FALSE(applyEnabledAtStart);
  EXPECT_EQ(activeAfterVeto, 1);
  EXPECT_TRUE(applyEnabledAfterChange);
  EXPECT_EQ(one.applies, 2) << "OK applied again";
}

}  // namespace

namespace {

// A signal of the session's end while the event loop runs a dialog that runs a dialog of
// its own: both end as cancelled, innermost first, and then the event loop ends. Without
// that the dialogs would wait for their answers; a late timer ends them with -7 instead.
TEST_F(DialogTest, TheSessionsEndEndsNestedModalDialogsAndThenTheEventLoop) {
  std::vector<int> answers;
  kv::PostToUiThread([&] {
    TestDialog outer, inner;
    QObject timerScope;  // no late timer after the dialogs went
    QTimer::singleShot(30000, &timerScope, [&] {
      if (inner.m_hWnd) inner.EndDialog(-7);
      if (outer.m_hWnd) outer.EndDialog(-7);
    });
    WhenModal([&] {
      WhenModal([] { ::raise(SIGTERM); });
      answers.push_back(inner.DoModal());
    });
    answers.push_back(outer.DoModal());
  });
  EXPECT_EQ(kv::RunUiEventLoop(nullptr), 0);
  EXPECT_EQ(answers, (std::vector<int>{IDCANCEL, IDCANCEL}));
}

}  // namespace
