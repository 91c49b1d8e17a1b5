/*
 * Puts Qt dialogs behind Windows-style classes for choosing colours, files, fonts, printers and
 * page formats. Each entry point builds its Qt dialog from member values, runs it through
 * RunToolkitDialog and returns IDOK or IDCANCEL; the chosen values are copied back only after
 * acceptance. The file dialog carries the most state: its added controls are records in extras_,
 * which own the values between runs and point to live widgets only while the dialog exists. Its
 * accessors therefore work before, during and after DoModal, writing to the record and, if there
 * is one, to the widget.
 */
#include "platform/ui/CommonDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/gfx/PrinterDevice.h"
#include "platform/ui/ControlSupport.h"
#include "platform/ui/FileDialogClicks.h"
#include "platform/ui/Shell.h"

using kv::ui::Q;
using kv::ui::S;

namespace {

// Without a parent the application's safe owner window steps in. The result may still be null, and
// the dialog then opens without an owner.
QWidget* OwnerWidget(CWnd* parent) {
  CWnd* owner = parent ? parent->GetTopLevelParent() : kv::ui::SafeOwnerWindow();
  kv::ui::WindowCore* core = owner ? owner->Core() : nullptr;
  return core ? core->widget.data() : nullptr;
}

// The folder file dialogs of one kind of file (its extension) last chose, kept in the
// profile; the user's documents folder before the first choice.
constexpr std::string_view kFileDialogSection = "FileDialogs";

// Gives the profile key under which a folder is remembered. The default extension wins; otherwise
// the first pattern of the first type is used, so "*.jpg;*.png" gives "jpg" (separator at 5, minus
// the two characters of "*.").
std::string FileKind(const std::string& defaultExt, const std::string& filter) {
  std::string kind = defaultExt;
  if (kind.empty()) {
    const auto entries = CFileDialog::ParseFilter(filter);
    if (!entries.empty()) {
      const std::string& patterns = entries.front().second;
      const size_t dot = patterns.find("*.");
      // Without a separator the search yields npos, and the count is still so large that substr
      // simply runs to the end of the string.
      if (dot != std::string::npos) kind = patterns.substr(dot + 2, patterns.find_first_of(";| ", dot) - dot - 2);
    }
  }
  kind = kv::ToLower(kind);
  // A kind without a usable extension, such as "*" from "*.*", shares the common key "files".
  if (kind.empty() || kind.find('*') != std::string::npos) kind = "files";
  return kind;
}

// The suffix a name without one gets under the file type `patterns` ("*.jpg;*.jpeg"):
// the dialog's default extension when the type lists it, else the type's first plain
// extension; the default extension for a type without one ("*.*").
std::string SuffixForType(const std::string& patterns, const std::string& defaultExt) {
  std::string first;
  size_t start = 0;
  // For "*.jpg;*.jpeg" a default of "jpeg" returns "jpeg", while a default of "png" returns "jpg".
  // The last piece sets start to size + 1, which ends the loop.
  while (start <= patterns.size()) {
    size_t end = patterns.find_first_of("; ", start);
    if (end == std::string::npos) end = patterns.size();
    const std::string pattern = patterns.substr(start, end - start);
    start = end + 1;
    if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0) continue;
    const std::string ext = pattern.substr(2);
    if (ext.find_first_of("*?") != std::string::npos) continue;
    // The comparison ignores case, but the caller's own spelling of the extension is what comes
    // back.
    if (!defaultExt.empty() && kv::EqualsNoCase(ext, defaultExt)) return defaultExt;
    if (first.empty()) first = ext;
  }
  return first.empty() ? defaultExt : first;
}

// A remembered folder counts only while it still exists, since it may have been deleted or
// unmounted since. The error_code overload makes a failed check read as "no folder" instead of
// throwing; the home folder is the last resort.
std::string StartFolder(const std::string& kind) {
  const std::string last = kv::SettingsStore::Instance().GetProfileString(kFileDialogSection, kind);
  std::error_code error;
  if (!last.empty() && std::filesystem::is_directory(last, error)) return last;
  const std::string documents = kv::UserFolder(kv::UserFolderKind::kDocuments);
  if (!documents.empty() && std::filesystem::is_directory(documents, error)) return documents;
  return QDir::homePath().toStdString();
}

}  // namespace

