// File names as the system holds them: bytes, not necessarily UTF-8 (a
// Latin-1 name from an old archive), and relative names resolved against a
// working folder that the system may be unable to name.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace fp {

// A path as widget text. Bytes that are not UTF-8 ride as the lone
// surrogates U+DC80..U+DCFF (shown as a replacement character), so that
// PathBytes gives the same bytes back; Qt's own conversion would make
// them U+FFFD and lose them.
QString PathText(std::string_view path);
std::string PathBytes(const QString& text);

// A path that a Qt dialog or model named, as the file's own bytes. Qt
// names a file whose name is not UTF-8 with U+FFFD in it; where the path
// does not exist as given, each such name is looked up in its folder (the
// one entry that Qt would show so). Unchanged when nothing matches.
std::string ChosenPathBytes(const QString& path);

// The working folder, or nullopt when the system cannot name it (deeper
// than its path limit, or removed).
std::optional<std::string> CurrentFolder();

// path made absolute against the working folder, or nullopt when it is
// relative and that cannot be done (then TooDeepText says why). An
// absolute path is returned as given.
std::optional<std::string> AbsoluteFromHere(const std::string& path);

// Why a relative path cannot be used here.
std::string TooDeepText(const std::string& path);

}  // namespace fp
