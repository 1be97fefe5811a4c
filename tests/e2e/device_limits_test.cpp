// Every device profile makes what its device takes: the catalogue's sizes
// and rates, and the file each profile writes at its largest size and
// highest qualities, held to the profile's row of assets/device_limits.txt
// (what ffprobe reports, and for H.264 and MPEG video the limits the
// stream itself declares).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "convert/command_line.h"
#include "convert/intputrec.h"
#include "e2e/encoder_support.h"
#include "e2e/profile_job.h"
#include "fixtures/clips.h"
#include "fixtures/rates.h"
#include "profiles/catalogue.h"
#include "profiles/profile_table.h"

namespace fp {
namespace {

const std::string kTable = FP_SOURCE_DIR "/assets/device_limits.txt";
const std::string kCatalogue = FP_SOURCE_DIR "/assets/profiles.qel";

// The device profiles, by number: each has its row, and nothing else has.
const std::vector<std::pair<int, int>> kDeviceRanges = {
    {27, 32}, {34, 39}, {41, 44}, {46, 51}, {53, 58},
    {60, 66}, {68, 73}, {75, 79}, {83, 89}, {112, 114}, {144, 149},
};

struct TSize {
  int width = 0, height = 0;
};

struct TLimits {
  int profile = 0;
  std::string vcodec, vprofile, level;
  double max_kbps = 0, buf_kbit = 0;
  TSize max_size;
  double max_fps = 0;
  std::string acodec;
  std::vector<std::pair<int, int>> rates;  // ranges, a single rate as {r, r}
  int channels = 0;
  double max_audio_kbps = 0;  // 0 where none is published
  std::set<std::string> flags;
  bool HasVideo() const { return vcodec != "-"; }
};

std::optional<TSize> ParseSize(const std::string& text) {
  TSize size;
  char tail = 0;
  if (std::sscanf(text.c_str(), "%dx%d%c", &size.width, &size.height, &tail) < 2) return {};
  if (tail != 0 && tail != '(') return {};
  return size;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> pieces;
  std::istringstream in(text);
  for (std::string piece; std::getline(in, piece, separator);) pieces.push_back(piece);
  return pieces;
}

// Rows the reader could not take, for the table test to show; the reader
// runs while the test cases are listed, where a throw would end them all.
std::vector<std::string> g_bad_rows;

// One row of the table; throws on a row it cannot read.
TLimits ParseRow(const std::string& line) {
  std::istringstream fields(line);
  TLimits row;
  std::string size, rates, audio_kbps, flags;
  fields >> row.profile >> row.vcodec >> row.vprofile >> row.level >> row.max_kbps >>
      row.buf_kbit >> size >> row.max_fps >> row.acodec >> rates >> row.channels >> audio_kbps >>
      flags;
  if (!fields) throw std::invalid_argument("a short row");
  row.max_size = ParseSize(size).value_or(TSize{});
  row.max_audio_kbps = audio_kbps == "-" ? 0 : std::stod(audio_kbps);
  for (const std::string& r : Split(rates, ',')) {
    const size_t dash = r.find('-');
    if (dash == std::string::npos)
      row.rates.push_back({std::stoi(r), std::stoi(r)});
    else
      row.rates.push_back({std::stoi(r.substr(0, dash)), std::stoi(r.substr(dash + 1))});
  }
  if (flags != "-")
    for (const std::string& f : Split(flags, ',')) row.flags.insert(f);
  return row;
}

std::vector<TLimits> ReadTable() {
  std::vector<TLimits> rows;
  std::ifstream in(kTable);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    try {
      rows.push_back(ParseRow(line));
    } catch (const std::exception&) {
      g_bad_rows.push_back(line);
    }
  }
  return rows;
}

const std::vector<TLimits>& Table() {
  static const std::vector<TLimits> rows = ReadTable();
  return rows;
}

const TLimits* RowOf(int profile) {
  for (const TLimits& row : Table())
    if (row.profile == profile) return &row;
  return nullptr;
}

// What a level allows: frame size and rate in macroblocks, video rate and
// buffer. H.264 from its Table A-1 (High Profile takes 1.25 times the rate
// and buffer); MPEG-4 Part 2 Simple Profile from 14496-2 Annex N; MPEG-2 Main
// Profile by frame size from 13818-2 Table 8-13.
struct TLevel {
  const char* codec;
  const char* level;
  int max_fs;      // macroblocks a frame
  int max_mbps;    // macroblocks a second, 0 where the level gives a frame size instead
  double max_br;   // kbit/s
  double max_cpb;  // kbit
  TSize max_size;  // MPEG-2: samples a line and lines a frame
};

const TLevel kLevels[] = {
    {"h264", "1.3", 396, 11880, 768, 2000, {}},
    {"h264", "2.1", 792, 19800, 4000, 4000, {}},
    {"h264", "3.0", 1620, 40500, 10000, 10000, {}},
    {"h264", "3.1", 3600, 108000, 14000, 14000, {}},
    {"h264", "4.0", 8192, 245760, 20000, 25000, {}},
    {"h264", "4.1", 8192, 245760, 50000, 62500, {}},
    {"h264", "5.1", 36864, 983040, 240000, 240000, {}},
    {"mpeg4", "3", 396, 11880, 384, 655.36, {}},
    {"mpeg4", "4a", 1200, 36000, 4000, 1310.72, {}},
    {"mpeg4", "5", 1620, 40500, 8000, 1835.008, {}},
    {"mpeg4", "6", 3600, 108000, 12000, 4063.232, {}},
    {"mpeg2video", "ML", 0, 0, 15000, 1835.008, {720, 576}},
    {"mpeg2video", "HL", 0, 0, 80000, 9781.248, {1920, 1152}},
};

const TLevel* LevelOf(const TLimits& row) {
  for (const TLevel& l : kLevels)
    if (row.vcodec == l.codec && row.level == l.level) return &l;
  return nullptr;
}

int Macroblocks(const TSize& size) {
  return ((size.width + 15) / 16) * ((size.height + 15) / 16);
}

// The value of an option's last occurrence in an option line, "" without one.
std::string OptionValue(const std::string& line, const std::string& name) {
  const std::vector<std::string> words = Split(line, ' ');
  std::string value;
  for (size_t i = 0; i + 1 < words.size(); ++i)
    if (words[i] == name) value = words[i + 1];
  return value;
}

// "768k" and "768000" in kbit.
double Kilo(const std::string& text) {
  if (text.empty()) return -1;
  const double value = std::atof(text.c_str());
  return text.back() == 'k' ? value : text.back() == 'M' ? value * 1000 : value / 1000;
}

// The highest frame rate the profile writes: its option line's ceiling
// (-maxfps); a disc's target writes its system's, NTSC's 29.97 at most.
double WrittenFps(int profile, const std::string& option_line) {
  if (IsDiscProfile(profile)) return 30000.0 / 1001;
  const std::string cap = OptionValue(option_line, "-maxfps");
  return cap.empty() ? 0 : std::atof(cap.c_str());
}

bool InDeviceRange(int n) {
  for (const auto& [first, last] : kDeviceRanges)
    if (n >= first && n <= last) return true;
  return false;
}

TEST(DeviceLimitsTable, HasARowForEveryDeviceProfileAndNoOther) {
  EXPECT_EQ(g_bad_rows, std::vector<std::string>{});
  std::multiset<int> rows;
  for (const TLimits& row : Table()) rows.insert(row.profile);
  for (int n = kFirstProfile; n <= kLastProfile; ++n) {
    const bool device = InDeviceRange(n) && ProfileDisplayName(n) != nullptr;
    EXPECT_EQ(rows.count(n), device ? 1u : 0u) << "profile " << n;
  }
}

// The table's own rows keep within the standards they name.
TEST(DeviceLimitsTable, RowsKeepWithinTheirCodecLevels) {
  for (const TLimits& row : Table()) {
    if (!row.HasVideo() || row.level == "-" || row.vcodec == "h263") continue;
    SCOPED_TRACE("profile " + std::to_string(row.profile));
    const TLevel* level = LevelOf(row);
    ASSERT_TRUE(level) << row.vcodec << " level " << row.level;
    const double factor = row.vprofile == "high" ? 1.25 : 1;
    EXPECT_LE(row.max_kbps, level->max_br * factor);
    EXPECT_LE(row.buf_kbit, level->max_cpb * factor);
  }
}

class DeviceCatalogueTest : public ::testing::TestWithParam<int> {};

// Each size entry and each of the five rates the profile offers, and the
// VBV and audio ceiling its option line sets, within the device's row and
// the row's level.
TEST_P(DeviceCatalogueTest, SizesAndRatesStayWithinTheRow) {
  const TLimits& row = *RowOf(GetParam());
  const TCatalogueBlock block = ReadCatalogueBlock(kCatalogue, row.profile);
  ASSERT_TRUE(block.size_line && block.rate_line && block.option_line);
  const std::string& options = *block.option_line;
  // Every audio quality the lists offer stays within the device's ceiling.
  if (row.max_audio_kbps > 0) {
    const double cap = Kilo(OptionValue(options, "-maxab"));
    EXPECT_GT(cap, 0) << options;
    EXPECT_LE(cap, row.max_audio_kbps) << options;
  }
  if (!row.HasVideo()) {
    EXPECT_EQ(*block.size_line, "*");
    return;
  }
  const TLevel* level = LevelOf(row);
  const double fps = WrittenFps(row.profile, options);
  EXPECT_GT(fps, 0) << "no ceiling of the frame rate: " << options;
  EXPECT_LE(fps, row.max_fps) << options;
  // The ceiling is ours; a rate the line sets would override the source's.
  EXPECT_EQ(OptionValue(options, "-r"), "") << options;
  for (const std::string& entry : SplitPieces(*block.size_line)) {
    SCOPED_TRACE(entry);
    const std::optional<TSize> size = ParseSize(entry);
    ASSERT_TRUE(size);
    EXPECT_LE(size->width, row.max_size.width);
    EXPECT_LE(size->height, row.max_size.height);
    if (level && level->max_fs > 0) {
      EXPECT_LE(Macroblocks(*size), level->max_fs);
      EXPECT_LE(Macroblocks(*size) * fps, level->max_mbps);
    } else if (level) {
      EXPECT_LE(size->width, level->max_size.width);
      EXPECT_LE(size->height, level->max_size.height);
    }
  }
  for (const std::string& rate : SplitPieces(*block.rate_line))
    EXPECT_LE(std::stod(rate), row.max_kbps) << *block.rate_line;
  // The disc profiles' options come from -target, which sets its own.
  if (IsDiscProfile(row.profile)) return;
  const double maxrate = Kilo(OptionValue(options, "-maxrate"));
  const double bufsize = Kilo(OptionValue(options, "-bufsize"));
  EXPECT_GT(maxrate, 0) << options;
  EXPECT_LE(maxrate, row.max_kbps) << options;
  EXPECT_GT(bufsize, 0) << options;
  EXPECT_LE(bufsize, row.buf_kbit) << options;
}

std::vector<int> TableProfiles() {
  std::vector<int> profiles;
  for (const TLimits& row : Table()) profiles.push_back(row.profile);
  return profiles;
}

std::string ProfileName(const ::testing::TestParamInfo<int>& info) {
  char name[16];
  std::snprintf(name, sizeof name, "P%03d", info.param);
  return name;
}

INSTANTIATE_TEST_SUITE_P(EveryDeviceProfile, DeviceCatalogueTest,
                         ::testing::ValuesIn(TableProfiles()), ProfileName);

// --- The files the profiles write ---

struct TCase {
  int profile;
  const char* standard;  // "PAL" or "NTSC" for a disc profile
};

void PrintTo(const TCase& c, std::ostream* os) {
  *os << "profile " << c.profile << (*c.standard ? " " : "") << c.standard;
}

std::vector<TCase> Cases() {
  std::vector<TCase> cases;
  for (const TLimits& row : Table()) {
    if (IsDiscProfile(row.profile)) {
      cases.push_back({row.profile, "PAL"});
      cases.push_back({row.profile, "NTSC"});
    } else {
      cases.push_back({row.profile, ""});
    }
  }
  return cases;
}

std::string CaseName(const ::testing::TestParamInfo<TCase>& info) {
  char name[16];
  std::snprintf(name, sizeof name, "P%03d", info.param.profile);
  return name + std::string(*info.param.standard ? "_" : "") + info.param.standard;
}

// The size entry with the most pixels: where a level is tightest.
std::string LargestSize(int profile) {
  std::string largest;
  long most = 0;
  for (const std::string& entry : SplitPieces(*ReadCatalogueBlock(kCatalogue, profile).size_line))
    if (const std::optional<TSize> s = ParseSize(entry); s && long{s->width} * s->height > most) {
      most = long{s->width} * s->height;
      largest = entry;
    }
  return largest;
}

double Fraction(const std::string& text) {
  int num = 0, den = 1;
  if (std::sscanf(text.c_str(), "%d/%d", &num, &den) < 1 || den == 0) return -1;
  return static_cast<double>(num) / den;
}

// ffprobe's names of the profiles and levels the table names.
std::string ProbedProfileName(const TLimits& row) {
  if (row.vcodec == "mpeg4" && row.vprofile == "simple") return "Simple Profile";
  if (row.vprofile == "baseline") return "Constrained Baseline";
  if (row.vprofile == "main") return "Main";
  if (row.vprofile == "high") return "High";
  return "";
}

std::string ProbedLevel(const TLimits& row) {
  if (row.vcodec == "h264") return std::to_string(std::lround(std::stod(row.level) * 10));
  if (row.vcodec == "mpeg4") return row.level.substr(0, row.level.find('a'));
  if (row.level == "ML") return "8";
  if (row.level == "HL") return "4";
  return "";
}

// The first value of each field that trace_headers shows of an H.264
// stream's parameter sets (the extradata's SPS first).
std::map<std::string, long> SpsFields(const std::string& path) {
  const e2e::TRunResult r =
      e2e::Run({"ffmpeg", "-hide_banner", "-nostdin", "-i", "file:" + path, "-map", "0:v:0", "-c",
                "copy", "-bsf:v", "trace_headers", "-frames:v", "1", "-f", "null", "-"});
  std::map<std::string, long> fields;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t at = line.find("] ");
    const size_t eq = line.rfind(" = ");
    if (at == std::string::npos || eq == std::string::npos) continue;
    std::istringstream words(line.substr(at + 2));
    std::string offset, name;
    words >> offset >> name;
    fields.emplace(name, std::atol(line.c_str() + eq + 3));
  }
  return fields;
}

