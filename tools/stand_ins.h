// The main window's skin with plain stand-ins for the ordinary controls at
// their places, shared by the preview tools.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include "skin/skin.h"

class QComboBox;
class QFrame;
class QWidget;

namespace stand_ins {

// Puts the shipped skin's main form on the window; false, with the reason on
// stderr after tool's name, when the skin cannot be used.
bool ApplyMainSkin(skin::TSkin& skin, QWidget* window, const QString& file, const char* tool);

skin::ISkinObject* Find(skin::TSkin& skin, QWidget* window, const QString& name);
void Show(skin::TSkin& skin, QWidget* window, const char* name, bool visible);
// Shows the skin objects of one edition and hides the other's.
void ShowEdition(skin::TSkin& skin, QWidget* window, bool title_mode);
void SetText(skin::TSkin& skin, QWidget* window, const char* name, const QString& text);

QComboBox* List(QWidget* window, const QRect& place, const QStringList& items);
// The output folder field, with "browse" and "open" after it as the program places them.
void PlaceOutput(skin::TSkin& skin, QWidget* window, const QRect& field);
// The source list with a few sample rows, and the progress bar under it.
void AddSourceList(QWidget* window, bool title_mode);
// The black preview pane.
QFrame* AddPreview(QWidget* window);

}  // namespace stand_ins
