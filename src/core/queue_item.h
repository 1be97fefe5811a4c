// One item of the conversion queue: a probed file or a listed DVD item, the
// choices it carries, and how its conversion went.
#pragma once

#include <string>
#include <vector>

#include "sources/toriginalinfo.h"

namespace fp {

enum class TItemState {
  Waiting,   // added, or left by a queue that ended before it
  Running,   // its job is under way
  Finished,  // its file was made
  Failed,
  Stopped,  // Stop ended its job
};

struct TQueueItem {
  Toriginalinfo source;  // the probed or listed record, with its track choices
  std::string path;      // the file as added; empty for a DVD item
  std::string caption;   // what the output is named from
  std::string shown;     // the name the list shows (a DVD item's angles too)
  int dvd_row = -1;      // a DVD item: its place among the queue's DVD items
  bool checked = true;   // converted when the queue runs
  std::string estimate;   // the output size the current profile gives, as shown
  std::string not_added;  // why a file kept as an item cannot be read: it fails in turn

  TItemState state = TItemState::Waiting;
  int points = -1;           // progress in hundredths of a percent, -1 none yet
  double seconds_done = -1;  // a source of unknown duration: source seconds done
  std::string log;           // the encoder's whole output of its last run
  std::vector<std::string> details;  // why it failed, the most telling line last
  std::string output;        // the file it made
  bool done_before = false;  // found Finished: an earlier run of the same job made output
  // Finished with its share of the segments that several runs of its job
  // make together (a cluster's tasks); the run that makes the last one
  // joins them into output.
  bool left_to_others = false;
  std::string note;          // what the job told before it started (a name shortened)
  double took = 0;           // seconds its last job ran
};

}  // namespace fp