// The rate and buffer of an MPEG-1/2 video sequence header (the MPEG-2
// extension's high bits are zero at these rates), in bit/s and bits.
struct TSequenceVbv {
  long bit_rate = -1;
  long vbv_bits = -1;
};

TSequenceVbv SequenceHeaderVbv(const std::string& path, const std::string& codec) {
  const e2e::TRunResult r =
      e2e::Run({"ffmpeg", "-v", "error", "-nostdin", "-i", "file:" + path, "-map", "0:v:0", "-c",
                "copy", "-frames:v", "1", "-f", codec, "pipe:1"});
  const std::string start("\x00\x00\x01\xb3", 4);
  const size_t at = r.out.find(start);
  TSequenceVbv vbv;
  if (at == std::string::npos || r.out.size() < at + 12) return vbv;
  auto byte = [&](size_t i) {
    return static_cast<uint32_t>(static_cast<unsigned char>(r.out[at + 4 + i]));
  };
  // 12+12 bits of size, 4+4 of aspect and frame rate, then 18 of bit rate,
  // a marker bit and 10 of VBV buffer.
  const uint32_t bits = byte(4) << 24 | byte(5) << 16 | byte(6) << 8 | byte(7);
  vbv.bit_rate = static_cast<long>(bits >> 14) * 400;
  vbv.vbv_bits = static_cast<long>((bits >> 3) & 0x3ff) * 16384;
  return vbv;
}

