// The choices typed on the command line, found in a profile's option lists,
// and the lists as --list-profiles shows them.
#pragma once

#include <array>
#include <string>

#include "batch/batch_arguments.h"
#include "profiles/option_lists.h"

namespace fp {

// The options that choose in the four lists, and the lists, in one order.
inline constexpr std::array<const char*, 4> kChoiceOptions = {"--size", "--quality", "--audio",
                                                              "--channels"};
std::array<const TOptionList*, 4> ListsInOrder(const TOptionLists& lists);
std::array<TOptionList*, 4> ListsInOrder(TOptionLists& lists);

// The position a typed choice names: its number as listed (from 1), its
// whole text, or a word of it ("640x480", "vga", "normal"), in any letter
// case; -1 when no entry, or more than one, fits.
int FindChoice(const TOptionList& list, const std::string& wanted);

// The lists' entries numbered from 1, the chosen one marked:
// "1 320x240, 2 640x480 *, 3 The original width and height".
std::string ChoiceLine(const TOptionList& list);

// The chosen entries of the lists one can choose in:
// "size 320x240, quality Normal, audio Normal, channels Stereo".
std::string ChosenText(const TOptionLists& lists);

// Puts the request's typed choices into the profile's lists; the error text
// when one does not fit (empty when all did).
std::string ApplyTypedChoices(const TBatchRequest& request, TOptionLists& lists);

}  // namespace fp
