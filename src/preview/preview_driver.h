// The preview in the main window: the Play, Pause and Stop commands, the
// file and DVD preview runs, the time text and the play bar, the seek by
// dragging the bar and the stop at the item's end.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>

#include "preview/play_state.h"
#include "preview/preview_library.h"

class QWidget;

namespace fp {

// What a row plays: the window tells, so each edition says what its rows are.
struct TPreviewItem {
  std::string source;    // a file path or a DVD source address ("" when there is none)
  std::string duration;  // "hh:mm:ss"; unreadable: play to the real end
  std::string name;      // how messages name the item
};

// The window's side of the preview.
struct TPreviewHost {
  TPlayState* state = nullptr;
  QWidget* pane = nullptr;            // pl_play
  QTimer* end_timer = nullptr;        // Timer1
  std::function<bool()> file_mode;    // the edition plays files, not DVD items
  std::function<int()> selected_row;  // the first selected row, -1 for none
  std::function<TPreviewItem(int row)> item_of;
  std::function<void(int row, const QString& text)> set_status;
  std::function<void(const QString& text)> set_play_time;
  std::function<void(int position)> set_play_bar;
  std::function<int()> play_bar_position;
  std::function<void(const std::string& text)> warn;
  std::function<void(const std::string& text)> hint;
};

class TPreviewDriver : public QObject {
 public:
  TPreviewDriver(TPreviewHost host, IPreviewLibrary& library);

  void PlayCommand();
  void PauseCommand();
  void StopCommand();
  void PlayBarMouseDown();
  void PlayBarMouseUp();
  // The position callback: p in seconds, in the stream's time base.
  void OnPosition(double p);
  void Timer1Timer();
  // A subtitle chosen for a DVD row ("0x20", "0" for none): the row's
  // preview, when it plays, shows it at once.
  void SubtitleChosen(int row, const std::string& subtitle_id);

  // How long the slider leaves the callback alone after a seek.
  static constexpr int kSeekHoldMs = 300;

 private:
  std::string RunFilePreview(const TPreviewItem& item);
  std::string RunDvdPreview(const TPreviewItem& item);
  void StartRun(const TPreviewItem& item);
  void EndRun();
  bool CanSeek() const;

  TPreviewHost host_;
  IPreviewLibrary& library_;
  QTimer seek_hold_;
  int playing_row_ = -1;
  bool start_pending_ = false;
  int start_offset_ = 0;
  int elapsed_ = 0;
  int duration_ = 0;
};

}  // namespace fp
