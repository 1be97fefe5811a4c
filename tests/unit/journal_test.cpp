// The queue's journal written and read back: a row of each kind, with its
// choices, tracks and state.
#include <gtest/gtest.h>

#include "core/journal.h"

namespace fp {
namespace {

// Builds a row whose source path is its own path, with a fixed size, duration and fractional frame
// rate, so rows differ only in name, state and what the caller sets afterwards.
TQueueItem FileRow(const std::string& name, TItemState state) {
  TQueueItem item;
  item.path = "/videos/" + name + ".mp4";
  item.caption = item.shown = name;
  item.state = state;
  item.source.path = item.path;
  item.source.frame_size = "1920x1080";
  item.source.duration = "00:01:30";
  item.source.frame_rate = "30000/1001";
  return item;
}

TEST(JournalTest, EveryKindOfRowComesBackAsItWas) {
  TQueue queue;
  // A name that is not UTF-8, two audio tracks and a subtitle file chosen.
  TQueueItem tracks = FileRow("caf\xe9 trip", TItemState::Waiting);
  tracks.source.audio_tracks = {{"eng", "aac", 2, false, "Stereo", ""},
                                {"fra", "ac3", 6, false, "", ""}};
  tracks.source.subtitles = {{"", "subrip", 0, false, "", "/videos/caf\xe9 trip.srt"}};
  tracks.source.audio_choice = 1;
  tracks.source.subtitle_choice = 1;
  tracks.source.hdr = true;
  tracks.source.variable_rate = true;
  queue.Append(tracks);
  TQueueItem done = FileRow("done", TItemState::Finished);
  done.output = "/out/done.mp4";
  // The 10000 filler bytes before "the end" make the log longer than the 5000-byte bound checked
  // below, so reading back must drop the head and keep the tail.
  done.log = std::string(10000, 'x') + "the end";
  queue.Append(done);
  TQueueItem failed = FileRow("failed", TItemState::Failed);
  failed.details = {"ffmpeg said", "Unknown encoder"};
  queue.Append(failed);
  // Journaled as Running; the read-back expects Waiting at index 3.
  queue.Append(FileRow("running", TItemState::Running));
  TQueueItem unchecked = FileRow("unchecked", TItemState::Stopped);
  // An unchecked row with a reason it was not added; both must survive the round trip.
  unchecked.checked = false;
  unchecked.not_added = "cannot be read";
  queue.Append(unchecked);

  TJournalState state;
  // The second argument is the DVD state: one source path and false, checked at the end against
  // state.dvd.
  ASSERT_TRUE(ReadJournalText(JournalText(queue, {{"/dvd/VIDEO_TS/VTS_01_0.IFO"}, false}), state));
  // The rows come back in append order, so each check below finds its row by index.
  ASSERT_EQ(state.items.size(), 5u);
  const TQueueItem& back = state.items[0];
  EXPECT_EQ(back.path, tracks.path);
  EXPECT_EQ(back.caption, tracks.caption);
  EXPECT_EQ(back.source.audio_tracks.size(), 2u);
  EXPECT_EQ(back.source.audio_tracks[1].channels, 6);
  EXPECT_EQ(back.source.subtitles[0].path, "/videos/caf\xe9 trip.srt");
  EXPECT_EQ(back.source.audio_choice, 1);
  EXPECT_EQ(back.source.subtitle_choice, 1);
  EXPECT_TRUE(back.source.hdr);
  EXPECT_TRUE(back.source.variable_rate);
  EXPECT_EQ(back.source.frame_rate, "30000/1001");
  EXPECT_EQ(back.source.duration, "00:01:30");
  EXPECT_EQ(state.items[1].state, TItemState::Finished);
  EXPECT_EQ(state.items[1].output, "/out/done.mp4");
  // Only a log's tail is kept.
  EXPECT_LT(state.items[1].log.size(), 5000u);
  EXPECT_TRUE(state.items[1].log.ends_with("the end"));
  EXPECT_EQ(state.items[2].state, TItemState::Failed);
  EXPECT_EQ(state.items[2].details, failed.details);
  // A row that was converting waits to go on.
  EXPECT_EQ(state.items[3].state, TItemState::Waiting);
  EXPECT_EQ(state.items[4].state, TItemState::Stopped);
  EXPECT_FALSE(state.items[4].checked);
  EXPECT_EQ(state.items[4].not_added, "cannot be read");
  EXPECT_EQ(state.dvd.sources, std::vector<std::string>{"/dvd/VIDEO_TS/VTS_01_0.IFO"});
  EXPECT_FALSE(state.dvd.title_view);
}

TEST(JournalTest, WhatIsNotAJournalIsNotRead) {
  TJournalState state;
  // Rejected in turn: empty text, a cut-off object, an array, another journal's name, and an
  // unknown version.
  for (const char* text : {"", "{", "[]", R"({"journal": "other", "version": 1})",
                           R"({"journal": "framepress queue", "version": 99})"})
    EXPECT_FALSE(ReadJournalText(text, state)) << text;
}

}  // namespace
}  // namespace fp
