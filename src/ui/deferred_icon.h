// An icon made when it is first drawn or asked about, not when it is set:
// a menu's icons cost the window's start a file read and a decode each,
// and the menus stay closed until the user opens one.
#pragma once

#include <QIcon>
#include <functional>

namespace fp {

// Stands for make() in every way an icon is used (pixmaps at any size and
// device pixel ratio, sizes, null or not); make runs once, at first use.
QIcon DeferredIcon(std::function<QIcon()> make);

}  // namespace fp
