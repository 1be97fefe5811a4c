// The settings window's deinterlace choice: shown as stored, taken with OK
// only.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "ui/fm_set.h"

namespace fp {
namespace {

void WhenUp(QWidget* window, std::function<void()> action) {
  QTimer::singleShot(0, window, [window, action] {
    if (!window->isVisible()) return WhenUp(window, action);
    action();
  });
}

TEST(FmSetDeinterlace, ShowsTheStoredChoiceAndTakesItWithOkOnly) {
  TFmSet fm_set;
  ASSERT_EQ(fm_set.cb_deinterlace->count(), 3);
  EXPECT_EQ(fm_set.cb_deinterlace->itemText(0), "Automatic");
  bool keep = true;
  int deinterlace = 2;
  WhenUp(&fm_set, [&] {
    EXPECT_EQ(fm_set.cb_deinterlace->currentIndex(), 2);
    fm_set.cb_deinterlace->setCurrentIndex(1);
    fm_set.Button2->click();
  });
  EXPECT_EQ(fm_set.Execute(1, keep, deinterlace), 1);
  EXPECT_EQ(deinterlace, 2);
  WhenUp(&fm_set, [&] {
    fm_set.cb_deinterlace->setCurrentIndex(1);
    fm_set.Button1->click();
  });
  fm_set.Execute(1, keep, deinterlace);
  EXPECT_EQ(deinterlace, 1);
  EXPECT_TRUE(keep);
  // A value the list does not hold shows Automatic.
  deinterlace = 9;
  WhenUp(&fm_set, [&] {
    EXPECT_EQ(fm_set.cb_deinterlace->currentIndex(), 0);
    fm_set.Button1->click();
  });
  fm_set.Execute(0, keep, deinterlace);
  EXPECT_EQ(deinterlace, 0);
}

}  // namespace
}  // namespace fp
