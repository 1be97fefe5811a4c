#include "ui/log_window.h"

#include <QClipboard>
#include <QDialogButtonBox>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/dialogs.h"

namespace fp {

TLogWindow::TLogWindow(IDialogs& dialogs, QWidget* parent) : QDialog(parent), dialogs_(dialogs) {
  setObjectName(QStringLiteral("fm_log"));
  resize(720, 420);
  auto* layout = new QVBoxLayout(this);
  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  text_->setLineWrapMode(QPlainTextEdit::NoWrap);
  text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  layout->addWidget(text_);
  auto* buttons = new QDialogButtonBox(this);
  connect(buttons->addButton(tr("Copy"), QDialogButtonBox::ActionRole), &QPushButton::clicked, this,
          &TLogWindow::Copy);
  connect(buttons->addButton(tr("Save..."), QDialogButtonBox::ActionRole), &QPushButton::clicked,
          this, &TLogWindow::Save);
  connect(buttons->addButton(QDialogButtonBox::Close), &QPushButton::clicked, this,
          &QDialog::close);
  layout->addWidget(buttons);
}

void TLogWindow::ShowLog(const QString& name, const QString& log) {
  name_ = name.trimmed();
  setWindowTitle(tr("Log of %1").arg(name_));
  text_->setPlainText(log);
  // The end holds the reasons.
  text_->moveCursor(QTextCursor::End);
  show();
  raise();
  activateWindow();
}

QString TLogWindow::Log() const {
  return text_->toPlainText();
}

void TLogWindow::Copy() {
  QGuiApplication::clipboard()->setText(Log());
}

void TLogWindow::Save() {
  const std::optional<std::string> path =
      dialogs_.SaveFile(this, "Save Log", "Text files (*.txt *.log);;All files (*)",
                        (name_ + QStringLiteral(".log")).toStdString());
  if (!path) return;
  QFile file(QString::fromStdString(*path));
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(Log().toUtf8()) < 0 ||
      !file.flush())
    dialogs_.Error(this, "",
                   "The log cannot be saved to " + *path + ": " + file.errorString().toStdString());
}

}  // namespace fp
