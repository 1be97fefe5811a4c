#include "amr.h"

#include <cstdlib>
#include <cstring>

#include "options.h"

extern "C" {
#include <opencore-amrnb/interf_enc.h>
}

namespace encoder {
namespace {

constexpr int kSamplesPerFrame = 160;  // 20 ms at 8 kHz
constexpr size_t kFrameBytes = kSamplesPerFrame * sizeof(short);

constexpr long kModeRates[] = {4750, 5150, 5900, 6700, 7400, 7950, 10200, 12200};

}  // namespace

bool AmrModeForBitrate(const std::string& text, int& mode) {
  mode = MR122;
  if (text.empty()) return true;
  long rate = 0;
  if (!ParseBitrate(text, rate) || rate <= 0) return false;
  mode = MR475;
  for (int m = MR475; m <= MR122; ++m)
    if (kModeRates[m] <= rate) mode = m;
  return true;
}

TAmrNbEncoder::TAmrNbEncoder(int mode) : state_(Encoder_Interface_init(0)), mode_(mode) {}

TAmrNbEncoder::~TAmrNbEncoder() {
  Encoder_Interface_exit(state_);
}

std::string TAmrNbEncoder::EncodeFrame(const short* samples) {
  unsigned char frame[64];
  int n = Encoder_Interface_Encode(state_, static_cast<Mode>(mode_), samples, frame, 0);
  return n > 0 ? std::string(reinterpret_cast<char*>(frame), static_cast<size_t>(n))
               : std::string();
}

std::string TAmrNbEncoder::Feed(std::string_view pcm) {
  pending_ += pcm;
  std::string out;
  size_t used = 0;
  short samples[kSamplesPerFrame];
  for (; pending_.size() - used >= kFrameBytes; used += kFrameBytes) {
    std::memcpy(samples, pending_.data() + used, kFrameBytes);  // s16le on a little-endian host
    out += EncodeFrame(samples);
  }
  pending_.erase(0, used);
  return out;
}

std::string TAmrNbEncoder::Finish() {
  if (pending_.empty()) return {};
  short samples[kSamplesPerFrame] = {};
  std::memcpy(samples, pending_.data(), pending_.size() & ~size_t{1});
  pending_.clear();
  return EncodeFrame(samples);
}

}  // namespace encoder
