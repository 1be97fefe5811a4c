// A box that counts seconds down to something the caller then does, with a
// Cancel button that keeps it from happening.
#pragma once

#include <QDeadlineTimer>
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;

namespace fp {

class TCountdownBox : public QDialog {
  Q_OBJECT

 public:
  // text_of gives the text for the seconds left. One second of the count
  // lasts second_ms (tests shorten it). exec() gives Accepted once the count
  // has run out, Rejected on Cancel, Escape or closing the box.
  TCountdownBox(QWidget* parent, const QString& title, std::function<QString(int)> text_of,
                int seconds, int second_ms = 1000);

  int SecondsLeft() const { return seconds_left_; }
  QLabel* Text() const { return text_; }
  QPushButton* CancelButton() const { return cancel_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Tick();

  std::function<QString(int)> text_of_;
  int seconds_;
  int second_ms_;
  int seconds_left_;
  QDeadlineTimer deadline_;
  QLabel* text_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QTimer* timer_ = nullptr;
};

}  // namespace fp
