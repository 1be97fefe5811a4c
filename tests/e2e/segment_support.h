// What the tests of jobs encoded in segments share: the segment folders a
// run leaves, a run killed as a power cut would end it, and what the next
// run says it kept.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "encoder_support.h"

namespace fp::e2e {

// register.dat converting input into output with options.
std::vector<std::string> EncoderCommand(const std::string& input,
                                        const std::vector<std::string>& options,
                                        const std::string& output);

// The hidden segment folders in dir.
std::vector<std::string> SegmentFolders(const TScratchDir& dir);

// Starts argv and kills its whole group, as a crash or a power cut would,
// once `segments` segments are whole. Returns the names of the files it
// left in its segment folders, sorted.
std::vector<std::string> KilledAfter(const TScratchDir& dir, const std::vector<std::string>& argv,
                                     const TEnv& env, int segments);

// The whole segments ("NNNNN.mkv") among files.
std::vector<std::string> WholeSegments(const std::vector<std::string>& files);

// "Resuming after N whole segments of M" as {N, M}; {-1, -1} for a run
// that started afresh.
std::pair<int, int> SegmentsKept(const std::string& out);

// argv killed once a segment is whole, then run again: the second run,
// which is expected to keep some segments and make the rest.
TRunResult ResumedAfterAKill(const TScratchDir& dir, const std::vector<std::string>& argv,
                             const TEnv& env);

// argv stopped (SIGTERM to its group) once a file of that name is in its
// segment folder: expected to end as stopped and leave dir empty.
void ExpectAStopLeavesNothing(const TScratchDir& dir, const std::vector<std::string>& argv,
                              const TEnv& env, const std::string& name);

// The first audio channel of path as 16-bit samples at 48 kHz.
std::vector<int16_t> Samples(const TScratchDir& dir, const std::string& path);

// Waits up to `seconds` for a file of that name in a segment folder of dir.
bool SegmentFileAppears(const TScratchDir& dir, const std::string& name, double seconds);

}  // namespace fp::e2e
