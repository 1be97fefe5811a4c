#include "convert/command_line.h"

namespace fp {

namespace {

// Option fields are runs of words; paths are never split.
void AppendWords(std::vector<std::string>& args, std::string_view option) {
  size_t pos = 0;
  while (pos < option.size()) {
    const size_t space = option.find(' ', pos);
    const size_t end = space == std::string_view::npos ? option.size() : space;
    if (end > pos) args.emplace_back(option.substr(pos, end - pos));
    pos = end + 1;
  }
}

}  // namespace

std::string QuoteIfSpaced(std::string_view text) {
  if (text.find(' ') == std::string_view::npos) return std::string(text);
  return "\"" + std::string(text) + "\"";
}

std::string JobCommandLine(const intputrec& job) {
  return QuoteIfSpaced(job.encoder_path) + " -y " + " -i " + QuoteIfSpaced(job.input) +
         job.video_opt + job.audio_bitrate_opt + job.channels_opt + job.aspect_opt + job.limit_opt +
         job.size_opt + " " + job.audio_rate_opt + job.format_opt + job.track_opt +
         (job.subtitle_file.empty() ? "" : " -subfile " + QuoteIfSpaced(job.subtitle_file)) + " " +
         QuoteIfSpaced(job.output);
}

std::vector<std::string> JobArguments(const intputrec& job) {
  std::vector<std::string> args = {job.encoder_path, "-y", "-i", job.input};
  for (const std::string* option :
       {&job.video_opt, &job.audio_bitrate_opt, &job.channels_opt, &job.aspect_opt, &job.limit_opt,
        &job.size_opt, &job.audio_rate_opt, &job.format_opt, &job.track_opt})
    AppendWords(args, *option);
  // A path stays one argument, whatever it holds.
  if (!job.subtitle_file.empty()) args.insert(args.end(), {"-subfile", job.subtitle_file});
  args.push_back(job.output);
  return args;
}

std::string ProbeCommandLine(std::string_view encoder_path, std::string_view path) {
  return QuoteIfSpaced(encoder_path) + " -i " + QuoteIfSpaced(path);
}

std::vector<std::string> ProbeArguments(std::string_view encoder_path, std::string_view path) {
  return {std::string(encoder_path), "-i", std::string(path)};
}

}  // namespace fp
