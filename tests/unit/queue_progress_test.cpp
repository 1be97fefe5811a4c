// The whole queue's progress and time left, on a clock the test moves.
#include "core/queue_progress.h"

#include <gtest/gtest.h>

namespace fp {
namespace {

class QueueProgressTest : public ::testing::Test {
 protected:
  double now_ = 100;
  TQueueProgress progress_{[this] { return now_; }};
};

TEST_F(QueueProgressTest, RowsWeighByTheirDurationAndSkippedRowsCountForNothing) {
  progress_.Start({10, 600, 30, 60}, {true, false, true, true});
  EXPECT_EQ(progress_.Count(), 3);
  progress_.RowStarted(0);
  EXPECT_EQ(progress_.Position(), 1);
  progress_.RowProgress(0, 5);
  EXPECT_DOUBLE_EQ(progress_.Fraction(), 5.0 / 100);
  progress_.RowEnded(0);
  progress_.RowStarted(2);
  EXPECT_EQ(progress_.Position(), 2);
  progress_.RowProgress(2, 15);
  EXPECT_DOUBLE_EQ(progress_.Fraction(), 25.0 / 100);
  EXPECT_EQ(QueueTitle("framepress", progress_), "framepress - 25% - 2 of 3");
  // Progress past a row's end, or before its start, stays within the row.
  progress_.RowProgress(2, 99);
  EXPECT_DOUBLE_EQ(progress_.Fraction(), 40.0 / 100);
  progress_.RowProgress(2, -4);
  EXPECT_DOUBLE_EQ(progress_.Fraction(), 10.0 / 100);
}

TEST_F(QueueProgressTest, TimeLeftComesOnceTheSpeedHasSettled) {
  progress_.Start({20, 40, 60}, {true, true, true});
  progress_.RowStarted(0);
  now_ += 1;
  progress_.RowProgress(0, 2);
  EXPECT_FALSE(progress_.SecondsLeft()) << "one second says little";
  EXPECT_EQ(RowProgressTip(progress_, 0), "");
  now_ += 9;
  progress_.RowProgress(0, 20);
  progress_.RowEnded(0);
  progress_.RowStarted(1);
  now_ += 10;
  progress_.RowProgress(1, 10);  // 30 s of source in 20 s: 1.5x
  ASSERT_TRUE(progress_.SecondsLeft());
  EXPECT_DOUBLE_EQ(*progress_.SecondsLeft(), 90 / 1.5);
  EXPECT_EQ(QueueTitle("framepress-dvd", progress_), "framepress-dvd - 25% - 2 of 3 - 1:00 left");
  EXPECT_EQ(RowProgressTip(progress_, 1), "1.0x, 0:30 left");
  EXPECT_EQ(RowProgressTip(progress_, 0), "") << "an ended row has no speed";
}

// Rows side by side: the queue's share is its seconds done over all its
// seconds, whatever the rows' lengths; the place counts rows reached.
TEST_F(QueueProgressTest, RowsRunningAtOnceWeighByTheirDurations) {
  progress_.Start({10, 90, 40, 60}, {true, true, true, true});
  progress_.RowStarted(0);
  progress_.RowStarted(1);
  EXPECT_EQ(progress_.Position(), 2);
  EXPECT_EQ(QueueTitle("framepress", progress_), "framepress - 0% - 2 of 4");
  now_ += 5;
  progress_.RowProgress(0, 10);  // the short row is done, the long one a third
  progress_.RowProgress(1, 30);
  EXPECT_DOUBLE_EQ(progress_.Fraction(), 40.0 / 200);
  // Each running row has its own speed: 2x and 6x.
  EXPECT_EQ(RowProgressTip(progress_, 0), "2.0x, 0:00 left");
  EXPECT_EQ(RowProgressTip(progress_, 1), "6.0x, 0:10 left");
  progress_.RowEnded(0);
  progress_.RowStarted(2);
  EXPECT_EQ(progress_.Position(), 3);
  EXPECT_EQ(RowProgressTip(progress_, 0), "");
  EXPECT_EQ(RowProgressTip(progress_, 2), "") << "row 2 has only begun";
  now_ += 5;
  progress_.RowProgress(1, 60);
  progress_.RowProgress(2, 20);
  // 90 of 200 s in 10 s: 9 s of source a second for the 110 left.
  EXPECT_DOUBLE_EQ(progress_.Fraction(), 90.0 / 200);
  ASSERT_TRUE(progress_.SecondsLeft());
  EXPECT_DOUBLE_EQ(*progress_.SecondsLeft(), 110.0 / 9);
  EXPECT_EQ(QueueTitle("framepress", progress_), "framepress - 45% - 3 of 4 - 0:12 left");
  progress_.RowEnded(2);  // the later row may end first
  progress_.RowStarted(3);
  EXPECT_EQ(progress_.Position(), 4);
  EXPECT_DOUBLE_EQ(progress_.Fraction(), 110.0 / 200);
  progress_.RowEnded(1);
  progress_.RowEnded(3);
  EXPECT_DOUBLE_EQ(progress_.Fraction(), 1);
  EXPECT_EQ(progress_.Position(), 4);
}

TEST_F(QueueProgressTest, AQueueWithoutDurationsShowsNoFigures) {
  progress_.Start({0, 0}, {true, true});
  progress_.RowStarted(0);
  now_ += 30;
  EXPECT_EQ(progress_.Fraction(), 0);
  EXPECT_FALSE(progress_.SecondsLeft());
  EXPECT_EQ(QueueTitle("framepress", progress_), "framepress - 0% - 1 of 2");
}

TEST(QueueTexts, ClockText) {
  struct TCase {
    double seconds;
    const char* text;
  } cases[] = {{0, "0:00"},       {9.6, "0:10"}, {250, "4:10"},
               {3723, "1:02:03"}, {-5, "0:00"},  {360000, "100:00:00"}};
  for (const TCase& c : cases) EXPECT_EQ(ClockText(c.seconds), c.text) << c.seconds;
}

}  // namespace
}  // namespace fp