// The top-level boxes of an MP4/3GP file, in order.
std::vector<std::string> TopBoxes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> boxes;
  for (uint64_t offset = 0;;) {
    in.seekg(static_cast<std::streamoff>(offset));
    unsigned char head[16];
    if (!in.read(reinterpret_cast<char*>(head), 8)) break;
    uint64_t size = uint64_t{head[0]} << 24 | head[1] << 16 | head[2] << 8 | head[3];
    boxes.emplace_back(reinterpret_cast<char*>(head + 4), 4);
    if (size == 1 && in.read(reinterpret_cast<char*>(head + 8), 8)) {
      size = 0;
      for (int i = 8; i < 16; ++i) size = size << 8 | head[i];
    }
    if (size < 8) break;
    offset += size;
  }
  return boxes;
}

// A table value in kbit as whole bits (1835.008 is 1835008).
double Bits(double kbit) {
  return std::round(kbit * 1000);
}

// The video packets' sizes in bytes, in decode order.
std::vector<long> PacketSizes(const std::string& path) {
  const e2e::TRunResult r =
      e2e::Run({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries", "packet=size",
                "-of", "csv=p=0", "file:" + path});
  std::vector<long> sizes;
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) sizes.push_back(std::atol(line.c_str()));
  return sizes;
}

