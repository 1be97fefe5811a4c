// One player at a time: the video window, the mpv handle of the running
// Play, and the nested event loop that Play runs.
#include <mpv/client.h>

#include <QEventLoop>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dvd_source.h"
#include "mpv_nodes.h"
#include "preview.h"
#include "sub_pictures.h"
#include "video_view.h"
#include "waker.h"

namespace preview {
namespace {

// How far before mpv's reading a newly chosen sub-picture stream is read.
constexpr int64_t kSubPictureLead = 4 << 20;

enum TReply : uint64_t { kTrackList = 1, kRotate, kPreloaded };

// How often the position is read while no frame is drawn (sound alone, a
// pause): each drawn frame reads it too.
constexpr int kPositionMs = 250;

struct TSet {
  const char* name;
  const char* value;
};

// A player that plays what it is given and nothing of its own: no user
// configuration, no scripts, no key bindings, no terminal.
// The filter that shows a picture stored with a clockwise display rotation
// upright, as a player would.
const char* UprightFilter(int64_t clockwise) {
  switch ((clockwise % 360 + 360) % 360) {
    case 90:
      return "lavfi=[transpose=clock]";
    case 180:
      return "lavfi=[hflip,vflip]";
    case 270:
      return "lavfi=[transpose=cclock]";
    default:
      return "";
  }
}

constexpr TSet kOptions[] = {
    {"vo", "libmpv"},
    // The software renderer cannot turn a picture (mpv aborts on a phone's
    // portrait clip); a filter turns it instead, see UprightFilter.
    {"video-rotate", "no"},
    // The desktop's audio output, or silence where there is none.
    {"audio-fallback-to-null", "yes"},
    {"audio-client-name", "Framepress"},
    {"audio-display", "no"},
    {"hwdec", "no"},
    {"config", "no"},
    {"load-scripts", "no"},
    {"ytdl", "no"},
    // mpv's built-in scripts (statistics page, console, conditional
    // profiles) answer keys and profiles we never give; left on, each runs
    // a script thread through the whole playback.
    {"load-stats-overlay", "no"},
    {"load-osd-console", "no"},
    {"load-auto-profiles", "no"},
    {"terminal", "no"},
    {"input-default-bindings", "no"},
    {"osd-level", "0"},
    {"sub-auto", "no"},
    {"audio-file-auto", "no"},
    {"keep-open", "no"},
    {"idle", "yes"},
};

// A picture up to this size decodes on one thread: in a pane this small,
// handing frames between decoding threads costs more than it gives.
constexpr int64_t kOneThreadPixels = 1280 * 720;

// True when every picture track of the file is small enough for one
// decoding thread.
bool OneDecodingThread(mpv_handle* mpv) {
  mpv_node tracks;
  if (mpv_get_property(mpv, "track-list", MPV_FORMAT_NODE, &tracks) < 0) return false;
  bool small = tracks.format == MPV_FORMAT_NODE_ARRAY;
  for (int i = 0; small && i < tracks.u.list->num; ++i) {
    const mpv_node& track = tracks.u.list->values[i];
    if (!Is(track, "type", "video") || FlagField(track, "albumart")) continue;
    const int64_t w = IntField(track, "demux-w"), h = IntField(track, "demux-h");
    small = w > 0 && h > 0 && w * h <= kOneThreadPixels;
  }
  mpv_free_node_contents(&tracks);
  return small;
}

// The same deinterlacer as the conversions (bwdif, one picture per picture).
const char* DeinterlaceFilter(TDeinterlace mode) {
  switch (mode) {
    case TDeinterlace::Flagged:
      return "lavfi=[bwdif=mode=send_frame:deint=interlaced]";
    case TDeinterlace::Always:
      return "lavfi=[bwdif=mode=send_frame:deint=all]";
    case TDeinterlace::Never:
      break;
  }
  return nullptr;
}

class TPlayer {
 public:
  void SetDeinterlace(TDeinterlace mode) { deinterlace_ = mode; }

