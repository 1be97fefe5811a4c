// A drop-down list whose closed box ends a text too wide for it with "…"
// and tells the whole text as its tooltip; its open list is as wide as its
// widest entry.
#pragma once

#include <QComboBox>
#include <string>
#include <vector>

namespace fp {

class TElidingCombo : public QComboBox {
 public:
  explicit TElidingCombo(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showPopup() override;
};

// Refills a list with entries and selects one without telling its change
// handlers; its tooltip still follows the text shown.
void RefillSilently(QComboBox* box, const std::vector<std::string>& entries, int selected);

}  // namespace fp