// The first frame that a decoder's buffer, filling at the maximum rate
// up to its size and starting full, could not hold whole; -1 for none.
int VbvUnderflow(const std::vector<long>& packet_bytes, double bits_a_second, double buffer_bits,
                 double fps) {
  double fullness = buffer_bits;
  for (size_t i = 0; i < packet_bytes.size(); ++i) {
    fullness -= 8.0 * packet_bytes[i];
    if (fullness < 0) return static_cast<int>(i);
    fullness = std::min(buffer_bits, fullness + bits_a_second / fps);
  }
  return -1;
}

bool RateAllowed(const TLimits& row, int rate) {
  for (const auto& [low, high] : row.rates)
    if (rate >= low && rate <= high) return true;
  return false;
}

class DeviceOutputTest : public ::testing::TestWithParam<TCase> {};

TEST_P(DeviceOutputTest, MeetsItsRowOfTheLimitsTable) {
  const TCase& c = GetParam();
  const TLimits& row = *RowOf(c.profile);
  // Today's devices and sites meet the 30 fps that phones and cameras record.
  const Toriginalinfo source =
      e2e::ProbedSource(c.profile >= kFirstTodayDeviceProfile ? fixtures::RateClip("counted_30.mp4")
                                                              : fixtures::Clip("short_640x480.mp4"));
  e2e::TScratchDir dir;
  const std::string extension = ProfileExtension(ProfileDisplayName(c.profile));
  e2e::TJobChoices choices;
  choices.size = *c.standard ? c.standard : LargestSize(c.profile);
  choices.video = 0;  // "Higher Quality": the highest rate
  choices.audio = 0;  // and the highest sample rate
  const intputrec job = e2e::FileJob(c.profile, choices, source, dir / ("limits" + extension));
  SCOPED_TRACE(JobCommandLine(job));
  const e2e::TRunResult run = e2e::Run(JobArguments(job), {}, 300);
  ASSERT_EQ(run.status, 0) << run.out;

  auto audio = e2e::Ffprobe(job.output, "a", "stream=codec_name,sample_rate,channels,bit_rate");
  EXPECT_EQ(audio["codec_name"], row.acodec);
  EXPECT_TRUE(RateAllowed(row, std::atoi(audio["sample_rate"].c_str()))) << audio["sample_rate"];
  EXPECT_LE(std::atoi(audio["channels"].c_str()), row.channels);
  EXPECT_GE(std::atoi(audio["channels"].c_str()), 1);
  if (row.max_audio_kbps > 0) {
    // An encoder's average may stray a little from what it was asked for.
    EXPECT_LE(std::atof(audio["bit_rate"].c_str()), row.max_audio_kbps * 1000 * 1.05)
        << audio["bit_rate"];
  }

  if (row.flags.count("faststart")) {
    const std::vector<std::string> boxes = TopBoxes(job.output);
    const auto at = [&](const char* type) {
      return std::find(boxes.begin(), boxes.end(), type) - boxes.begin();
    };
    ASSERT_LT(at("mdat"), static_cast<long>(boxes.size()));
    EXPECT_LT(at("moov"), at("mdat")) << "the index comes after the media";
  }
  if (!row.HasVideo()) return;

  auto video = e2e::Ffprobe(
      job.output, "v", "stream=codec_name,profile,level,width,height,r_frame_rate,has_b_frames");
  EXPECT_EQ(video["codec_name"], row.vcodec);
  EXPECT_LE(std::atoi(video["width"].c_str()), row.max_size.width);
  EXPECT_LE(std::atoi(video["height"].c_str()), row.max_size.height);
  EXPECT_GT(Fraction(video["r_frame_rate"]), 0);
  EXPECT_LE(Fraction(video["r_frame_rate"]), row.max_fps + 1e-6) << video["r_frame_rate"];
  if (const std::string name = ProbedProfileName(row); !name.empty()) {
    EXPECT_EQ(video["profile"], name);
  }
  if (const std::string level = ProbedLevel(row); !level.empty()) {
    EXPECT_EQ(video["level"], level);
  }
  if (row.vprofile == "simple" || row.vprofile == "baseline") {
    EXPECT_EQ(video["has_b_frames"], "0");
  }

  // What the stream does: no frame is more than the device's buffer,
  // filling at its maximum rate, holds by then.
  const std::vector<long> packets = PacketSizes(job.output);
  EXPECT_GT(packets.size(), 0u);
  EXPECT_EQ(VbvUnderflow(packets, Bits(row.max_kbps), Bits(row.buf_kbit),
                         Fraction(video["r_frame_rate"])),
            -1);

  if (row.vcodec == "h264") {
    // What a device reads: the SPS's level and its HRD's rate and buffer.
    std::map<std::string, long> sps = SpsFields(job.output);
    EXPECT_EQ(sps["level_idc"], std::lround(std::stod(row.level) * 10));
    ASSERT_EQ(sps["nal_hrd_parameters_present_flag"], 1) << "no VBV in the stream";
    const double bit_rate =
        (sps["bit_rate_value_minus1[0]"] + 1.0) * std::pow(2.0, 6 + sps["bit_rate_scale"]);
    const double cpb_bits =
        (sps["cpb_size_value_minus1[0]"] + 1.0) * std::pow(2.0, 4 + sps["cpb_size_scale"]);
    EXPECT_GT(bit_rate, 0);
    EXPECT_LE(bit_rate, Bits(row.max_kbps));
    EXPECT_GT(cpb_bits, 0);
    EXPECT_LE(cpb_bits, Bits(row.buf_kbit));
    for (const auto& [flag, most] : {std::pair{"refs1", 1L}, std::pair{"refs2", 2L}})
      if (row.flags.count(flag)) {
        EXPECT_LE(sps["max_num_ref_frames"], most);
      }
  } else if (row.vcodec == "mpeg1video" || row.vcodec == "mpeg2video") {
    const TSequenceVbv vbv = SequenceHeaderVbv(job.output, row.vcodec);
    EXPECT_GT(vbv.bit_rate, 0);
    EXPECT_LE(vbv.bit_rate, Bits(row.max_kbps));
    EXPECT_GT(vbv.vbv_bits, 0);
    EXPECT_LE(vbv.vbv_bits, Bits(row.buf_kbit));
  }
}

