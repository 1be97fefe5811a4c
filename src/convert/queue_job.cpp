#include "convert/queue_job.h"

#include <cstring>
#include <filesystem>

#include "convert/command_line.h"
#include "convert/encoder_output.h"
#include "convert/file_job.h"
#include "convert/job_log.h"
#include "convert/track_options.h"
#include "names/job_key.h"
#include "profiles/estimate.h"

namespace fp {

namespace {

bool PrepareOptions(const TJobChoices& choices, intputrec& job, std::string& reason) {
  try {
    BuildJobOptions(choices.context, job);
  } catch (const TNumberError& error) {
    reason = std::string("The job cannot be prepared: ") + error.what();
    return false;
  }
  if (choices.keep_shape) KeepShape(job);
  Deinterlace(job, choices.deinterlace);
  Crop(job, choices.crop);
  job.total_seconds = HmsToSeconds(choices.context.source->duration);
  return true;
}

}  // namespace

bool PrepareFileRowJob(const TJobChoices& choices, const std::string& caption,
                       const std::string& folder, intputrec& job, std::string& reason,
                       const TTakenNames& taken) {
  const TOptionContext& context = choices.context;
  job.input = context.source->path;
  if (!PrepareOutputFolder(folder, reason)) return false;
  bool shortened = false;
  job.output = FileJobOutput(WithTrailingSlash(folder), context.source->path, caption,
                             context.extension, taken, &shortened);
  job.output_note = shortened ? kShortenedNameNote : "";
  job.limit_opt.clear();
  job.track_opt = TrackOptions(*context.source, job.subtitle_file);
  if (choices.keep_location) job.track_opt += " -keeplocation";
  if (choices.no_resume) job.track_opt += " -noresume";
  return PrepareOptions(choices, job, reason);
}

bool PrepareDvdRowJob(const TJobChoices& choices, const TDvdJobItem& item,
                      const std::string& folder, intputrec& job, std::string& reason,
                      const TTakenNames& taken) {
  if (!PrepareOutputFolder(folder, reason)) return false;
  job.track_opt.clear();
  job.subtitle_file.clear();
  job.output_note.clear();
  if (!PrepareDvdJob(item, WithTrailingSlash(folder), choices.context.extension, job, reason,
                     taken))
    return false;
  if (!PrepareOptions(choices, job, reason)) return false;
  job.track_opt = DvdChaptersOption(item, choices.context.extension, job.format_opt);
  if (choices.no_resume) job.track_opt += " -noresume";
  return true;
}

std::string FinalOutput(const TJobOutcome& outcome, const std::string& planned) {
  for (const std::string& line : outcome.last_lines)
    if (line.rfind("Output: ", 0) == 0) return line.substr(8);
  return planned;
}

bool JobMadeOutput(const TJobOutcome& outcome, const std::string& planned) {
  std::error_code error;
  return outcome.Succeeded() && std::filesystem::exists(FinalOutput(outcome, planned), error);
}

std::string JobKeyOf(const intputrec& job) {
  std::vector<std::string> arguments = JobArguments(job);
  return names::JobKeyOfCommand({arguments.begin() + 1, arguments.end()});
}

std::vector<std::string> FailureDetails(const TJobOutcome& outcome) {
  std::vector<std::string> details;
  for (const std::string& line : outcome.last_lines) details.push_back(PrintableLine(line));
  // The runner ended it: its signal is ours, not a fault of the encoder's.
  if (outcome.stalled) {
    details.push_back("the encoder stopped making progress");
    return details;
  }
  if (outcome.started && outcome.signal != 0) {
    const char* name = strsignal(outcome.signal);
    details.push_back("The encoder was killed by signal " + std::to_string(outcome.signal) +
                      (name ? std::string(" (") + name + ")" : std::string()) + ".");
  }
  if (details.empty())
    details.push_back(outcome.started ? "The encoder ended without an output file."
                                      : outcome.start_error);
  return details;
}

std::string FailureSentence(const std::vector<std::string>& details) {
  if (details.empty()) return "The conversion failed.";
  std::string sentence = details.back();
  // "register.dat: the source ended ..." is ours to say, not a program's.
  for (const char* speaker : {"register.dat: ", "ffmpeg: "})
    if (sentence.rfind(speaker, 0) == 0) sentence.erase(0, std::string_view(speaker).size());
  const size_t first = sentence.find_first_not_of(' ');
  sentence.erase(0, first == std::string::npos ? sentence.size() : first);
  while (!sentence.empty() && sentence.back() == ' ') sentence.pop_back();
  if (sentence.empty()) return "The conversion failed.";
  if (sentence.front() >= 'a' && sentence.front() <= 'z') sentence.front() -= 'a' - 'A';
  if (const char last = sentence.back(); last != '.' && last != '!' && last != '?') sentence += '.';
  return sentence;
}

}  // namespace fp
