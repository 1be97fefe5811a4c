// A job's log keeps everything up to its bounds, then its start and its end.
#include "convert/job_log.h"

#include <gtest/gtest.h>

namespace fp {
namespace {

TEST(JobLog, KeepsTheStartAndTheEndOfALongLog) {
  TJobLog log(8, 10);
  log.Append("start:");
  log.Append("ab");
  EXPECT_EQ(log.Text(), "start:ab");
  for (int i = 0; i < 100; ++i) log.Append("0123456789");
  log.Append("the reason");
  const std::string text = log.Text();
  EXPECT_EQ(text.substr(0, 8), "start:ab");
  EXPECT_EQ(text.substr(text.size() - 10), "the reason");
  EXPECT_NE(text.find("[... 1000 bytes left out ...]"), std::string::npos) << text;
  log.Clear();
  EXPECT_EQ(log.Text(), "");
}

}  // namespace
}  // namespace fp
