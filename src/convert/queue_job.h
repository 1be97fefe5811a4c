// One job of a queue as the window and the batch both run it: prepared from
// the profile's choices and a row, and judged once the encoder has ended.
#pragma once

#include <string>
#include <vector>

#include "convert/dvd_job.h"
#include "convert/encoder_runner.h"
#include "convert/file_job.h"
#include "convert/intputrec.h"
#include "convert/option_builders.h"

namespace fp {

// What a queue's jobs share: the profile and its choices (the source is
// each job's row), and whether pictures keep their shape.
struct TJobChoices {
  TOptionContext context;
  bool keep_shape = false;
  TDeinterlace deinterlace = TDeinterlace::Automatic;
  bool keep_location = false;  // a phone's place tags are carried over
  std::string crop = "auto";  // the encoder's -crop word: auto, none or T:B:L:R
  // An interrupted long job starts afresh rather than going on from the
  // segments it left (the encoder's -noresume).
  bool no_resume = false;
};

// The job of a file row: input, output in folder (made when missing, never
// over an existing file nor a name in taken), options and duration. False
// with the reason when the job cannot start.
bool PrepareFileRowJob(const TJobChoices& choices, const std::string& caption,
                       const std::string& folder, intputrec& job, std::string& reason,
                       const TTakenNames& taken = {});

// The job of a checked DVD item, likewise.
bool PrepareDvdRowJob(const TJobChoices& choices, const TDvdJobItem& item,
                      const std::string& folder, intputrec& job, std::string& reason,
                      const TTakenNames& taken = {});

// The file a finished job left: the encoder names it when the planned name
// was taken meanwhile.
std::string FinalOutput(const TJobOutcome& outcome, const std::string& planned);

// True when the job ran to its end and its file is there.
bool JobMadeOutput(const TJobOutcome& outcome, const std::string& planned);

// What makes two runs of job one job (names/job_key.h): its arguments but
// the encoder's path and the output. Empty when its source cannot be read.
std::string JobKeyOf(const intputrec& job);

// Why a job that made no file failed: the encoder's last lines, or what
// kept it from starting. The last line is the most telling.
std::vector<std::string> FailureDetails(const TJobOutcome& outcome);

// The most telling of the details (the last) as one plain sentence for a
// person: the programs' own names left out, a capital first, a full stop last.
std::string FailureSentence(const std::vector<std::string>& details);

}  // namespace fp
