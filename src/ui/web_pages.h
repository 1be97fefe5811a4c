// The maker's pages, opened from the help menu and the About window.
#pragma once

namespace fp {

inline constexpr const char* kHomePage = "https://framepress.org/";
inline constexpr const char* kContactPage = "https://framepress.org/contact/";

}  // namespace fp
