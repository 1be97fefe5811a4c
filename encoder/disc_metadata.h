// What a DVD title carries beside its pictures and sound, put the way ffmpeg
// writes it into another container: the chapters' starts and the streams'
// languages.
#pragma once

#include <string>
#include <vector>

namespace encoder {

// The ISO 639-2 code (the bibliographic one, which Matroska and MP4 take)
// of the two-letter code a disc gives a stream ("en" gives "eng", "de"
// "ger", and the disc-era "iw" "heb"); "" for a code that is none.
std::string LanguageCode(const std::string& two_letters);

// The chapters as an input for ffmpeg ("-f ffmetadata -i data:..."), one
// named "Chapter N" at each start, in seconds; each ends where the next
// starts and the last at end (when end is not after it: where it starts).
std::vector<std::string> ChapterInput(const std::vector<double>& starts, double end);

// Parses "-chapters" ("0,3,6.04"): times in seconds from 0, rising. False
// for a list that is not one.
bool ParseChapterStarts(const std::string& text, std::vector<double>& starts);

}  // namespace encoder