// ---- colour -----------------------------------------------------------------------

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent)
    : m_cc{sizeof(CHOOSECOLOR), parent ? parent->m_hWnd : nullptr, initial, nullptr, flags | CC_RGBINIT},
      parent_(parent) {}

intptr_t CColorDialog::DoModal() {
  // Qt needs its application object before any widget is constructed, so this comes first in each
  // of these functions.
  kv::EnsureUiApplication();
  QColorDialog dialog(kv::ui::ToQColor(m_cc.rgbResult), OwnerWidget(parent_));
  dialog.setOption(QColorDialog::DontUseNativeDialog);
  dialog.setWindowTitle(QStringLiteral("Farbe"));
  // lpCustColors must point to 16 entries, as both loops run over that many. Qt keeps custom
  // colours statically for all colour dialogs, so they are loaded here before the run and read
  // back after it.
  if (m_cc.lpCustColors)
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, kv::ui::ToQColor(m_cc.lpCustColors[i]));
  const int r = kv::ui::RunToolkitDialog(dialog);
  // On cancel neither rgbResult nor the caller's custom colours are written.
  if (r != QDialog::Accepted) return IDCANCEL;
  m_cc.rgbResult = kv::ui::FromQColor(dialog.selectedColor());
  if (m_cc.lpCustColors)
    for (int i = 0; i < 16; ++i) m_cc.lpCustColors[i] = kv::ui::FromQColor(QColorDialog::customColor(i));
  return IDOK;
}

// ---- files ------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> CFileDialog::ParseFilter(const std::string& filter) {
  // Cuts the filter at each bar and pairs the pieces as description and patterns:
  // "Bilder|*.jpg|Alle|*.*||" gives ("Bilder", "*.jpg") and ("Alle", "*.*").
  std::vector<std::pair<std::string, std::string>> out;
  std::vector<std::string> parts;
  std::string cur;
  for (char c : filter) {
    if (c == '|') {
      parts.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  // Text after the last bar still counts, so a filter without the closing bars keeps its last
  // type.
  if (!cur.empty()) parts.push_back(cur);
  // The bound i + 1 drops a description left without patterns; a pair of two empty pieces ends the
  // list early.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].empty() && parts[i + 1].empty()) break;
    out.emplace_back(parts[i], parts[i + 1]);
  }
  return out;
}

// The text arguments may be null and are then stored as empty strings, because building a
// std::string from a null pointer is undefined.
CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : open_(openFileDialog),
      defaultExt_(defaultExt ? defaultExt : ""),
      fileName_(fileName ? fileName : ""),
      flags_(flags),
      filter_(filter ? filter : ""),
      parent_(parent) {}

namespace {

// A file dialog that asks its owner before it takes a file name.
class HookedFileDialog : public QFileDialog {
 public:
  using QFileDialog::QFileDialog;
  // Without a function every accept goes through. If it returns false the dialog simply stays
  // open.
  std::function<bool()> accepting;
  void accept() override {
    if (!accepting || accepting()) QFileDialog::accept();
  }
};

// An open dialog greys its button while the typed name is that of a file not of the
// chosen type (a project of another product, say); a line under the list says why.
void ExplainRefusedType(QFileDialog& dialog, const std::vector<std::pair<std::string, std::string>>& types,
                        const QStringList& filters) {
  // This relies on the inside of Qt's own file dialog: its grid layout and the object name of its
  // name field. If either is not found, the dialog works on without the hint.
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (!grid || !name || types.empty()) return;
  auto* hint = new QLabel(&dialog);
  hint->setObjectName(QStringLiteral("fileTypeHint"));
  hint->setWordWrap(true);
  hint->hide();
  grid->addWidget(hint, grid->rowCount(), 0, 1, grid->columnCount());
  // types and filters are captured by reference and must outlive the dialog's run; DoModal keeps
  // both as locals. They share one order, so the index of the selected filter also finds its
  // patterns.
  const auto explain = [&dialog, &types, &filters, name, hint] {
    const QString typed = name->text().trimmed();
    const int index = int(filters.indexOf(dialog.selectedNameFilter()));
    QString why;
    if (!typed.isEmpty() && index >= 0 && size_t(index) < types.size()) {
      // A relative name is resolved against the folder on show, while an absolute path that was
      // typed stays as it is.
      const QFileInfo file(QDir(dialog.directory()).absoluteFilePath(typed));
      const auto& [description, patterns] = types[size_t(index)];
      // Only an existing file can trigger the hint, so half-typed names stay quiet. With
      // "*.jpg;*.jpeg" chosen, an existing "foto.png" shows it and "FOTO.JPG" does not, as
      // QDir::match ignores case.
      if (file.isFile() && !QDir::match(Q(patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts), file.fileName()))
        why = QStringLiteral("\u201E%1\u201C l\u00E4sst sich hier nicht \u00F6ffnen: Es ist keine Datei der Art \u201E%2\u201C.")
                  .arg(file.fileName(), Q(description));
    }
    hint->setText(why);
    hint->setVisible(!why.isEmpty());
  };
  // The name, the type and the folder all enter into the answer, so a change of any of them
  // evaluates it again.
  QObject::connect(name, &QLineEdit::textChanged, hint, explain);
  QObject::connect(&dialog, &QFileDialog::filterSelected, hint, explain);
  QObject::connect(&dialog, &QFileDialog::directoryEntered, hint, explain);
}

}  // namespace

