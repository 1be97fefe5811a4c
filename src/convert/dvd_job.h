// The job of a DVD title or chapter: the DVD source address the encoder
// reads, the duration limit and the output named after the item's caption.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "convert/file_job.h"
#include "convert/intputrec.h"
#include "sources/dvd_titles.h"
#include "vts/vts.h"

namespace fp {

// "01" for .../VTS_01_0.IFO: characters 5 and 6 of the file name.
std::string TitleSetOf(const std::string& ifo_path);
// The folder that holds the "video_ts" folder of the .ifo (any letter
// case); "" when the .ifo does not lie in one.
std::string DvdRootOf(const std::string& ifo_path);

// "vts://" title set "*" start "*" end "*" audio "*" subtitle "*/" root.
std::string DvdSourceAddress(const std::string& title_set, int32_t start, int32_t end,
                             const std::string& audio, const std::string& subtitle,
                             const std::string& root);
// The same for what a chain plays: its runs of sectors in playing order,
// each run that goes on where the one before ends joined to it, so that
// contiguous cells give the one-run address above.
std::string DvdSourceAddress(const std::string& title_set, const std::vector<vts::TSectorRun>& runs,
                             const std::string& audio, const std::string& subtitle,
                             const std::string& root);

// " -t hh:mm:ss", with ".mmm" after it for a time that is not whole
// seconds (a chapter of 7.8 s converts whole, not 7 s of it).
std::string DurationLimit(double seconds);

// A checked item of the list, as its job needs it.
struct TDvdJobItem {
  std::string ifo_path;  // its own title set's .ifo
  int32_t start_sector = 0;
  int32_t end_sector = 0;
  std::string audio_id;
  std::string subtitle_id;
  int seconds = 0;  // end time minus start time
  std::string caption;
  double play_seconds = 0;  // to the frame; 0 when unknown
  // What it plays, in order, where that is not start..end alone.
  std::vector<vts::TSectorRun> runs;
  // Where a title's chapters start, in seconds; empty for a chapter.
  std::vector<double> chapters;
};

// What the job of an item needs of its record, with the row's caption.
TDvdJobItem DvdJobItemOf(const TConvertInfo& item, const std::string& caption);

// True when the profile's container is Matroska: its option line's "-f"
// where it names one, else its extension (".mkv", any letter case).
bool IsMatroskaOutput(const std::string& extension, const std::string& format_opt);

// " -chapters 0,3.000,6.040" for a title that goes into Matroska, which
// keeps its chapters as markers; "" otherwise.
std::string DvdChaptersOption(const TDvdJobItem& item, const std::string& extension,
                              const std::string& format_opt);

// Sets the job's input, limit_opt and output (in folder, which ends with
// "/", never over an existing file), and output_note when the output name
// had to be shortened; false with the reason when the item's
// files cannot be found from its .ifo path.
bool PrepareDvdJob(const TDvdJobItem& item, const std::string& folder, const std::string& extension,
                   intputrec& job, std::string& reason, const TTakenNames& taken = {});

}  // namespace fp
