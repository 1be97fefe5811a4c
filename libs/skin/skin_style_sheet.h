// The skin's colours as a Qt style sheet for the ordinary controls that lie
// on a skinned window or open from it: lists, drop-down lists, edit fields,
// menus, the progress bar and the secondary windows.
#pragma once

#include <QString>

#include "skin/skin_file.h"

namespace skin {

// Roles the skin does not set keep calm light defaults.
QString BuildStyleSheet(const TControlLook& controls);

}  // namespace skin
