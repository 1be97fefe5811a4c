// Interlaced sources: what the pictures are (progressive, interlaced, or
// NTSC film telecined to 29.97 frames a second), judged from the decoder's
// field flags and from combing that ffmpeg's idet finds in a few samples of
// the input, and the filter that makes their pictures whole before they
// are scaled.
#pragma once

#include <string>
#include <vector>

#include "input_source.h"
#include "options.h"
#include "probe.h"

namespace encoder {

enum class TScan { Progressive, Interlaced, Telecined };

// What idet and showinfo told over the samples.
struct TScanCounts {
  int tff = 0, bff = 0, progressive = 0;                // idet's multi-frame verdicts
  int repeated = 0, not_repeated = 0;                   // idet's repeated fields
  int flagged_interlaced = 0, flagged_progressive = 0;  // the decoder's flags
  double frame_rate = 0;                                // the source's, 0 unknown
};

// Adds what ffmpeg printed for one sample (its log at level info) to counts.
void AddScanLog(const std::string& log, TScanCounts& counts);

// The verdict on counts.
TScan JudgeScan(const TScanCounts& counts);

// The filter for a scan ("" for a progressive one): bwdif at the source's
// frame rate, or field matching and decimation for telecined film.
std::string ScanFilter(TScan scan, bool top_field_first);

// Looks at the input as the job's -deinterlace and -crop ask and puts the
// filters in front of the job's picture filters. A file is looked at for
// fields only where its facts say that fields can be there (field_chance.h),
// and for bars alone in process (bars_look.h); the choice and its reason go
// to told, for the log. False when a stop signal came first.
bool MakePicturesWhole(TEncodeJob& job, TInputSource& source, const TSourceFacts& facts,
                       std::vector<std::string>& told);

}  // namespace encoder
