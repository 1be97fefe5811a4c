// The user's home folder, the same for every part of the program.
#pragma once

namespace fp {

// Sets HOME from the user's account when it is unset or empty (a service, a
// cron job, `env -i`), so that Qt's home and standard folders find the home
// that the settings are read from. Call from main before any Qt object.
void SettleHomeVariable();

}  // namespace fp