INSTANTIATE_TEST_SUITE_P(EveryDeviceProfile, DeviceOutputTest, ::testing::ValuesIn(Cases()),
                         CaseName);

class DeviceRateTest : public ::testing::TestWithParam<TCase> {};

// A phone's 60 pictures a second, numbered: the device's ceiling keeps
// every second one (every third under 24), evenly; a disc writes its
// system's rate.
TEST_P(DeviceRateTest, TheCeilingKeepsEveryNthPictureAndADiscItsSystemsRate) {
  const TCase& c = GetParam();
  const TLimits& row = *RowOf(c.profile);
  if (!row.HasVideo()) return;
  const Toriginalinfo source = e2e::ProbedSource(fixtures::RateClip("counted_60.mp4"));
  ASSERT_EQ(source.frame_rate, "60");
  e2e::TScratchDir dir;
  const std::string extension = ProfileExtension(ProfileDisplayName(c.profile));
  const intputrec job = e2e::FileJob(c.profile, {c.standard}, source, dir / ("rate" + extension));
  SCOPED_TRACE(JobCommandLine(job));
  const e2e::TRunResult run = e2e::Run(JobArguments(job), {}, 300);
  ASSERT_EQ(run.status, 0) << run.out;
  const std::string rate = e2e::Ffprobe(job.output, "v", "stream=r_frame_rate")["r_frame_rate"];
  if (IsDiscProfile(row.profile)) {
    EXPECT_EQ(rate, std::string(c.standard) == "PAL" ? "25/1" : "30000/1001");
    return;
  }
  const int every = static_cast<int>(std::ceil(60 / row.max_fps - 1e-9));
  EXPECT_EQ(job.video_opt.rfind(" -r " + std::to_string(60 / every) + " -b ", 0), 0u)
      << job.video_opt;
  EXPECT_NEAR(Fraction(rate), 60.0 / every, 1e-6) << rate;
  const std::vector<int> numbers = fixtures::FrameNumbers(job.output);
  EXPECT_NEAR(static_cast<double>(numbers.size()), 120.0 / every, 1);
  for (size_t i = 1; i < numbers.size(); ++i)
    EXPECT_EQ(numbers[i] - numbers[i - 1], every) << "after picture " << numbers[i - 1];
}

INSTANTIATE_TEST_SUITE_P(EveryDeviceProfile, DeviceRateTest, ::testing::ValuesIn(Cases()),
                         CaseName);

}  // namespace
}  // namespace fp
