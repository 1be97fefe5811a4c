// What assistive technology sees of a skin: the TSkin widget as a pane whose
// children are its shown objects, each with a role (button, slider, text), a
// name, a state and its actions.
#pragma once

namespace skin {

// Installs, once, the factory that gives every TSkin its interface.
void InstallSkinAccessibility();

}  // namespace skin
