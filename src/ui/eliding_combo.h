// A drop-down list whose closed box ends a text too wide for it with "…"
// and tells the whole text as its tooltip; its open list is as wide as its
// widest entry.
#pragma once

#include <QComboBox>

namespace fp {

class TElidingCombo : public QComboBox {
 public:
  explicit TElidingCombo(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showPopup() override;
};

}  // namespace fp
