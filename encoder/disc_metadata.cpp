/*
 * Turns a DVD title's metadata into what ffmpeg takes: two-letter stream languages become
 * three-letter codes by a linear search of a fixed table, and a "-chapters" list becomes an input.
 * ParseChapterStarts checks and fills the rising start times, which ChapterInput turns into
 * FFMETADATA text with millisecond times. That text is base64-encoded into a data URL, so ffmpeg
 * reads it as a second input with no file on disk.
 */
#include "disc_metadata.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace encoder {
namespace {

// One table row: two is the code matched against the disc's text, three the code returned for it.
struct TLanguageCode {
  std::string_view two;
  std::string_view three;
};

// ISO 639-1 to ISO 639-2/B, with the codes replaced since DVDs were
// specified (iw, in, ji, jw), which discs still carry.
constexpr TLanguageCode kLanguageCodes[] = {
    {"aa", "aar"}, {"ab", "abk"}, {"ae", "ave"}, {"af", "afr"}, {"ak", "aka"}, {"am", "amh"},
    {"an", "arg"}, {"ar", "ara"}, {"as", "asm"}, {"av", "ava"}, {"ay", "aym"}, {"az", "aze"},
    {"ba", "bak"}, {"be", "bel"}, {"bg", "bul"}, {"bh", "bih"}, {"bi", "bis"}, {"bm", "bam"},
    {"bn", "ben"}, {"bo", "tib"}, {"br", "bre"}, {"bs", "bos"}, {"ca", "cat"}, {"ce", "che"},
    {"ch", "cha"}, {"co", "cos"}, {"cr", "cre"}, {"cs", "cze"}, {"cu", "chu"}, {"cv", "chv"},
    {"cy", "wel"}, {"da", "dan"}, {"de", "ger"}, {"dv", "div"}, {"dz", "dzo"}, {"ee", "ewe"},
    {"el", "gre"}, {"en", "eng"}, {"eo", "epo"}, {"es", "spa"}, {"et", "est"}, {"eu", "baq"},
    {"fa", "per"}, {"ff", "ful"}, {"fi", "fin"}, {"fj", "fij"}, {"fo", "fao"}, {"fr", "fre"},
    {"fy", "fry"}, {"ga", "gle"}, {"gd", "gla"}, {"gl", "glg"}, {"gn", "grn"}, {"gu", "guj"},
    {"gv", "glv"}, {"ha", "hau"}, {"he", "heb"}, {"hi", "hin"}, {"ho", "hmo"}, {"hr", "hrv"},
    {"ht", "hat"}, {"hu", "hun"}, {"hy", "arm"}, {"hz", "her"}, {"ia", "ina"}, {"id", "ind"},
    {"ie", "ile"}, {"ig", "ibo"}, {"ii", "iii"}, {"ik", "ipk"}, {"in", "ind"}, {"io", "ido"},
    {"is", "ice"}, {"it", "ita"}, {"iu", "iku"}, {"iw", "heb"}, {"ja", "jpn"}, {"ji", "yid"},
    {"jv", "jav"}, {"jw", "jav"}, {"ka", "geo"}, {"kg", "kon"}, {"ki", "kik"}, {"kj", "kua"},
    {"kk", "kaz"}, {"kl", "kal"}, {"km", "khm"}, {"kn", "kan"}, {"ko", "kor"}, {"kr", "kau"},
    {"ks", "kas"}, {"ku", "kur"}, {"kv", "kom"}, {"kw", "cor"}, {"ky", "kir"}, {"la", "lat"},
    {"lb", "ltz"}, {"lg", "lug"}, {"li", "lim"}, {"ln", "lin"}, {"lo", "lao"}, {"lt", "lit"},
    {"lu", "lub"}, {"lv", "lav"}, {"mg", "mlg"}, {"mh", "mah"}, {"mi", "mao"}, {"mk", "mac"},
    {"ml", "mal"}, {"mn", "mon"}, {"mr", "mar"}, {"ms", "may"}, {"mt", "mlt"}, {"my", "bur"},
    {"na", "nau"}, {"nb", "nob"}, {"nd", "nde"}, {"ne", "nep"}, {"ng", "ndo"}, {"nl", "dut"},
    {"nn", "nno"}, {"no", "nor"}, {"nr", "nbl"}, {"nv", "nav"}, {"ny", "nya"}, {"oc", "oci"},
    {"oj", "oji"}, {"om", "orm"}, {"or", "ori"}, {"os", "oss"}, {"pa", "pan"}, {"pi", "pli"},
    {"pl", "pol"}, {"ps", "pus"}, {"pt", "por"}, {"qu", "que"}, {"rm", "roh"}, {"rn", "run"},
    {"ro", "rum"}, {"ru", "rus"}, {"rw", "kin"}, {"sa", "san"}, {"sc", "srd"}, {"sd", "snd"},
    {"se", "sme"}, {"sg", "sag"}, {"si", "sin"}, {"sk", "slo"}, {"sl", "slv"}, {"sm", "smo"},
    {"sn", "sna"}, {"so", "som"}, {"sq", "alb"}, {"sr", "srp"}, {"ss", "ssw"}, {"st", "sot"},
    {"su", "sun"}, {"sv", "swe"}, {"sw", "swa"}, {"ta", "tam"}, {"te", "tel"}, {"tg", "tgk"},
    {"th", "tha"}, {"ti", "tir"}, {"tk", "tuk"}, {"tl", "tgl"}, {"tn", "tsn"}, {"to", "ton"},
    {"tr", "tur"}, {"ts", "tso"}, {"tt", "tat"}, {"tw", "twi"}, {"ty", "tah"}, {"ug", "uig"},
    {"uk", "ukr"}, {"ur", "urd"}, {"uz", "uzb"}, {"ve", "ven"}, {"vi", "vie"}, {"vo", "vol"},
    {"wa", "wln"}, {"wo", "wol"}, {"xh", "xho"}, {"yi", "yid"}, {"yo", "yor"}, {"za", "zha"},
    {"zh", "chi"}, {"zu", "zul"},
};

// Milliseconds, the metadata's time base.
long long Milliseconds(double seconds) {
  // Rounds to the nearest millisecond rather than truncating, so 6.04 s, stored as 6039.999...,
  // gives 6040.
  return std::llround(seconds * 1000);
}

std::string Base64(std::string_view bytes) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  // Each group of up to three bytes is packed, zero-padded, into 24 bits and read out as four
  // 6-bit digits.
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t n = std::min<size_t>(3, bytes.size() - i);
    uint32_t group = 0;
    for (size_t k = 0; k < 3; ++k)
      group = group << 8 | (k < n ? static_cast<uint8_t>(bytes[i + k]) : 0);
    // Only n + 1 digits carry bits of a short group; the rest are '='. For the single byte 'A'
    // (0x41), the group is 0x410000, giving "QQ==".
    for (size_t k = 0; k < 4; ++k) text += k <= n ? kDigits[group >> (18 - 6 * k) & 63] : '=';
  }
  return text;
}

}  // namespace

