// A long file job is encoded in segments, so that a run killed part way
// (a kill, a crash, a power cut) leaves whole pieces that the same job,
// started again, keeps and goes on from. See segments.cpp for the design.
#pragma once

#include <string>
#include <vector>

#include "ffmpeg_run.h"
#include "input_source.h"
#include "options.h"
#include "probe.h"

namespace encoder {

// The picture time of one segment: kSegmentSeconds, or the seconds in
// FRAMEPRESS_SEGMENT_SECONDS (tests make short clips several segments long).
constexpr double kSegmentSeconds = 60;
double SegmentSeconds();

// Whether the job is encoded in segments: a file's picture, re-encoded,
// at least two segments long (seconds: the output's expected length),
// without what a cut would change (a burnt subtitle, a start offset, a
// disc target, telecined film restored).
bool EncodesInSegments(const TEncodeJob& job, const TInputSource& source, double seconds);

// The job's key for resuming: every argument but the output and -noresume
// (names/job_key.h). Empty when the source cannot be read.
std::string ResumeKey(const std::vector<std::string>& args);

// Encodes the picture in segments into a hidden folder beside out.temp
// (taking over the whole segments of an interrupted run of the same job
// unless job.no_resume), then writes out.temp from the joined picture and
// the source's sound, subtitles, chapters and metadata. The folder is gone
// when this returns, whatever the outcome.
TRunResult RunSegmented(const TEncodeJob& job, const TInputSource& source, const TOutputTarget& out,
                        const std::string& key, double seconds);

// Removes the segment folders beside output that no run can resume: those
// of a gone run that are older than a week.
void RemoveOldSegments(const std::string& output);

}  // namespace encoder
