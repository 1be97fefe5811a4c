// What text subtitles are written in, and what travels with them.
//
// Matroska and MP4 hold subtitle text as UTF-8, and ffmpeg's subtitle decoders
// drop any event that is not. Files from older tools are often Latin-1 or
// Windows-1252, so the encoding is told from the bytes, by this rule:
//   1. a UTF-16 byte order mark first: UTF-16 (ffmpeg's text readers turn it
//      into UTF-8 themselves);
//   2. the whole text valid UTF-8 (a leading byte order mark is dropped by
//      ffmpeg's readers): UTF-8;
//   3. else any of 0x80-0x9F, every one of them a character of Windows-1252:
//      Windows-1252 (Latin-1 has only control codes there; Windows-1252 has
//      its curly quotes, dashes and the euro sign);
//   4. else Latin-1.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace encoder {

enum class TTextCharset { Utf8, Utf16, Windows1252, Latin1 };

// Judges text fed in pieces, each piece whole (a subtitle event, a file).
class TCharsetJudge {
 public:
  void Feed(std::string_view bytes);
  TTextCharset Charset() const;
  // True once more text cannot change the answer.
  bool Settled() const;

 private:
  bool first_ = true;
  bool utf16_ = false;
  bool invalid_utf8_ = false;
  bool c1_ = false;           // a byte in 0x80-0x9F
  bool not_windows_ = false;  // one that Windows-1252 leaves undefined
};

TTextCharset JudgeCharset(std::string_view bytes);

// The name ffmpeg's decoders take (-sub_charenc, the subtitles filter's
// charenc), or "" when the text needs no conversion.
std::string ConversionCharset(TTextCharset charset);

// The encoding of a subtitle file; UTF-8 when it cannot be read.
TTextCharset SubtitleFileCharset(const std::string& path);

// The encoding of the text track stream of the file at path, judged on its
// events; UTF-8 when it cannot be read.
TTextCharset SubtitleTrackCharset(const std::string& path, int stream);

// True for text subtitle codecs whose encoding is the file's own choice
// (SubRip, ASS ...); mov_text and WebVTT are UTF-8 by their definition.
bool TextOfAnyCharset(const std::string& codec);

// The streams of the file at path that are attached fonts.
std::vector<int> FontAttachments(const std::string& path);

}  // namespace encoder
