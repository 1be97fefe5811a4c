#include "batch/batch_output.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "batch/batch_arguments.h"

namespace fp {
namespace {

// A record that cannot be written fails a run that converted everything,
// told once however many lines are lost; a run that failed keeps its status.
TEST(RecordStream, ALostRecordFailsTheRun) {
  FILE* full = std::fopen("/dev/full", "w");
  ASSERT_NE(full, nullptr);
  TRecordStream record(full, "framepress");
  testing::internal::CaptureStderr();
  record.Write("{\"status\": \"converted\"}\n");
  record.Write("{\"status\": \"failed\"}\n");
  const std::string told = testing::internal::GetCapturedStderr();
  std::fclose(full);
  EXPECT_TRUE(record.Failed());
  EXPECT_EQ(told, "framepress: standard output cannot be written: No space left on device\n");
  EXPECT_EQ(record.Status(kBatchAllConverted), kBatchSomeFailed);
  EXPECT_EQ(record.Status(kBatchSomeFailed), kBatchSomeFailed);
  EXPECT_EQ(record.Status(kBatchBadArguments), kBatchBadArguments);

  QTemporaryDir dir;
  const std::string path = dir.path().toStdString() + "/report";
  FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  TRecordStream written(file, "framepress");
  written.Write("line\n");
  EXPECT_FALSE(written.Failed());
  EXPECT_EQ(written.Status(kBatchAllConverted), kBatchAllConverted);
  std::fclose(file);
}

}  // namespace
}  // namespace fp
