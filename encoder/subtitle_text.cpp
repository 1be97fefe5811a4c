#include "subtitle_text.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "libav.h"
#include "names/utf8.h"
#include "probe.h"

namespace encoder {
namespace {

// A subtitle file larger than this is no subtitle file; it is judged on its
// first bytes.
constexpr std::streamsize kSubtitleFileBytes = 64 << 20;

// The bytes of 0x80-0x9F that Windows-1252 leaves undefined (iconv refuses
// them).
bool UndefinedInWindows1252(unsigned char c) {
  return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// Strict UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool ValidUtf8(std::string_view s) {
  for (size_t i = 0, n; i < s.size(); i += n)
    if ((n = names::Utf8Length(s, i)) == 0) return false;
  return true;
}

bool IsFontName(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* ext : {".ttf", ".otf", ".ttc", ".otc"})
    if (name.ends_with(ext)) return true;
  return false;
}

// font/ttf, font/otf, application/x-truetype-font, application/vnd.ms-opentype,
// application/x-font-ttf and the other names muxers have used.
bool IsFontMimetype(std::string type) {
  std::transform(type.begin(), type.end(), type.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return type.find("font") != std::string::npos || type.find("opentype") != std::string::npos;
}

std::string Tag(const TLibav& av, const AVStream* st, const char* key) {
  const AVDictionaryEntry* e = av.av_dict_get(st->metadata, key, nullptr, 0);
  return e && e->value ? e->value : "";
}

// Opens path for reading its header only; nullptr when it cannot.
AVFormatContext* OpenHeader(const TLibav*& av, const std::string& path) {
  std::string error;
  av = LoadLibav(error);
  if (!av || !NotARegularFile(path).empty()) return nullptr;
  av->av_log_set_level(AV_LOG_QUIET);
  AVFormatContext* ic = nullptr;
  if (av->avformat_open_input(&ic, path.c_str(), nullptr, nullptr) < 0) return nullptr;
  return ic;
}

}  // namespace

void TCharsetJudge::Feed(std::string_view bytes) {
  if (first_ && !bytes.empty()) {
    first_ = false;
    if (bytes.starts_with("\xFF\xFE") || bytes.starts_with("\xFE\xFF")) utf16_ = true;
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  }
  if (utf16_) return;
  if (!invalid_utf8_ && !ValidUtf8(bytes)) invalid_utf8_ = true;
  for (char ch : bytes) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80 || c > 0x9F) continue;
    c1_ = true;
    if (UndefinedInWindows1252(c)) not_windows_ = true;
  }
}

TTextCharset TCharsetJudge::Charset() const {
  if (utf16_) return TTextCharset::Utf16;
  if (!invalid_utf8_) return TTextCharset::Utf8;
  if (c1_ && !not_windows_) return TTextCharset::Windows1252;
  return TTextCharset::Latin1;
}

bool TCharsetJudge::Settled() const {
  return utf16_ || (invalid_utf8_ && not_windows_);
}

TTextCharset JudgeCharset(std::string_view bytes) {
  TCharsetJudge judge;
  judge.Feed(bytes);
  return judge.Charset();
}

std::string ConversionCharset(TTextCharset charset) {
  switch (charset) {
    case TTextCharset::Windows1252:
      return "CP1252";
    case TTextCharset::Latin1:
      return "ISO-8859-1";
    case TTextCharset::Utf8:
    case TTextCharset::Utf16:
      break;
  }
  return {};
}

TTextCharset SubtitleFileCharset(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(static_cast<size_t>(kSubtitleFileBytes), '\0');
  in.read(bytes.data(), kSubtitleFileBytes);
  bytes.resize(static_cast<size_t>(in.gcount()));
  return JudgeCharset(bytes);
}

TTextCharset SubtitleTrackCharset(const std::string& path, int stream) {
  const TLibav* av = nullptr;
  AVFormatContext* ic = OpenHeader(av, path);
  if (!ic) return TTextCharset::Utf8;
  TCharsetJudge judge;
  if (stream >= 0 && static_cast<unsigned>(stream) < ic->nb_streams) {
    // Only the track's packets are wanted; the demuxer skips the rest.
    for (unsigned i = 0; i < ic->nb_streams; ++i)
      ic->streams[i]->discard = static_cast<int>(i) == stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    AVPacket* pkt = av->av_packet_alloc();
    while (!judge.Settled() && av->av_read_frame(ic, pkt) >= 0) {
      if (pkt->stream_index == stream && pkt->data)
        judge.Feed({reinterpret_cast<const char*>(pkt->data), static_cast<size_t>(pkt->size)});
      av->av_packet_unref(pkt);
    }
    av->av_packet_free(&pkt);
  }
  av->avformat_close_input(&ic);
  return judge.Charset();
}

bool TextOfAnyCharset(const std::string& codec) {
  return codec != "mov_text" && codec != "webvtt";
}

std::vector<int> FontAttachments(const std::string& path) {
  const TLibav* av = nullptr;
  AVFormatContext* ic = OpenHeader(av, path);
  std::vector<int> fonts;
  if (!ic) return fonts;
  for (unsigned i = 0; i < ic->nb_streams; ++i) {
    const AVStream* st = ic->streams[i];
    if (st->codecpar->codec_type != AVMEDIA_TYPE_ATTACHMENT) continue;
    const AVCodecID codec = st->codecpar->codec_id;
    if (codec == AV_CODEC_ID_TTF || codec == AV_CODEC_ID_OTF ||
        IsFontMimetype(Tag(*av, st, "mimetype")) || IsFontName(Tag(*av, st, "filename")))
      fonts.push_back(static_cast<int>(i));
  }
  av->avformat_close_input(&ic);
  return fonts;
}

}  // namespace encoder
