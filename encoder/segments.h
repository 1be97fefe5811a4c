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

// The picture time of one segment (names/segment_share.h).
double SegmentSeconds();

// Whether the job is encoded in segments: a file's picture, or a DVD
// title's once copied into the segment folder (source.stage), re-encoded,
// at least two segments long (seconds: the output's expected length),
// without what a cut would change (a disc target). A subtitle burnt in is
// cut with the picture, each segment timed at the source's time (a picture
// subtitle read from before the cut); a part of the source (-ss, -t, -to)
// is cut from where it starts; restored film where its decimation's cycle
// starts; a second pass as each segment's own two passes.
bool EncodesInSegments(const TEncodeJob& job, const TInputSource& source, double seconds);

// The job's key for resuming: every argument but the output and -noresume
// (names/job_key.h). Empty when the source cannot be read.
std::string ResumeKey(const std::vector<std::string>& args);

// The segments that the runs of a job shared, joined by this run into its
// output: they go once the output is named (Done), and the join lock that
// keeps other runs from joining them too is held until then.
class TJoinedSegments {
 public:
  TJoinedSegments() = default;
  TJoinedSegments(const TJoinedSegments&) = delete;
  TJoinedSegments& operator=(const TJoinedSegments&) = delete;
  ~TJoinedSegments();
  void Hold(const std::string& folder, int lock);
  void Done() { done_ = true; }

 private:
  std::string folder_;
  int lock_ = -1;
  bool done_ = false;
};

// Encodes the picture in segments, up to job.segment_workers side by side,
// into a hidden folder beside out.temp (taking over the whole segments of
// an interrupted run of the same job unless job.no_resume), then writes
// out.temp from the joined picture and the source's sound, subtitles,
// chapters and metadata. The folder is gone when this returns, whatever
// the outcome.
// Where the runs share segments (names::SharedSegments), the folder is the
// one every run of the job uses, named by the output and the key: the run
// encodes the segments no other run holds, and either joins them all (it
// made the last; joined then holds them) or ends with
// names::kExitSegmentsLeftToOthers. That folder stays for the job's other
// runs whatever the outcome, until its output is named.
TRunResult RunSegmented(const TEncodeJob& job, const TInputSource& source, const TOutputTarget& out,
                        const std::string& key, double seconds, TJoinedSegments& joined);

// Removes the segment folders beside output that no run can resume: those
// of a gone run that are older than a week, and shared ones that no run
// has added to for a week.
void RemoveOldSegments(const std::string& output);

}  // namespace encoder
