#include <QApplication>

#include "app/fm_main.h"
#include "platform/program_info.h"
#include "platform/qt_dialogs.h"

int main(int argc, char** argv) {
  fp::InitProgramInfo(argv[0]);
  QApplication app(argc, argv);
  fp::QtDialogs dialogs;
  fp::TFmMain fm_main(dialogs);
  fm_main.show();
  return app.exec();
}
