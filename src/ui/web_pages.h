// The maker's pages, opened from the help menu and the About window.
#pragma once

#include <string>

namespace fp {

inline constexpr const char* kHomePage = "https://framepress.org/";
inline constexpr const char* kContactPage = "https://framepress.org/contact/";

// What a person is told when no browser could be started for a page.
inline std::string NoBrowserText(const std::string& url) {
  return "No web browser could be opened for " + url +
         ". Open that address in a browser yourself, or set a default browser for this desktop.";
}

}  // namespace fp
