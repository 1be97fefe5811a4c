// The settings window's deinterlace choice and jobs at once: shown as
// stored, taken with OK only.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <functional>

#include "platform/program_info.h"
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

// Jobs at once: 1 to the machine's cores, a stored value beyond them shown
// at the nearest end, the choice taken with OK only.
TEST(FmSetJobs, ShowsTheStoredCountWithinTheCoresAndTakesItWithOkOnly) {
  const int cores = ProcessorCores();
  TFmSet fm_set;
  EXPECT_EQ(fm_set.sp_jobs->minimum(), 1);
  EXPECT_EQ(fm_set.sp_jobs->maximum(), cores);
  bool keep = true, location = false;
  int deinterlace = 0;
  int jobs = cores + 3;
  WhenUp(&fm_set, [&] {
    EXPECT_EQ(fm_set.sp_jobs->value(), cores);
    fm_set.sp_jobs->setValue(1);
    fm_set.Button2->click();
  });
  fm_set.Execute(0, keep, deinterlace, location, jobs);
  EXPECT_EQ(jobs, cores + 3) << "Cancel takes nothing";
  WhenUp(&fm_set, [&] {
    fm_set.sp_jobs->setValue(cores);
    fm_set.Button1->click();
  });
  jobs = 1;
  fm_set.Execute(0, keep, deinterlace, location, jobs);
  EXPECT_EQ(jobs, cores);
}

}  // namespace
}  // namespace fp
