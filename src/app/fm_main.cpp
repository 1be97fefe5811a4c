#include "app/fm_main.h"

#include <QVBoxLayout>

#include "platform/program_info.h"

namespace fp {

TFmMain::TFmMain(IDialogs& dialogs, QWidget* parent) : QWidget(parent), dialogs_(dialogs) {
  FormCreate();
}

TFmMain::~TFmMain() = default;

void TFmMain::FormCreate() {
  // The encoder sits beside the executable and runs in its folder.
  job_.encoder_path = ProgramFolder() + "/register.dat";
  job_.work_dir = ProgramFolder() + "/";

  TRunnerHooks hooks;
  hooks.ReportMissing = [this](const std::string& message) {
    dialogs_.Error(this, "", message);
  };
  runner_ = std::make_unique<TEncoderRunner>(std::move(hooks));

  status_ = new QLabel(this);
  status_->setAlignment(Qt::AlignCenter);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(status_);
  resize(800, 600);
}

void TFmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shown_) {
    shown_ = true;
    FormShow();
  }
}

void TFmMain::FormShow() {
  exe_name_ = ExecutableName();
  const QString name = QString::fromStdString(DropExeSuffix(exe_name_));
  setWindowTitle(name);
  status_->setText(QStringLiteral("Welcome to use %1.").arg(name));
}

}  // namespace fp