  void Init(QWidget* window, int width, int height) {
    Destroy();
    view_ = new TVideoView(window);
    view_->setGeometry(0, 0, width, height);
    view_->show();
  }

  void Destroy() {
    if (view_) delete view_.data();
    view_ = nullptr;
  }

  void SetCallback(TPositionCallback callback) { callback_ = std::move(callback); }

  void Seek(int seconds) {
    if (!mpv_) {
      start_ = seconds;
      return;
    }
    const std::string to = std::to_string(seconds);
    const char* args[] = {"seek", to.c_str(), "absolute", nullptr};
    mpv_command_async(mpv_, 0, args);
  }

  void Pause() {
    if (!mpv_) return;
    const char* args[] = {"cycle", "pause", nullptr};
    mpv_command_async(mpv_, 0, args);
  }

  void Stop() {
    if (loop_) loop_->quit();
  }

  int FramesShown() const { return view_ ? view_->FramesShown() : 0; }

  void ChooseSubPicture(int id) {
    if (!mpv_ || !dvd_ || id == (subs_ ? subs_->Id() : 0)) return;
    subs_.reset();
    if (id != 0) {
      // Read from a little before where mpv reads, so that what shows now
      // comes first.
      int64_t at = 0;
      mpv_get_property(mpv_, "stream-pos", MPV_FORMAT_INT64, &at);
      subs_ = std::make_unique<TSubPictures>(*dvd_, id, at - kSubPictureLead);
    }
    if (view_) view_->Redraw();
  }

  std::string Play(const std::string& source) {
    if (mpv_) return "a preview is playing already";
    if (!view_) return "there is no preview window";
    std::optional<TDvdSource> dvd;
    if (vts::IsAddress(source)) {
      dvd = OpenDvdSource(source);
      if (!dvd->error.empty()) return dvd->error;
    }
    std::string error = Start(source, dvd ? &*dvd : nullptr);
    if (error.empty()) {
      QEventLoop loop;
      loop_ = &loop;
      if (!ended_) loop.exec();
      loop_ = nullptr;
      error = error_;
    }
    Finish();
    return error;
  }

 private:
  std::string Start(const std::string& source, const TDvdSource* dvd) {
    error_.clear();
    last_log_.clear();
    ended_ = false;
    position_ = 0;
    dvd_ = dvd ? std::optional<vts::TAddress>(dvd->address) : std::nullopt;
    tracks_chosen_ = !dvd;
    // mpv refuses to start under a locale that writes numbers its own way.
    std::setlocale(LC_NUMERIC, "C");
    mpv_ = mpv_create();
    if (!mpv_) return "the player cannot start";
    for (const TSet& o : kOptions) mpv_set_option_string(mpv_, o.name, o.value);
    if (const char* filter = DeinterlaceFilter(deinterlace_))
      mpv_set_option_string(mpv_, "vf", filter);
    SetOptionsFromEnvironment();
    mpv_set_option_string(mpv_, "start", std::to_string(start_).c_str());
    start_ = 0;
    if (dvd) {
      AddVtsProtocol(mpv_);
      const std::string probe = std::to_string(dvd->probe_bytes);
      mpv_set_option_string(mpv_, "demuxer-lavf-format", "mpeg");
      mpv_set_option_string(mpv_, "demuxer-lavf-probesize", probe.c_str());
      mpv_set_option_string(mpv_, "demuxer-lavf-analyzeduration", "100");
      mpv_set_option_string(mpv_, "sid", "no");
      if (dvd->address.audio_id == 0) mpv_set_option_string(mpv_, "aid", "no");
    }
    if (mpv_initialize(mpv_) < 0) return "the player cannot start";
    mpv_request_log_messages(mpv_, "error");
    waker_ = std::make_unique<TWaker>([this] { Woken(); });
    if (!view_->Attach(mpv_, [this] { waker_->Wake(); }))
      return "the player cannot draw into the window";
    if (dvd) {
      if (dvd->address.subpicture_id != 0)
        subs_ = std::make_unique<TSubPictures>(dvd->address, dvd->address.subpicture_id, 0);
      view_->SetOverlay([this](QImage& frame) { DrawSubPicture(frame); });
    }
    // Read rather than observed: an observed position wakes this thread
    // once more for every frame, beside the frame itself.
    position_timer_ = std::make_unique<QTimer>();
    position_timer_->setInterval(kPositionMs);
    QObject::connect(position_timer_.get(), &QTimer::timeout, [this] { ReadPosition(); });
    position_timer_->start();
    mpv_observe_property(mpv_, kRotate, "current-tracks/video/demux-rotation", MPV_FORMAT_INT64);
    if (dvd) mpv_observe_property(mpv_, kTrackList, "track-list", MPV_FORMAT_NONE);
    // Before the decoders are made, when the tracks' sizes are known.
    mpv_hook_add(mpv_, kPreloaded, "on_preloaded", 0);
    mpv_set_wakeup_callback(mpv_, &TPlayer::OnWakeup, this);
    const char* args[] = {"loadfile", source.c_str(), nullptr};
    if (mpv_command(mpv_, args) < 0) return "the player does not take it";
    return "";
  }

