// The main window: owns the main state, the job record and the encoder runner.
#pragma once

#include <QLabel>
#include <QWidget>
#include <memory>

#include "convert/encoder_runner.h"
#include "convert/intputrec.h"
#include "platform/dialogs.h"

namespace fp {

class TFmMain : public QWidget {
  Q_OBJECT

 public:
  explicit TFmMain(IDialogs& dialogs, QWidget* parent = nullptr);
  ~TFmMain() override;

  const intputrec& Job() const { return job_; }
  TEncoderRunner& Runner() { return *runner_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  void FormShow();

  IDialogs& dialogs_;
  std::string exe_name_;
  bool shown_ = false;
  intputrec job_;
  std::unique_ptr<TEncoderRunner> runner_;
  QLabel* status_ = nullptr;
};

}  // namespace fp
