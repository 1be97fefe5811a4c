// The time a file is listed with, from register.dat's banner read by the
// program's own parser: a clip under a second and a header claiming more
// than 99 hours are read, not taken for files of unknown length.
#include <gtest/gtest.h>

#include <string>

#include "convert/encoder_output.h"
#include "encoder_support.h"
#include "fixtures/clips.h"
#include "sources/file_sources.h"

namespace fp::e2e {
namespace {

TEST(ListedDuration, ShortAndLongFilesAreRead) {
  const struct {
    const char* clip;
    const char* listed;
  } cases[] = {
      {"half_second.mp4", "00:00:01"},     // under a second: one, not none
      {"claims_1193h.mkv", "1193:02:47"},  // 2^32 ms, as its header says
      {"h264_aac.mp4", "00:00:05"},
  };
  for (const auto& c : cases) {
    const std::string path = fixtures::Clip(c.clip);
    const TRunResult r = Probe(path);
    std::string pending = r.out;
    TProbeResults results;
    ScanProbeText(pending, results);
    const std::optional<Toriginalinfo> info = SourceFromProbe(path, results);
    ASSERT_TRUE(info.has_value()) << c.clip << r.out;
    EXPECT_EQ(info->duration, c.listed) << c.clip << r.out;
    EXPECT_NE(HmsToSeconds(info->duration), 0) << c.clip;
  }
}

}  // namespace
}  // namespace fp::e2e
