// What register.dat and the program share of jobs encoded in segments: the
// segment length, the options that change how a job is run but not what it
// makes (and so are no part of its key), and the end of a run that encoded
// its share of a film's segments while another run joins them.
#pragma once

#include <string_view>

namespace names {

// The picture time of one segment: kSegmentSeconds, or the seconds in
// FRAMEPRESS_SEGMENT_SECONDS (tests make short clips several segments long).
constexpr double kSegmentSeconds = 60;
double SegmentSeconds();

// -segworkers N: up to N segments of the job are encoded side by side.
constexpr std::string_view kSegmentWorkersOption = "-segworkers";
// -jobrecord: the output keeps its job's key (job_record.h) from the moment
// it is named.
constexpr std::string_view kJobRecordOption = "-jobrecord";

// Set (to anything but "" or "0"), the runs of one job on several machines
// or tasks share its segments: each encodes the ones nobody else has, and
// the run that makes the last one joins them and writes the output.
constexpr const char* kSharedSegmentsVariable = "FRAMEPRESS_SHARED_SEGMENTS";
bool SharedSegments();

// The exit status of a run that encoded its share of the segments while
// other runs still encode theirs or join them: no output of its own.
constexpr int kExitSegmentsLeftToOthers = 75;

}  // namespace names