  // "name=value;name=value" from FRAMEPRESS_PREVIEW_MPV, over ours.
  void SetOptionsFromEnvironment() {
    const char* text = std::getenv("FRAMEPRESS_PREVIEW_MPV");
    std::string_view rest = text ? text : "";
    while (!rest.empty()) {
      const size_t end = std::min(rest.find(';'), rest.size());
      const std::string_view pair = rest.substr(0, end);
      rest.remove_prefix(std::min(end + 1, rest.size()));
      const size_t eq = pair.find('=');
      if (eq == std::string_view::npos) continue;
      mpv_set_option_string(mpv_, std::string(pair.substr(0, eq)).c_str(),
                            std::string(pair.substr(eq + 1)).c_str());
    }
  }

  void Finish() {
    if (view_) {
      view_->Detach();
      view_->SetOverlay(nullptr);
    }
    subs_.reset();
    stream_start_.reset();
    position_timer_.reset();
    if (mpv_) mpv_terminate_destroy(mpv_);
    mpv_ = nullptr;
    waker_.reset();
  }

  // On mpv's threads: only hand the work to the UI thread.
  static void OnWakeup(void* context) { static_cast<TPlayer*>(context)->waker_->Wake(); }

  void Woken() {
    DrainEvents();
    if (view_ && view_->RenderDue()) ReadPosition();
  }

  void ReadPosition() {
    double position = 0;
    if (!mpv_ || ended_ || mpv_get_property(mpv_, "time-pos", MPV_FORMAT_DOUBLE, &position) < 0 ||
        position == position_)
      return;
    position_ = position;
    if (callback_) callback_(position_);
  }

  void DrainEvents() {
    while (mpv_ && !ended_) {
      mpv_event* event = mpv_wait_event(mpv_, 0);
      if (event->event_id == MPV_EVENT_NONE) break;
      Handle(*event);
    }
  }

  void Handle(const mpv_event& event) {
    switch (event.event_id) {
      case MPV_EVENT_PROPERTY_CHANGE: {
        auto* p = static_cast<mpv_event_property*>(event.data);
        if (event.reply_userdata == kRotate && p->format == MPV_FORMAT_INT64)
          mpv_set_property_string(mpv_, "vf", UprightFilter(*static_cast<int64_t*>(p->data)));
        else if (event.reply_userdata == kTrackList && !tracks_chosen_ && dvd_)
          tracks_chosen_ = ChooseDvdTracks(mpv_, *dvd_);
        break;
      }
      case MPV_EVENT_HOOK: {
        auto* hook = static_cast<mpv_event_hook*>(event.data);
        if (event.reply_userdata == kPreloaded && OneDecodingThread(mpv_))
          mpv_set_property_string(mpv_, "vd-lavc-threads", "1");
        mpv_hook_continue(mpv_, hook->id);
        break;
      }
      case MPV_EVENT_LOG_MESSAGE: {
        auto* m = static_cast<mpv_event_log_message*>(event.data);
        last_log_ = m->text;
        while (!last_log_.empty() && (last_log_.back() == '\n' || last_log_.back() == ' '))
          last_log_.pop_back();
        break;
      }
      case MPV_EVENT_END_FILE: {
        auto* e = static_cast<mpv_event_end_file*>(event.data);
        if (e->reason == MPV_END_FILE_REASON_ERROR)
          error_ = last_log_.empty() ? mpv_error_string(e->error) : last_log_;
        End();
        break;
      }
      case MPV_EVENT_SHUTDOWN:
        End();
        break;
      default:
        break;
    }
  }