// The match is exact and case-sensitive, so "EN" gives "". Several rows may give one code: "in"
// and "id" both give "ind".
std::string LanguageCode(const std::string& two_letters) {
  for (const TLanguageCode& code : kLanguageCodes)
    if (code.two == two_letters) return std::string(code.three);
  return {};
}

std::vector<std::string> ChapterInput(const std::vector<double>& starts, double end) {
  std::string text = ";FFMETADATA1\n";
  for (size_t k = 0; k < starts.size(); ++k) {
    const long long start = Milliseconds(starts[k]);
    // The last chapter ends at end, but never before its own start. For starts {0, 3} and an end
    // of 2 s, or any negative end, it gets END=3000, the same as its START.
    const long long stop =
        k + 1 < starts.size() ? Milliseconds(starts[k + 1]) : std::max(start, Milliseconds(end));
    text += "[CHAPTER]\nTIMEBASE=1/1000\nSTART=" + std::to_string(start) +
            "\nEND=" + std::to_string(stop) + "\ntitle=Chapter " + std::to_string(k + 1) + "\n";
  }
  // Inline, so that no file is left to clean up.
  return {"-f", "ffmetadata", "-i", "data:text/plain;base64," + Base64(text)};
}

bool ParseChapterStarts(const std::string& text, std::vector<double>& starts) {
  starts.clear();
  size_t at = 0;
  // Using <= rather than < lets the item after a trailing comma be read, and its emptiness rejects
  // the list. An empty text is rejected the same way.
  while (at <= text.size()) {
    // find gives npos for the last item, which is clamped to the text's end. at then becomes size
    // + 1, which ends the loop.
    const size_t comma = std::min(text.find(',', at), text.size());
    const std::string item = text.substr(at, comma - at);
    // Digits and dots only, which rejects signs, spaces, exponents and "inf" before strtod sees
    // them.
    if (item.empty() || item.find_first_not_of("0123456789.") != std::string::npos) return false;
    char* end = nullptr;
    const double value = std::strtod(item.c_str(), &end);
    // A leftover character catches a second dot, as in "1.2.3". A value not above the previous
    // one, such as a duplicate, fails too. On failure, starts keeps the values parsed so far.
    if (*end != '\0' || !std::isfinite(value) || (!starts.empty() && value <= starts.back()))
      return false;
    starts.push_back(value);
    at = comma + 1;
  }
  return !starts.empty();
}

}  // namespace encoder