// Sets up types, folder and name first, then the added controls, then runs the dialog. A cancel
// leaves paths_ as it was, but the chosen file type and the state of the added controls are kept
// either way.
intptr_t CFileDialog::DoModal() {
  kv::EnsureUiApplication();
  HookedFileDialog dialog(OwnerWidget(parent_));
  // OnFileNameOK runs while the dialog is still open; paths_ is filled only after it has closed.
  dialog.accepting = [this] { return OnFileNameOK(); };
  // The native dialog would have no Qt layout to extend, and both BuildExtraControls and
  // ExplainRefusedType add widgets to that layout.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(open_ ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog.setWindowTitle(m_strTitle.empty() ? (open_ ? QStringLiteral("Öffnen") : QStringLiteral("Speichern unter"))
                                           : Q(m_strTitle));
  if (open_)
    dialog.setFileMode((flags_ & OFN_ALLOWMULTISELECT) ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  else
    dialog.setFileMode(QFileDialog::AnyFile);
  // Qt asks before overwriting by default, so the option is needed when the flag is absent.
  if (!(flags_ & OFN_OVERWRITEPROMPT)) dialog.setOption(QFileDialog::DontConfirmOverwrite);
  QStringList filters;
  const auto types = ParseFilter(filter_);
  for (const auto& [desc, patterns] : types) {
    QString p = Q(patterns);
    // Qt expects blanks between patterns inside parentheses: "Bilder (*.jpg)" with "*.jpg;*.jpeg"
    // becomes "Bilder (*.jpg *.jpeg)".
    p.replace(QLatin1Char(';'), QLatin1Char(' '));
    // The description often shows the patterns already; Qt adds them itself.
    filters << Q(desc).remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)\\s*$"))) + QStringLiteral(" (") + p +
                   QStringLiteral(")");
  }
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    // filterIndex_ counts from 1; a value outside the list leaves the dialog's own selection.
    if (filterIndex_ >= 1 && filterIndex_ <= filters.size()) dialog.selectNameFilter(filters[filterIndex_ - 1]);
  }
  // The file type chosen decides the suffix of a name typed without one.
  const auto applyTypeSuffix = [&dialog, &types, this](int index) {
    // The index counts from 1 here too. An unknown filter comes from indexOf as -1, arrives as 0
    // and so falls back to defaultExt_.
    const std::string suffix = index >= 1 && index <= int(types.size())
                                   ? SuffixForType(types[size_t(index - 1)].second, defaultExt_)
                                   : defaultExt_;
    dialog.setDefaultSuffix(Q(suffix));
  };
  // filterSelected reports only later choices by the user, so the suffix for the initial type has
  // to be set by hand.
  applyTypeSuffix(int(filters.indexOf(dialog.selectedNameFilter())) + 1);
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&filters, applyTypeSuffix](const QString& filter) {
                     applyTypeSuffix(int(filters.indexOf(filter)) + 1);
                   });
  // A given folder holds; otherwise the folder this kind of file was last chosen in.
  const std::string kind = FileKind(defaultExt_, filter_);
  const bool givenFolder = std::filesystem::path(fileName_).has_parent_path();
  if (!m_strInitialDir.empty())
    dialog.setDirectory(Q(m_strInitialDir));
  else if (!givenFolder)
    dialog.setDirectory(Q(StartFolder(kind)));
  if (!fileName_.empty()) dialog.selectFile(Q(fileName_));
  // Runs after type, folder and name are set, because it ends by calling OnInitDone, which then
  // finds the dialog prepared. The hint added next takes the grid row below these controls.
  BuildExtraControls(&dialog);
  if (open_) ExplainRefusedType(dialog, types, filters);
  kv::ui::PassOnInputAroundTheCompleter(dialog);
  const int shown = kv::ui::RunToolkitDialog(dialog);
  filterIndex_ = int(filters.indexOf(dialog.selectedNameFilter())) + 1;
  // The widgets die with the dialog at the end of this function. Their state is saved and the
  // pointers are cleared first, so that later accessor calls read the records instead of freed
  // widgets.
  for (Extra& extra : extras_) {
    if (auto* widget = static_cast<QWidget*>(extra.widget)) {
      // isHidden tells whether the control itself was hidden. isVisible would be false for all of
      // them by now, since the dialog has closed.
      extra.shown = !widget->isHidden();
      // A check box has to be read here because its click handler stores nothing; the handlers of
      // radio buttons, numbers and lists update their records at once.
      if (auto* box = qobject_cast<QCheckBox*>(widget)) extra.checked = box->isChecked();
    }
    extra.widget = nullptr;
  }
  // From here on EndDialog does nothing.
  shownDialog_ = nullptr;
  if (shown != QDialog::Accepted) return IDCANCEL;
  paths_.clear();
  for (const QString& f : dialog.selectedFiles()) paths_.push_back(S(f));
  if (paths_.empty()) return IDCANCEL;
  // The key is the kind worked out before the run, not the extension of the chosen file. With
  // several files the folder of the first one is kept.
  kv::SettingsStore::Instance().WriteProfileString(kFileDialogSection, kind,
                                                   std::filesystem::path(paths_.front()).parent_path().string());
  return IDOK;
}

