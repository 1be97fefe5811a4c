/*
 * Builds conversion jobs for the end-to-end tests without a window. ProbedSource runs the
 * program's own probe on a clip and copies the size, duration, bitrates and tracks it reports into
 * a Toriginalinfo. FileJob turns a profile number, the caller's choices and that source into an
 * intputrec the way file mode does it. It reads the profile's catalogue block, restores the saved
 * choices, lays the caller's choices over them, and then builds the options.
 */
#include "e2e/profile_job.h"

#include "convert/command_line.h"
#include "convert/encoder_output.h"
#include "convert/encoder_runner.h"
#include "convert/option_builders.h"
#include "convert/probe_tracks.h"
#include "fixtures/fixtures.h"
#include "profiles/catalogue.h"
#include "profiles/choices.h"
#include "profiles/option_lists.h"
#include "profiles/profile_table.h"

namespace fp::e2e {

Toriginalinfo ProbedSource(const std::string& path) {
  TEncoderRunner runner(TRunnerHooks{});
  runner.ProbeMedia(path, fixtures::EncoderPath(), fixtures::BinDir());
  // The probe runs apart from this call, so the runner's probe fields are read only after this
  // wait returns.
  runner.WaitForProbe();
  Toriginalinfo info;
  info.path = path;
  info.frame_size = runner.probe.probe_size;
  info.duration = runner.probe.probe_duration;
  info.video_bitrate = runner.probe.probe_video_kbps;
  info.audio_bitrate = runner.probe.probe_audio_kbps;
  ReadProbeTracks(runner.LastProbe().output, info);
  return info;
}

intputrec FileJob(int profile, const TJobChoices& choices, const Toriginalinfo& source,
                  const std::string& output, char decimal_point) {
  const std::string extension = ProfileExtension(ProfileDisplayName(profile));
  TOptionLists lists;
  TVideoRateSlots slots;
  intputrec job;
  ApplyCatalogueBlock(profile, extension, true,
                      ReadCatalogueBlock(fixtures::BinDir() + "/profiles.qel", profile), lists,
                      slots, job.format_opt);
  // The saved choices are restored first so that the caller's size, video and audio below can
  // override them.
  RestoreChoices(profile, true, "pro profile conversion test.ini", lists);
  // A size that matches no entry, or an empty one, leaves the restored selection as it is, and the
  // same holds for video and audio that the lists do not contain.
  for (int i = 0; i < lists.size.Count(); ++i)
    if (lists.size.entries[i] == choices.size) lists.size.selected = i;
  if (lists.video.Contains(choices.video)) lists.video.selected = choices.video;
  if (lists.audio.Contains(choices.audio)) lists.audio.selected = choices.audio;
  TOptionContext context;
  context.profile = profile;
  context.extension = extension;
  context.file_mode = true;
  context.lists = &lists;
  context.rate_slots = &slots;
  context.source = &source;
  context.decimal_point = decimal_point;
  // The options are built last, once the lists hold their final selections and the context points
  // at the source and the rate slots.
  BuildJobOptions(context, job);
  job.encoder_path = fixtures::EncoderPath();
  job.work_dir = fixtures::BinDir() + "/";
  job.input = source.path;
  job.output = output;
  job.total_seconds = HmsToSeconds(source.duration);
  return job;
}

}  // namespace fp::e2e
