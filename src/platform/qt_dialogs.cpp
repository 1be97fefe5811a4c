#include "platform/qt_dialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QString>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>

#include "platform/countdown_box.h"
#include "platform/paths.h"

namespace fp {
namespace {

QString Title(const std::string& title) {
  return title.empty() ? QApplication::applicationDisplayName() : QString::fromStdString(title);
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// Above parent's window and modal, without being its child.
void KeepAbove(QDialog& dialog, QWidget* parent) {
  dialog.setWindowModality(Qt::ApplicationModal);
  if (!parent) return;
  dialog.winId();
  if (QWindow* window = dialog.windowHandle())
    window->setTransientParent(parent->window()->windowHandle());
  dialog.adjustSize();
  dialog.move(parent->window()->geometry().center() - dialog.rect().center());
}

// When a box closes, the keyboard goes back where it was, not to the first
// control of the window's chain (the output folder field, all selected).
class TFocusKeeper {
 public:
  TFocusKeeper() : before_(QApplication::focusWidget()) {}
  ~TFocusKeeper() {
    if (before_) before_->setFocus(Qt::OtherFocusReason);
  }
  TFocusKeeper(const TFocusKeeper&) = delete;
  TFocusKeeper& operator=(const TFocusKeeper&) = delete;

 private:
  QPointer<QWidget> before_;
};

// More lines than this would take a message box past a small screen.
constexpr int kLinesShownWhole = 24;

// A long message (a list of files, say) shows its first line as the box's
// text and the rest in a field that scrolls, the box within the screen.
void ShowLongMessage(QStyle::StandardPixmap icon, QWidget* parent, const QString& title,
                     const QString& text) {
  QDialog box(parent);
  box.setObjectName("long_message");
  box.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&box);
  auto* head = new QHBoxLayout;
  auto* picture = new QLabel(&box);
  const int icon_size = box.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &box);
  picture->setPixmap(box.style()->standardIcon(icon, nullptr, &box).pixmap(icon_size));
  head->addWidget(picture, 0, Qt::AlignTop);
  const qsizetype cut = text.indexOf('\n');
  auto* heading = new QLabel(text.left(cut), &box);
  heading->setWordWrap(true);
  heading->setTextInteractionFlags(Qt::TextSelectableByMouse);
  head->addWidget(heading, 1);
  layout->addLayout(head);
  auto* rest = new QPlainTextEdit(&box);
  rest->setObjectName("long_message_text");
  rest->setReadOnly(true);
  rest->setPlainText(text.mid(cut + 1).trimmed());
  layout->addWidget(rest, 1);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &box);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  layout->addWidget(buttons);
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const QRect room = screen ? screen->availableGeometry() : QRect(0, 0, 800, 600);
  const int lines = static_cast<int>(text.count('\n')) + 1;
  const int wanted = lines * rest->fontMetrics().lineSpacing() + 120;
  box.resize(std::min(600, room.width() * 9 / 10), std::min(wanted, room.height() * 2 / 3));
  box.setMaximumSize(room.size());
  rest->setFocus();
  box.exec();
}

void ShowMessage(QMessageBox::Icon icon, QWidget* parent, const std::string& title,
                 const std::string& text) {
  const TFocusKeeper focus;
  const QString whole = Text(text);
  if (whole.count('\n') >= kLinesShownWhole) {
    const QStyle::StandardPixmap pixmap = icon == QMessageBox::Critical ? QStyle::SP_MessageBoxCritical
                                          : icon == QMessageBox::Warning
                                              ? QStyle::SP_MessageBoxWarning
                                              : QStyle::SP_MessageBoxInformation;
    ShowLongMessage(pixmap, parent, Title(title), whole);
    return;
  }
  QMessageBox box(icon, Title(title), whole, QMessageBox::Ok, parent);
  box.exec();
}

}  // namespace

void QtDialogs::Warning(QWidget* parent, const std::string& title, const std::string& text) {
  ShowMessage(QMessageBox::Warning, parent, title, text);
}

void QtDialogs::Information(QWidget* parent, const std::string& title, const std::string& text) {
  ShowMessage(QMessageBox::Information, parent, title, text);
}

void QtDialogs::Error(QWidget* parent, const std::string& title, const std::string& text) {
  ShowMessage(QMessageBox::Critical, parent, title, text);
}

bool QtDialogs::Confirm(QWidget* parent, const std::string& title, const std::string& text) {
  const TFocusKeeper focus;
  return QMessageBox::question(parent, Title(title), Text(text), QMessageBox::Yes | QMessageBox::No,
                               QMessageBox::Yes) == QMessageBox::Yes;
}

bool QtDialogs::Countdown(QWidget* parent, const std::string& title,
                          const std::function<std::string(int seconds_left)>& text_of,
                          int seconds) {
  const TFocusKeeper focus;
  TCountdownBox box(
      parent, Title(title), [&text_of](int left) { return Text(text_of(left)); }, seconds);
  return box.exec() == QDialog::Accepted;
}

std::vector<std::string> QtDialogs::OpenFiles(QWidget* parent, const std::string& title,
                                              const std::string& filter,
                                              const std::string& start_folder, bool multiple) {
  const auto dialog = MakeOpenDialog(parent, title, filter, start_folder, multiple);
  std::vector<std::string> paths;
  if (dialog->exec() != QDialog::Accepted) return paths;
  for (const QString& path : dialog->selectedFiles()) paths.push_back(ChosenPathBytes(path));
  return paths;
}

std::unique_ptr<QFileDialog> QtDialogs::MakeOpenDialog(QWidget* parent, const std::string& title,
                                                       const std::string& filter,
                                                       const std::string& start_folder,
                                                       bool multiple) {
  auto dialog =
      std::make_unique<QFileDialog>(nullptr, Title(title), Text(start_folder), Text(filter));
  dialog->setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dialog->setFilter(dialog->filter() | QDir::Hidden);
  // Where Qt draws the dialog itself, its detail columns fit their captions.
  for (QHeaderView* header : dialog->findChildren<QHeaderView*>())
    for (int i = 1; i < header->count(); ++i)
      header->setSectionResizeMode(i, QHeaderView::ResizeToContents);
  KeepAbove(*dialog, parent);
  return dialog;
}

std::optional<std::string> QtDialogs::SaveFile(QWidget* parent, const std::string& title,
                                               const std::string& filter,
                                               const std::string& suggested) {
  QFileDialog dialog(nullptr, Title(title), Text(suggested), Text(filter));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  KeepAbove(dialog, parent);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return ChosenPathBytes(dialog.selectedFiles().first());
}

std::optional<std::string> QtDialogs::ChooseFolder(QWidget* parent, const std::string& title,
                                                   const std::string& start_folder) {
  QFileDialog dialog(nullptr, Title(title), Text(start_folder));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  KeepAbove(dialog, parent);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return ChosenPathBytes(dialog.selectedFiles().first());
}

}  // namespace fp