void CFileDialog::BuildExtraControls(void* shown) {
  auto* dialog = static_cast<QFileDialog*>(shown);
  // Set before any handler or OnInitDone can run, so that these may already call EndDialog.
  shownDialog_ = dialog;
  if (!extras_.empty()) {
    // The dialog's own controls go in a row of their own under the file list.
    auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
    auto* panel = new QWidget(dialog);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    auto* boxes = new QVBoxLayout;
    row->addLayout(boxes);
    // The order of the AddExtraControl calls decides the layout: a kFrame entry opens a group box
    // that takes all later controls until the next kFrame. Before the first frame, check boxes
    // stack in one column and the rest line up in the row.
    QGroupBox* frame = nullptr;
    for (Extra& extra : extras_) {
      QWidget* widget = nullptr;
      // Handlers capture the id and search again, as a reference into extras_ would dangle once
      // the vector grows.
      const int id = extra.id;
      QWidget* host = frame ? static_cast<QWidget*>(frame) : panel;
      // A labelled row of the frame (or of the panel without one).
      auto addRow = [&](QWidget* control) {
        // A radio button shows its text itself, so it gets no separate label.
        if (extra.text.empty() || extra.kind == ExtraControl::kRadio) {
          if (frame)
            frame->layout()->addWidget(control);
          else
            row->addWidget(control);
          return;
        }
        auto* line = new QHBoxLayout;
        auto* label = new QLabel(Q(extra.text), host);
        label->setBuddy(control);
        line->addWidget(label);
        line->addWidget(control, 1);
        // The cast holds because the kFrame case gives each frame a QVBoxLayout; addLayout is not
        // part of the QLayout base.
        if (frame)
          static_cast<QVBoxLayout*>(frame->layout())->addLayout(line);
        else
          row->addLayout(line);
      };
      switch (extra.kind) {
        case ExtraControl::kRadio: {
          auto* radio = new QRadioButton(Q(extra.text), host);
          radio->setChecked(extra.checked);
          // Checking one radio button makes Qt uncheck the others with the same parent, without a
          // click of their own. All radio records are therefore read again before OnExtraCommand
          // runs.
          QObject::connect(radio, &QRadioButton::clicked, dialog, [this, id] {
            for (Extra& other : extras_)
              if (other.kind == ExtraControl::kRadio)
                if (auto* r = qobject_cast<QRadioButton*>(static_cast<QWidget*>(other.widget)))
                  other.checked = r->isChecked();
            OnExtraCommand(id);
          });
          addRow(radio);
          widget = radio;
          break;
        }
        case ExtraControl::kNumber: {
          auto* number = new QSpinBox(host);
          // The range must come before the value: a spin box starts with 0 to 99 and would cut 150
          // down to 99.
          number->setRange(extra.low, extra.high);
          number->setValue(extra.number);
          QObject::connect(number, &QSpinBox::valueChanged, dialog, [this, id](int value) {
            // valueChanged fires for changes made in code too. SetExtraNumber and
            // SetExtraNumberRange store the value first, so it is equal here and no command is
            // sent.
            if (Extra* e = FindExtra(id); e && e->number != value) {
              e->number = value;
              OnExtraCommand(id);
            }
          });
          addRow(number);
          widget = number;
          break;
        }
        case ExtraControl::kList: {
          auto* list = new QComboBox(host);
          for (const auto& [text, data] : extra.items) list->addItem(Q(text), data);
          // Qt selects the first item added to an empty box by itself; this restores the stored
          // selection, where -1 means none.
          list->setCurrentIndex(extra.selected);
          // activated reports choices by the user only, so SelectExtraListItem causes no command.
          QObject::connect(list, &QComboBox::activated, dialog, [this, id](int index) {
            if (Extra* e = FindExtra(id)) e->selected = index;
            OnExtraCommand(id);
          });
          addRow(list);
          widget = list;
          break;
        }
        case ExtraControl::kCheckBox: {
          auto* box = new QCheckBox(Q(extra.text), panel);
          box->setChecked(extra.checked);
          // The new state is not stored here: while the box exists, IsExtraControlChecked asks the
          // box itself.
          QObject::connect(box, &QCheckBox::clicked, dialog, [this, id] { OnExtraCommand(id); });
          // Inside a frame the box belongs to the frame's settings.
          if (frame)
            frame->layout()->addWidget(box);
          else
            boxes->addWidget(box);
          widget = box;
          break;
        }
        case ExtraControl::kFrame:
          frame = new QGroupBox(Q(extra.text), panel);
          frame->setLayout(new QVBoxLayout);
          row->addWidget(frame);
          widget = frame;
          break;
        case ExtraControl::kButton: {
          auto* button = new QPushButton(Q(extra.text), frame ? static_cast<QWidget*>(frame) : panel);
          // Push buttons in a dialog are auto-default otherwise, and Enter could press this one
          // instead of the dialog's own button.
          button->setAutoDefault(false);
          QObject::connect(button, &QPushButton::clicked, dialog, [this, id] { OnExtraCommand(id); });
          if (frame)
            frame->layout()->addWidget(button);
          else
            row->addWidget(button);
          widget = button;
          break;
        }
      }
      widget->setObjectName(QStringLiteral("control%1").arg(id));
      widget->setHidden(!extra.shown);
      widget->setEnabled(extra.enabled);
      extra.widget = widget;
    }
    boxes->addStretch();
    if (grid)
      grid->addWidget(panel, grid->rowCount(), 0, 1, grid->columnCount());
    else if (dialog->layout())
      dialog->layout()->addWidget(panel);
  }
  // Connected even without added controls. DoModal connected its suffix handler earlier and Qt
  // calls handlers in order of connection, so OnTypeChange finds both the suffix and filterIndex_
  // up to date.
  QObject::connect(dialog, &QFileDialog::filterSelected, dialog, [this, dialog](const QString& filter) {
    filterIndex_ = int(dialog->nameFilters().indexOf(filter)) + 1;
    OnTypeChange();
  });
  OnInitDone();
}

