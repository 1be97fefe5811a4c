// The main window as a screen reader finds it: on a private X server and a
// private session bus with the accessibility bus, a reader's library
// (pyatspi) walks the tree and listens while keys open the profile picker
// and move in it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/encoder_support.h"
#include "fixtures/fixtures.h"
#include "profiles/picker_shape.h"

namespace fp::e2e {
namespace {

namespace fs = std::filesystem;

constexpr char kBusLauncher[] = "/usr/libexec/at-spi-bus-launcher";
constexpr char kPython[] = "/usr/bin/python3";

// Why this machine cannot run the test, or empty.
std::string Missing() {
  if (!fs::exists(kBusLauncher)) return "at-spi2-core";
  if (Run({kPython, "-c", "import pyatspi"}, {}, 30).status != 0) return "python3-pyatspi";
  for (const char* tool : {"Xvfb", "xdotool", "dbus-run-session"})
    if (Run({"sh", "-c", std::string("command -v ") + tool}, {}, 10).status != 0) return tool;
  return {};
}

TEST(ScreenReader, FindsNamedControlsAndHearsThePickersFocus) {
  if (const std::string missing = Missing(); !missing.empty())
    GTEST_SKIP() << "needs " << missing << " (scripts/deps installs it)";
  const char* script = R"sh(
    work=$1; bin=$2; launcher=$3; shift 3
    Xvfb -displayfd 4 -screen 0 1280x800x24 -nolisten tcp 4>"$work/display" 2>>"$work/xvfb.log" &
    xvfb=$!
    while [ ! -s "$work/display" ] && kill -0 $xvfb 2>/dev/null; do sleep 0.05; done
    export DISPLAY=":$(cat "$work/display")"
    "$launcher" --launch-immediately >"$work/bus.log" 2>&1 &
    bus=$!
    "$bin/framepress" >"$work/app.log" 2>&1 &
    app=$!
    window=
    for i in $(seq 150); do
      window=$(xdotool search --onlyvisible --name '^framepress$' 2>/dev/null | head -n 1)
      [ -n "$window" ] && break
      sleep 0.1
    done
    [ -n "$window" ] && xdotool windowfocus --sync "$window"
    "$@"
    rc=$?
    kill $app $bus $xvfb 2>/dev/null
    wait
    [ $rc -ne 0 ] && cat "$work/app.log"
    exit $rc
  )sh";
  TScratchDir home;
  fs::create_directory(home / "runtime");
  fs::permissions(home / "runtime", fs::perms::owner_all);
  std::string categories;
  for (const picker::TCategoryDef& category : picker::Categories())
    categories += (categories.empty() ? "" : "|") + std::string(category.caption);
  // A first run opens the picker on today's formats; down to Android, into
  // its panel, down one, back to the column, and Escape.
  const std::string heard =
      "New Formats@Profile categories|Android@Profile categories|"
      "Android Phone 720p H.264 Video(*.mp4)@Android|"
      "Android Phone 1080p H.264 Video(*.mp4)@Android|Android@Profile categories";
  const TEnv env = {{"HOME", home.path()},
                    {"XDG_CONFIG_HOME", home / "config"},
                    {"XDG_STATE_HOME", home / "state"},
                    {"XDG_RUNTIME_DIR", home / "runtime"},
                    {"QT_QPA_PLATFORM", "xcb"},
                    {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1"},
                    {"FRAMEPRESS_PREVIEW_MPV", "ao=null"}};
  const TRunResult r =
      e2e::Run({"dbus-run-session", "--", "bash", "-c", script, "bash", home.path(),
           fixtures::BinDir(), kBusLauncher, kPython, FP_SOURCE_DIR "/tests/e2e/atspi_check.py",
           "framepress", categories, "Down Right Down Left Escape", heard},
          env, 120);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("\nOK"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace fp::e2e
