// What makes two runs of the encoder one job, so that a run started again
// after an interruption may keep what the first one made: the source as it
// is (its size, its modification time and a hash of its head) and every
// argument but the output's name and those that change only how the job
// is run (segment_share.h).
#pragma once

#include <string>
#include <vector>

namespace names {

// arguments: the encoder's arguments after its own path, without the output
// (the last one); the source is the one after "-i". 16 hex digits; empty
// when the source is a file that cannot be read. A DVD address is known by
// its text and by the sizes and times of its title set's files (or of the
// disc image); other addresses by their text alone.
std::string JobKey(const std::vector<std::string>& arguments);

// The same, for the arguments as the encoder gets them: without argv[0],
// with the output last.
std::string JobKeyOfCommand(const std::vector<std::string>& arguments_with_output);

// The same kind of key for texts alone (16 hex digits): what a run decided
// from them, such as the picture's filters once the source was looked at.
std::string TextsKey(const std::vector<std::string>& texts);

}  // namespace names
