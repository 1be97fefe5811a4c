#include <gtest/gtest.h>

#include "convert/encoder_runner.h"

namespace fp {
namespace {

// FRAMEPRESS_STALL_SECONDS: a limit so short that it ends every job between
// two progress reports is raised to a second; what is no number of seconds
// leaves the default.
TEST(StallLimit, ShortOnesAreRaisedAndGarbageIsTheDefault) {
  constexpr int kDefault = TEncoderRunner::kStallLimitMs;
  const struct {
    const char* text;
    int want;
  } cases[] = {
      {nullptr, kDefault}, {"", kDefault},       {"2", 2000},        {"1.5", 1500},
      {"0.0001", 1000},    {"1e-9", 1000},       {"0.999", 1000},    {"0", kDefault},
      {"-3", kDefault},    {"abc", kDefault},    {"2s", kDefault},   {" ", kDefault},
      {"nan", kDefault},   {"1e10", 86400000},   {"inf", 86400000},  {"600", 600000},
  };
  for (const auto& c : cases)
    EXPECT_EQ(StallLimitMs(c.text), c.want) << (c.text ? c.text : "(unset)");
}

}  // namespace
}  // namespace fp