// Returns the first entry with this id, so ids should be unique, or null for an unknown one, which
// the accessors treat as nothing to do. The pointer holds only until AddExtraControl grows the
// vector.
CFileDialog::Extra* CFileDialog::FindExtra(int id) {
  for (Extra& extra : extras_)
    if (extra.id == id) return &extra;
  return nullptr;
}

const CFileDialog::Extra* CFileDialog::FindExtra(int id) const { return const_cast<CFileDialog*>(this)->FindExtra(id); }

// Call it before DoModal: widgets are created once, in BuildExtraControls, and an entry added
// later gets none during that run.
void CFileDialog::AddExtraControl(ExtraControl kind, int id, const std::string& text) {
  Extra extra;
  extra.kind = kind;
  extra.id = id;
  extra.text = text;
  extras_.push_back(std::move(extra));
}

void CFileDialog::ShowExtraControl(int id, bool show) {
  Extra* extra = FindExtra(id);
  if (!extra) return;
  extra->shown = show;
  if (auto* widget = static_cast<QWidget*>(extra->widget)) widget->setHidden(!show);
}

bool CFileDialog::IsExtraControlShown(int id) const {
  const Extra* extra = FindExtra(id);
  if (!extra) return false;
  if (auto* widget = static_cast<QWidget*>(extra->widget)) return !widget->isHidden();
  return extra->shown;
}

