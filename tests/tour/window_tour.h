// Every window of the program in every state a person meets: both editions
// empty and with sources, the profile picker on each category and sub-panel,
// a running and a failed conversion, the menus, and the secondary windows.
// Dialogs and the shell are faked; the encoder is a script that answers at
// once, so the tour needs neither clips nor a person.
#pragma once

#include <QSize>
#include <QString>
#include <functional>

class QWidget;

namespace fp::tour {

// Called once per window shown in a scene, while the scene is on screen;
// scene names are short and fit for file names ("file-list", "about").
using TVisit = std::function<void(const QString& scene, QWidget* window)>;

// The main window's least size, and a larger one that it is also toured at.
inline constexpr QSize kLeastSize(750, 540);
inline constexpr QSize kLargeSize(1280, 800);

// Builds each scene in turn, the main window made window_size large; returns
// false, with why, when one cannot be built (the DVD fixture could not be
// made, for instance).
bool Walk(const TVisit& visit, QString* why = nullptr, QSize window_size = kLeastSize);

}  // namespace fp::tour
