#include "preview_play.h"

#include <mpv/client.h>
#include <sys/resource.h>

#include <QTimer>
#include <QWidget>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <thread>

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

int NullPlay(const char* clip, double seconds) {
  std::setlocale(LC_NUMERIC, "C");
  mpv_handle* mpv = mpv_create();
  for (const char* option : {"vo=null", "ao=null", "config=no", "terminal=no", "idle=no"}) {
    const std::string text = option;
    const size_t eq = text.find('=');
    mpv_set_option_string(mpv, text.substr(0, eq).c_str(), text.substr(eq + 1).c_str());
  }
  if (mpv_initialize(mpv) < 0) return 1;
  const double cpu = CpuSeconds(), wall = Now();
  const char* args[] = {"loadfile", clip, nullptr};
  mpv_command(mpv, args);
  const double end = wall + seconds;
  while (Now() < end) {
    mpv_event* event = mpv_wait_event(mpv, end - Now());
    if (event->event_id == MPV_EVENT_SHUTDOWN || event->event_id == MPV_EVENT_END_FILE) break;
  }
  mpv_terminate_destroy(mpv);
  std::printf("%.3f %.3f\n", CpuSeconds() - cpu, Now() - wall);
  return 0;
}

}  // namespace probe