void CFileDialog::CheckExtraControl(int id, bool check) {
  Extra* extra = FindExtra(id);
  if (!extra) return;
  extra->checked = check;
  // setChecked does not emit clicked, so a change from code sends no OnExtraCommand.
  if (auto* box = qobject_cast<QCheckBox*>(static_cast<QWidget*>(extra->widget))) box->setChecked(check);
}

bool CFileDialog::IsExtraControlChecked(int id) const {
  const Extra* extra = FindExtra(id);
  if (!extra) return false;
  if (auto* box = qobject_cast<QCheckBox*>(static_cast<QWidget*>(extra->widget))) return box->isChecked();
  return extra->checked;
}

// low must not exceed high, as std::clamp is undefined otherwise. The stored number is clamped
// before the box: 80 under a new range of 10 to 50 becomes 50 in both, and the box's report is
// ignored as no change.
void CFileDialog::SetExtraNumberRange(int id, int low, int high) {
  Extra* extra = FindExtra(id);
  if (!extra) return;
  extra->low = low;
  extra->high = high;
  extra->number = std::clamp(extra->number, low, high);
  if (auto* box = qobject_cast<QSpinBox*>(static_cast<QWidget*>(extra->widget))) box->setRange(low, high);
}

void CFileDialog::SetExtraNumber(int id, int value) {
  Extra* extra = FindExtra(id);
  if (!extra) return;
  // The stored value first: the box then reports no change of its own.
  extra->number = std::clamp(value, extra->low, extra->high);
  if (auto* box = qobject_cast<QSpinBox*>(static_cast<QWidget*>(extra->widget))) box->setValue(extra->number);
}

int CFileDialog::GetExtraNumber(int id) const {
  const Extra* extra = FindExtra(id);
  return extra ? extra->number : 0;
}

void CFileDialog::ResetExtraList(int id) {
  Extra* extra = FindExtra(id);
  if (!extra) return;
  extra->items.clear();
  extra->selected = -1;
  if (auto* list = qobject_cast<QComboBox*>(static_cast<QWidget*>(extra->widget))) list->clear();
}

void CFileDialog::AddExtraListItem(int id, const std::string& text, int data) {
  Extra* extra = FindExtra(id);
  if (!extra) return;
  extra->items.emplace_back(text, data);
  if (auto* list = qobject_cast<QComboBox*>(static_cast<QWidget*>(extra->widget))) {
    list->addItem(Q(text), data);
    // Adding to an empty box makes Qt select the new item; this puts the stored selection back,
    // which is -1 after ResetExtraList.
    list->setCurrentIndex(extra->selected);
  }
}