  // The sub-picture shown at the frame's time, over the picture's place in
  // the window.
  void DrawSubPicture(QImage& frame) {
    if (!subs_ || !mpv_) return;
    // mpv counts time from the stream's start; the pictures keep its clock.
    if (!stream_start_) {
      double start = 0;
      if (mpv_get_property(mpv_, "demuxer-start-time", MPV_FORMAT_DOUBLE, &start) < 0) return;
      stream_start_ = start;
    }
    // The frame's own time: the position read last may be a frame old.
    double position = 0;
    if (mpv_get_property(mpv_, "time-pos", MPV_FORMAT_DOUBLE, &position) < 0) return;
    QImage picture;
    QRect place;
    QSize canvas;
    if (!subs_->At(position + *stream_start_, picture, place, canvas)) return;
    mpv_node osd;
    if (mpv_get_property(mpv_, "osd-dimensions", MPV_FORMAT_NODE, &osd) < 0) return;
    const auto field = [&osd](std::string_view key) {
      if (osd.format == MPV_FORMAT_NODE_MAP)
        for (int i = 0; i < osd.u.list->num; ++i)
          if (key == osd.u.list->keys[i] && osd.u.list->values[i].format == MPV_FORMAT_INT64)
            return static_cast<int>(osd.u.list->values[i].u.int64);
      return 0;
    };
    const QRect video(field("ml"), field("mt"), field("w") - field("ml") - field("mr"),
                      field("h") - field("mt") - field("mb"));
    mpv_free_node_contents(&osd);
    if (video.isEmpty() || canvas.isEmpty()) return;
    const double sx = double(video.width()) / canvas.width();
    const double sy = double(video.height()) / canvas.height();
    const QRectF target(video.x() + place.x() * sx, video.y() + place.y() * sy, place.width() * sx,
                        place.height() * sy);
    QPainter painter(&frame);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, picture);
  }

  void End() {
    ended_ = true;
    if (loop_) loop_->quit();
  }

  QPointer<TVideoView> view_;
  TPositionCallback callback_;
  mpv_handle* mpv_ = nullptr;
  QEventLoop* loop_ = nullptr;
  std::unique_ptr<TWaker> waker_;
  std::unique_ptr<QTimer> position_timer_;
  std::optional<vts::TAddress> dvd_;
  bool tracks_chosen_ = true;
  TDeinterlace deinterlace_ = TDeinterlace::Flagged;
  bool ended_ = false;
  int start_ = 0;
  double position_ = 0;
  std::optional<double> stream_start_;
  std::unique_ptr<TSubPictures> subs_;
  std::string error_;
  std::string last_log_;
};

TPlayer& Player() {
  static TPlayer player;
  return player;
}

}  // namespace

void InitPreviewWindow(QWidget* window, int width, int height) {
  Player().Init(window, width, height);
}

void SetEventFuntion(TPositionCallback callback) {
  Player().SetCallback(std::move(callback));
}

void Seek(int seconds) {
  Player().Seek(seconds);
}

std::string Play(const char* source) {
  return Player().Play(source ? source : "");
}

void Pause() {
  Player().Pause();
}

void Stop() {
  Player().Stop();
}

void ChooseSubPicture(int id) {
  Player().ChooseSubPicture(id);
}

void DestroyPreviewWindow() {
  Player().Destroy();
}

void SetDeinterlace(TDeinterlace mode) {
  Player().SetDeinterlace(mode);
}

int FramesShown() {
  return Player().FramesShown();
}

}  // namespace preview
