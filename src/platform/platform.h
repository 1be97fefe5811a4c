// The operating-system layer. Everything else reaches the machine through it:
// - processes started without a shell, in a process group of their own (process.h)
// - worker threads with a blocking call into the UI thread (tthread.h)
// - MulDiv (muldiv.h)
// - INI files with the Windows profile semantics, replaced atomically (ini_file.h)
// - the executable's name as started and its folder (program_info.h)
// - shell actions and modal dialogs behind injected interfaces, with Qt
//   implementations for the program (shell.h, qt_shell.h, dialogs.h,
//   qt_dialogs.h); the tests' recording fakes live with the tests
#pragma once

#include "platform/dialogs.h"
#include "platform/ini_file.h"
#include "platform/muldiv.h"
#include "platform/process.h"
#include "platform/program_info.h"
#include "platform/qt_dialogs.h"
#include "platform/qt_shell.h"
#include "platform/shell.h"
#include "platform/tthread.h"
