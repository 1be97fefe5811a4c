// What assistive technology hears of a drop-down list that carries a name:
// the name is its label and the shown entry its value. Qt's own interface
// names a list on Linux by its value, so "Video size" would be read as
// "320x240".
#pragma once

namespace fp {

// Installs, once, the interface of every drop-down list that is not
// editable; call it before the lists are made, since interfaces are kept.
void InstallComboAccessibility();

}  // namespace fp
