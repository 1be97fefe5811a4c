// make bench: listing a DVD through the main window, item by item, against
// libdvdread's own reading of the same .ifo files.
#pragma once

#include <string>

namespace fp::bench {

// Prints "list a DVD, chapter view: ... ms per item (limit 5 ms)" beside
// libdvdread's time per item; false over the limit or when a run failed.
bool CompareDvdList(const std::string& app_probe);

}  // namespace fp::bench
