#include "preview/preview_driver.h"

#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "convert/encoder_output.h"
#include "platform/muldiv.h"

namespace fp {
namespace {

constexpr int kBarScale = 10000;

// To the nearest whole second, halves to even.
int WholeSeconds(double p) {
  return static_cast<int>(std::nearbyint(p));
}

}  // namespace

TPreviewDriver::TPreviewDriver(TPreviewHost host, IPreviewLibrary& library)
    : host_(std::move(host)), library_(library) {
  seek_hold_.setSingleShot(true);
  seek_hold_.setInterval(kSeekHoldMs);
  connect(&seek_hold_, &QTimer::timeout, this, [this] { host_.state->seek_drag = false; });
  connect(host_.end_timer, &QTimer::timeout, this, &TPreviewDriver::Timer1Timer);
}

void TPreviewDriver::PlayCommand() {
  TPlayState& state = *host_.state;
  const int row = host_.selected_row();
  if (row < 0) return;
  if (state.converting) {
    host_.warn("Please first stop convert!");
    return;
  }
  if (state.paused) PauseCommand();
  if (state.playing) return;
  state.playing = true;
  playing_row_ = row;
  const TPreviewItem item = host_.item_of(row);
  const std::string error = host_.file_mode() ? RunFilePreview(item) : RunDvdPreview(item);
  state.playing = false;
  state.paused = false;
  if (!error.empty()) host_.hint("Cannot play " + item.name + ": " + error);
}

std::string TPreviewDriver::RunFilePreview(const TPreviewItem& item) {
  StartRun(item);
  library_.Seek(0);
  host_.set_status(playing_row_, "Play");
  std::string error = library_.Play(item.source.c_str());
  EndRun();
  host_.set_status(playing_row_, "Stop");
  return error;
}

// A DVD row's status cell keeps its own text: no "Play" or "Stop" here.
std::string TPreviewDriver::RunDvdPreview(const TPreviewItem& item) {
  StartRun(item);
  std::string error = item.source.empty() ? std::string("the row has no DVD address")
                                          : library_.Play(item.source.c_str());
  EndRun();
  return error;
}

void TPreviewDriver::StartRun(const TPreviewItem& item) {
  start_pending_ = true;
  start_offset_ = 0;
  elapsed_ = 0;
  duration_ = HmsToSeconds(item.duration);
  // A drag that outlived the last preview must not hold this one's slider.
  seek_hold_.stop();
  host_.state->seek_drag = false;
  library_.InitPreviewWindow(host_.pane, host_.pane->width(), host_.pane->height());
  library_.SetEventFuntion([this](double p) { OnPosition(p); });
}

void TPreviewDriver::EndRun() {
  // An armed stop belongs to this run, not to the next one.
  host_.end_timer->stop();
  library_.DestroyPreviewWindow();
  host_.set_play_bar(0);
  host_.set_play_time(QString::fromLatin1("00:00:00"));
}

void TPreviewDriver::OnPosition(double p) {
  if (start_pending_ && p > 0) {
    start_pending_ = false;
    start_offset_ = WholeSeconds(p);
  }
  // An unknown duration plays to the real end.
  if (duration_ > 0 && elapsed_ >= duration_) host_.end_timer->start();
  const int e = WholeSeconds(p) - start_offset_;
  if (e == elapsed_) return;
  elapsed_ = e;
  // A seek back past the start offset shows the start.
  host_.set_play_time(QString::fromStdString(TimeText(std::max(e, 0))));
  if (!host_.state->seek_drag && duration_ > 0) host_.set_play_bar(MulDiv(e, kBarScale, duration_));
}

void TPreviewDriver::Timer1Timer() {
  host_.end_timer->stop();
  library_.Stop();
}

void TPreviewDriver::SubtitleChosen(int row, const std::string& subtitle_id) {
  if (!host_.state->playing || row != playing_row_ || host_.file_mode()) return;
  // "0" and anything unreadable show none.
  char* end = nullptr;
  const long id = std::strtol(subtitle_id.c_str(), &end, 16);
  library_.ChooseSubPicture(end && *end == '\0' && id > 0 && id < 0x100 ? static_cast<int>(id) : 0);
}

void TPreviewDriver::PauseCommand() {
  TPlayState& state = *host_.state;
  if (!state.playing) return;
  state.paused = !state.paused;
  library_.Pause();
  host_.set_status(playing_row_, state.paused ? "Pause" : "Play");
}

void TPreviewDriver::StopCommand() {
  library_.Stop();
}

bool TPreviewDriver::CanSeek() const {
  const TPlayState& state = *host_.state;
  return host_.file_mode() && !state.converting && state.playing;
}

void TPreviewDriver::PlayBarMouseDown() {
  if (!CanSeek()) return;
  seek_hold_.stop();
  host_.state->seek_drag = true;
}

void TPreviewDriver::PlayBarMouseUp() {
  if (!CanSeek()) return;
  const int position = host_.play_bar_position();
  library_.Seek(MulDiv(position, duration_, kBarScale) + start_offset_);
  // The slider follows the callback again once the seek has landed.
  seek_hold_.start();
}

}  // namespace fp
