#include "preview_play.h"

#include <mpv/client.h>
#include <mpv/render.h>
#include <sys/resource.h>

#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "preview/preview.h"

namespace probe {
namespace {

// The pane's size in the main window.
constexpr int kPaneWidth = 176, kPaneHeight = 137;
constexpr double kFps = 25;

double CpuSeconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

int PreviewPlay(const char* clip, double seconds) {
  QWidget pane;
  pane.resize(kPaneWidth, kPaneHeight);
  pane.show();
  preview::InitPreviewWindow(&pane, kPaneWidth, kPaneHeight);
  // Frames are due from the first shown position to the last.
  double first = -1, last = -1;
  preview::SetEventFuntion([&](double p) {
    if (first < 0) first = p;
    last = p;
  });
  QTimer::singleShot(static_cast<int>(seconds * 1000), [] { preview::Stop(); });
  const double cpu = CpuSeconds(), wall = Now();
  const std::string error = preview::Play(clip);
  const double used = CpuSeconds() - cpu, took = Now() - wall;
  const int shown = preview::FramesShown();
  preview::DestroyPreviewWindow();
  if (!error.empty() || first < 0) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("%d %d %.3f %.3f\n", shown, static_cast<int>((last - first) * kFps) + 1, used, took);
  return 0;
}

// mpv as a player run for the clip: made, given its options and played
// for the given time, its CPU counted from its making to its end.
class TMpvRun {
 public:
  TMpvRun(std::initializer_list<const char*> options) : cpu_(CpuSeconds()), wall_(Now()) {
    std::setlocale(LC_NUMERIC, "C");
    mpv_ = mpv_create();
    for (const char* option : options) {
      const std::string text = option;
      const size_t eq = text.find('=');
      mpv_set_option_string(mpv_, text.substr(0, eq).c_str(), text.substr(eq + 1).c_str());
    }
  }
  ~TMpvRun() {
    if (mpv_) mpv_terminate_destroy(mpv_);
  }
  mpv_handle* Handle() const { return mpv_; }
  bool Start(const char* clip) {
    if (mpv_initialize(mpv_) < 0) return false;
    const char* args[] = {"loadfile", clip, nullptr};
    return mpv_command(mpv_, args) >= 0;
  }
  // False once the file has ended or failed; waits up to wait seconds for
  // the first event.
  bool Playing(double wait = 0) {
    for (mpv_event* event = mpv_wait_event(mpv_, wait); event->event_id != MPV_EVENT_NONE;
         event = mpv_wait_event(mpv_, 0))
      if (event->event_id == MPV_EVENT_SHUTDOWN || event->event_id == MPV_EVENT_END_FILE)
        ended_ = true;
    return !ended_;
  }
  // Ends mpv and prints the CPU and wall seconds since the making.
  void Report(int frames) {
    mpv_terminate_destroy(mpv_);
    mpv_ = nullptr;
    if (frames >= 0) std::printf("%d ", frames);
    std::printf("%.3f %.3f\n", CpuSeconds() - cpu_, Now() - wall_);
  }

 private:
  double cpu_, wall_;
  mpv_handle* mpv_ = nullptr;
  bool ended_ = false;
};

int NullPlay(const char* clip, double seconds) {
  TMpvRun run({"vo=null", "ao=null", "config=no", "terminal=no", "idle=no"});
  const double end = Now() + seconds;
  if (!run.Start(clip)) return 1;
  while (Now() < end && run.Playing(std::max(0.0, end - Now()))) {
  }
  run.Report(-1);
  return 0;
}

int SoftwarePlay(const char* clip, double seconds) {
  TMpvRun run({"vo=libmpv", "ao=null", "config=no", "terminal=no", "idle=no"});
  const double end = Now() + seconds;
  if (!run.Start(clip)) return 1;
  mpv_render_param create[] = {
      {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
      {MPV_RENDER_PARAM_INVALID, nullptr},
  };
  mpv_render_context* render = nullptr;
  if (mpv_render_context_create(&render, run.Handle(), create) < 0) return 1;
  // Woken by a frame due or by an event, as a player's loop is.
  struct TWake {
    std::mutex mutex;
    std::condition_variable woken;
    bool due = false;
  } wake;
  auto on_wake = [](void* context) {
    auto* w = static_cast<TWake*>(context);
    {
      std::lock_guard<std::mutex> lock(w->mutex);
      w->due = true;
    }
    w->woken.notify_one();
  };
  mpv_render_context_set_update_callback(render, on_wake, &wake);
  mpv_set_wakeup_callback(run.Handle(), on_wake, &wake);
  // The pane's size, in the format and line length the preview draws in.
  const size_t stride = (kPaneWidth * 4 + 63) / 64 * 64;
  std::vector<unsigned char> pixels(stride * kPaneHeight + 64);
  unsigned char* target =
      pixels.data() + (64 - reinterpret_cast<uintptr_t>(pixels.data()) % 64) % 64;
  int size[2] = {kPaneWidth, kPaneHeight};
  int frames = 0;
  while (Now() < end && run.Playing()) {
    {
      std::unique_lock<std::mutex> lock(wake.mutex);
      wake.woken.wait_for(lock, std::chrono::duration<double>(std::max(0.0, end - Now())),
                          [&] { return wake.due; });
      wake.due = false;
    }
    if (!(mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME)) continue;
    size_t line = stride;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("bgr0")},
        {MPV_RENDER_PARAM_SW_STRIDE, &line},
        {MPV_RENDER_PARAM_SW_POINTER, target},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(render, params) >= 0) ++frames;
  }
  mpv_set_wakeup_callback(run.Handle(), nullptr, nullptr);
  mpv_render_context_free(render);
  run.Report(frames);
  return 0;
}

}  // namespace probe