void CFileDialog::SelectExtraListItem(int id, int index) {
  Extra* extra = FindExtra(id);
  if (!extra) return;
  // An index outside the list clears the selection: with three items, 3 is stored as -1.
  extra->selected = index >= 0 && index < int(extra->items.size()) ? index : -1;
  if (auto* list = qobject_cast<QComboBox*>(static_cast<QWidget*>(extra->widget))) list->setCurrentIndex(extra->selected);
}

int CFileDialog::GetExtraListSelection(int id) const {
  const Extra* extra = FindExtra(id);
  return extra ? extra->selected : -1;
}

// An unknown id or index gives 0, which looks the same as an item whose data is 0.
int CFileDialog::GetExtraListData(int id, int index) const {
  const Extra* extra = FindExtra(id);
  return extra && index >= 0 && index < int(extra->items.size()) ? extra->items[size_t(index)].second : 0;
}

int CFileDialog::GetExtraListCount(int id) const {
  const Extra* extra = FindExtra(id);
  return extra ? int(extra->items.size()) : 0;
}

void CFileDialog::EnableExtraControl(int id, bool enable) {
  Extra* extra = FindExtra(id);
  if (!extra) return;
  extra->enabled = enable;
  if (auto* widget = static_cast<QWidget*>(extra->widget)) widget->setEnabled(enable);
}

bool CFileDialog::IsExtraControlEnabled(int id) const {
  const Extra* extra = FindExtra(id);
  return extra && extra->enabled;
}

// Works only while DoModal has its dialog open. Any result other than IDOK counts as a cancel.
void CFileDialog::EndDialog(int result) {
  auto* dialog = static_cast<QFileDialog*>(shownDialog_);
  if (!dialog) return;
  // QFileDialog declares accept as protected, hence the cast to QDialog. The call is virtual and
  // still passes through HookedFileDialog, so OnFileNameOK can refuse it.
  if (result == IDOK)
    static_cast<QDialog*>(dialog)->accept();
  else
    dialog->reject();
}

std::string CFileDialog::GetFileName() const { return std::filesystem::path(GetPathName()).filename().string(); }

// Only the last extension counts, without its dot: "a.tar.gz" gives "gz", and GetFileTitle gives
// "a.tar".
std::string CFileDialog::GetFileExt() const {
  const std::string ext = std::filesystem::path(GetPathName()).extension().string();
  return ext.empty() ? ext : ext.substr(1);
}

std::string CFileDialog::GetFileTitle() const { return std::filesystem::path(GetPathName()).stem().string(); }

// ---- fonts ------------------------------------------------------------------------

CFontDialog::CFontDialog(const LOGFONT* initial, DWORD flags, CWnd* parent) : flags_(flags), parent_(parent) {
  if (initial) font_ = *initial;
  else font_ = kv::MakeLogFont("Arial", -13, FW_NORMAL);
}

intptr_t CFontDialog::DoModal() {
  kv::EnsureUiApplication();
  QFont initial(Q(kv::LogFontFaceName(font_)));
  // The sign of lfHeight is dropped, and a height of 0 is raised to 1 because Qt accepts only
  // pixel sizes above zero.
  initial.setPixelSize(std::max(1, std::abs(font_.lfHeight)));
  initial.setBold(font_.lfWeight >= FW_BOLD);
  initial.setItalic(font_.lfItalic);
  initial.setUnderline(font_.lfUnderline);
  initial.setStrikeOut(font_.lfStrikeOut);
  QFontDialog dialog(initial, OwnerWidget(parent_));
  dialog.setOption(QFontDialog::DontUseNativeDialog);
  dialog.setWindowTitle(QStringLiteral("Schriftart"));
  if (kv::ui::RunToolkitDialog(dialog) != QDialog::Accepted) return IDCANCEL;
  const QFont f = dialog.selectedFont();
  kv::SetLogFontFaceName(font_, S(f.family()));
  // Point sizes at 96 pixels per inch; the height is the character height.
  const double points = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / 96.0;
  font_.lfHeight = -int(std::lround(points * 96.0 / 72.0));
  // Only two weights come back, whatever finer weight the chosen style has.
  font_.lfWeight = f.bold() ? FW_BOLD : FW_NORMAL;
  font_.lfItalic = f.italic();
  font_.lfUnderline = f.underline();
  font_.lfStrikeOut = f.strikeOut();
  color_ = m_color;
  return IDOK;
}

