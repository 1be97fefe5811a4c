// Shared main of the test programs: Qt runs offscreen so no test needs a display.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <clocale>
#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Tests never touch the user's own settings.
  QTemporaryDir config_home;
  setenv("XDG_CONFIG_HOME", config_home.path().toUtf8().constData(), 1);
  // Nor the list a window keeps to find again after a crash.
  QTemporaryDir state_home;
  setenv("XDG_STATE_HOME", state_home.path().toUtf8().constData(), 1);
  // Previews play silently.
  setenv("FRAMEPRESS_PREVIEW_MPV", "ao=null", 0);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