std::string CFontDialog::GetFaceName() const { return kv::LogFontFaceName(font_); }

// In tenths of a point: a height of -13 is 9.75 points, 97.5 tenths, rounded to 98.
int CFontDialog::GetSize() const { return int(std::lround(std::abs(font_.lfHeight) * 72.0 * 10 / 96.0)); }

// ---- printing ---------------------------------------------------------------------

CPrintDialog::CPrintDialog(BOOL printSetupOnly, DWORD flags, CWnd* parent)
    : setupOnly_(printSetupOnly), flags_(flags), parent_(parent) {}

intptr_t CPrintDialog::DoModal() {
  kv::EnsureUiApplication();
  QPrinter printer;
  QPrintDialog dialog(&printer, OwnerWidget(parent_));
  dialog.setWindowTitle(QStringLiteral("Drucken"));
  dialog.setMinMax(minPage_, maxPage_);
  QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintShowPageSize;
  if (!(flags_ & PD_NOPAGENUMS)) options |= QAbstractPrintDialog::PrintPageRange;
  if (!(flags_ & PD_NOSELECTION)) options |= QAbstractPrintDialog::PrintSelection;
  if (flags_ & PD_PRINTTOFILE) options |= QAbstractPrintDialog::PrintToFile;
  dialog.setOptions(options);
  if (kv::ui::RunToolkitDialog(dialog) != QDialog::Accepted) return IDCANCEL;
  device_ = S(printer.printerName());
  copies_ = printer.copyCount();
  // Both bits are cleared first so that a range from an earlier run cannot survive. Neither bit
  // set then means no page range and no selection; from_ and to_ change only together with
  // PD_PAGENUMS.
  flags_ &= ~(PD_PAGENUMS | PD_SELECTION);
  if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
    flags_ |= PD_PAGENUMS;
    from_ = dialog.fromPage();
    to_ = dialog.toPage();
  } else if (dialog.printRange() == QAbstractPrintDialog::Selection) {
    flags_ |= PD_SELECTION;
  }
  return IDOK;
}

intptr_t ShowPrinterPageSetup(const std::string& queueName, PrinterPageChoice& choice, CWnd* parent) {
  kv::EnsureUiApplication();
  const QPrinterInfo info = QPrinterInfo::printerInfo(Q(queueName));
  // An unknown queue counts as a cancel and leaves choice untouched.
  if (info.isNull()) return IDCANCEL;
  std::vector<QPageSize> sizes;
  std::vector<std::pair<std::string, int>> keys;
  for (const QPageSize& size : info.supportedPageSizes())
    if (size.isValid()) {
      sizes.push_back(size);
      keys.emplace_back(S(size.key()), size.windowsId());
    }
  // sizes, keys and ids run in parallel: position i means the same paper in all three, so the
  // result needs an id for each key, in the same order. Both loops below index it by the position
  // in sizes.
  const std::vector<uint16_t> ids = kv::AssignPaperIds(keys);
  QPrinter printer(info, QPrinter::HighResolution);
  // If no size has the requested id, the printer keeps its own page size.
  for (size_t i = 0; i < sizes.size(); ++i)
    if (ids[i] == choice.paperId) printer.setPageSize(sizes[i]);
  printer.setPageOrientation(choice.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
  QPageSetupDialog dialog(&printer, OwnerWidget(parent));
  if (kv::ui::RunToolkitDialog(dialog) != QDialog::Accepted) return IDCANCEL;
  const QPageSize chosen = printer.pageLayout().pageSize();
  // isEquivalentTo compares the dimensions and ignores the name. If nothing matches,
  // choice.paperId keeps its old value while the orientation is still updated.
  for (size_t i = 0; i < sizes.size(); ++i)
    if (sizes[i].isEquivalentTo(chosen)) {
      choice.paperId = ids[i];
      break;
    }
  // Orientation is 1 for portrait and 2 for landscape; on the way in, anything but 2 counts as
  // portrait.
  choice.orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 2 : 1;
  return IDOK;
}

