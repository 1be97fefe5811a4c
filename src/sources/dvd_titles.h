// DVD titles and chapters as list items: the loaded DVD sources, one record
// per item, the cell map, each view's check marks and the track choices.
// The window shows the items; everything they are made of lives here.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sources/ifo_library.h"
#include "sources/toriginalinfo.h"
#include "vts/vts.h"

namespace fp {

// The audio and sub-picture descriptions of one title set.
struct TStreams {
  std::vector<std::string> audio;
  std::vector<std::string> subpictures;
};

// A loaded DVD source: one .ifo file and the items it gave.
struct TIFOSelint {
  int first_item = 0;  // the list's count before it was listed
  int end_item = 0;    // one past its last item
  int audio_count = 0;
  std::vector<std::string> audio;
  int subpicture_count = 0;
  std::vector<std::string> subpictures;
  std::string path;  // the .ifo file
};

// What converting one title or chapter needs.
struct TConvertInfo {
  std::string audio_id = "0";     // "0": no audio
  std::string subtitle_id = "0";  // "0": no subtitle
  int32_t start_sector = 0;
  int32_t end_sector = 0;
  std::string path;    // the .ifo of the item's own title set
  int start_time = 0;  // seconds from the start of its title
  int end_time = 0;
  // The playing time to the frame, from the disc's times; 0 when unknown.
  double play_seconds = 0;
  // The streams of that title set: a disc's VIDEO_TS.IFO lists titles of
  // several title sets, each with streams of its own.
  std::shared_ptr<const TStreams> streams;
  // A title's or chapter's cells as its chain plays them (of an angle
  // block, the chosen angle's cell), where they are not the one run
  // start..end; empty otherwise.
  std::vector<vts::TSectorRun> runs;
  // Where a title's chapters start in what it plays, in seconds; empty for
  // a chapter.
  std::vector<double> chapter_starts;
  // The angles of its angle blocks (1: it has none) and the one it plays.
  int angles = 1;
  int angle = 1;
  // Its cells, every angle's, and (of a title) the cells its chapters
  // start with: what another angle's sectors are found from.
  std::vector<TIfoCell> cells;
  std::vector<int> chapter_cells;
};

// One entry per item of the chapter view.
struct TCellMapEntry {
  int32_t start_sector = 0;
  int32_t end_sector = 0;
  int start_time = 0;
  int end_time = 0;
  bool title = false;
};

// An item as the list shows it.
struct TListedItem {
  std::string caption;
  std::string frame_size;
  int seconds = 0;
  std::string display_aspect;   // "16:9" or "4:3", from the disc's video
  std::string frame_rate = {};  // "30000/1001" (NTSC) or "25" (PAL), from the same
  int angles = 1;               // of its angle blocks; 1 without one
};

// The caption a list shows for an item: "Title_01", or "Title_01 (2 angles)"
// for an item with an angle block. Output files are named by the caption
// alone.
std::string ShownCaption(const TListedItem& item);

// Where the listing puts its items: the window appends and shows a row.
class IDvdItemSink {
 public:
  virtual ~IDvdItemSink() = default;
  // Item index was just added to the records; show it.
  virtual void AppendItem(int index, const TListedItem& item) = 0;
  // True ends a listing early (the window is closing).
  virtual bool Cancelled() { return false; }
};

// "07" for 7, "12" for 12, "100" for 100.
std::string ItemNumberText(int n);
// The word between the first and the second space; "" without two spaces.
std::string FrameSizeWord(std::string_view video_description);
// The four characters before the first ")", or "0" when there is none.
std::string StreamIdentifier(std::string_view description);

// The item with the greatest sector span (the earlier on a tie); 0 for an
// empty list or one where no span is above 0.
int MainTitle(const std::vector<TConvertInfo>& items);

// A listed item's row information: its frame size and time text.
Toriginalinfo ListedItemInfo(const TListedItem& item);

// Whether cell j of cells plays when angle (from 1) is chosen: a cell
// outside an angle block always, one in a block when it is of that angle,
// or of the block's first where the block has fewer angles. Angle 0 plays
// every cell.
bool PlaysAt(const std::vector<TIfoCell>& cells, size_t j, int angle);

// The most angles of the cells' angle blocks; 1 without a block.
int AngleCount(const std::vector<TIfoCell>& cells);

// The sectors a chain plays with angle chosen, in its order, each cell that
// goes on where the one before ends joined to it.
std::vector<vts::TSectorRun> ChainRuns(const std::vector<TIfoCell>& cells, int angle = 1);

// Makes item play angle (1..item.angles): its sectors and runs, and the
// times that follow from them, are that angle's. False, changing nothing,
// for an angle it does not have.
bool ChooseAngle(TConvertInfo& item, int angle);

// A chain's chapters as its cells [first, end): each starts at one of
// chapter_cells (the disc's programs, ascending) and runs to the next; where
// the disc tells none, each cell is a chapter.
struct TCellRange {
  size_t first = 0;
  size_t end = 0;
};
std::vector<TCellRange> ChapterRanges(const std::vector<int>& chapter_cells, size_t cell_count);

// Where the chapters that the chapter view lists of a chain start in what
// its title plays with angle chosen, in seconds to the frame where the disc
// tells frames: each after the time of every cell played before it.
std::vector<double> ChapterStarts(const std::vector<TIfoCell>& cells,
                                  const std::vector<int>& chapter_cells, int angle = 1);

// The sector at time seconds, interpolated inside the first chapter entry
// whose times strictly span it; 0 when none does.
int32_t PositionLookup(const std::vector<TCellMapEntry>& cell_map, int time);

// The track lists for one item, as the two drop-down lists show them.
struct TTrackLists {
  std::vector<std::string> audio;
  std::vector<std::string> subtitles;  // "No Subtitle" first
  int audio_selected = -1;
  int subtitle_selected = -1;
  // "Angle 1", "Angle 2" ...; empty for an item without an angle block.
  std::vector<std::string> angles;
  int angle_selected = -1;
};

class TDvdTitles {
 public:
  std::vector<TIFOSelint> sources;  // the first source_count are in use
  int source_count = 0;
  std::vector<TConvertInfo> items;  // one per list item
  std::vector<TCellMapEntry> cell_map;
  std::vector<int> audio_choice;  // cb_audio's position, per item
  std::vector<int> subtitle_choice;

  // The check marks of a view, one per item once the view was filled.
  std::vector<bool>& Marks(bool title_view) { return title_view ? title_marks_ : chapter_marks_; }

  // A new DVD: no sources, no items, no marks, no choices.
  void Reset();
  // Appends and counts a source with its .ifo path.
  void AddSource(const std::string& path);
  // Lists the last counted source in the view given.
  void ListLastSource(IIfoLibrary& library, IDvdItemSink& sink, bool title_view);
  // Drops the items and lists every source again in the view given; an
  // item listed before in that view gets back the choices it had when the
  // view was left, the others the first audio stream and no subtitle.
  void Relist(IIfoLibrary& library, IDvdItemSink& sink, bool title_view);
  // Gives the view one mark per item: its stored marks where it has them,
  // checked elsewhere.
  void FillMarks(bool title_view);

  // The track lists of item p: its title set's streams, its choices.
  TTrackLists TrackLists(int p) const;
  // A choice made in the drop-down lists for item i: the list position and
  // the text shown there.
  void ChooseAudio(int i, int position, std::string_view text);
  void ChooseSubtitle(int i, int position, std::string_view text);
  // Angle position + 1 for item i; nothing for an angle it does not have.
  void ChooseAngleOf(int i, int position);

  // Drops items (ascending positions), keeping every per-item table and the
  // sources' item ranges aligned; the other view's marks start over.
  void RemoveItems(const std::vector<int>& rows, bool title_view);

 private:
  void ListChapters(IDvdItemSink& sink, IIfoLibrary& library, int32_t handle,
                    const std::vector<TIfoCell>& cells, const std::vector<int>& chapter_cells,
                    const TConvertInfo& title);
  void AppendItem(const TConvertInfo& item);

  // An item's choices, kept while its view is not shown.
  struct TKeptChoice {
    int audio = 0;
    int subtitle = 0;
    std::string audio_id;
    std::string subtitle_id;
    int angle = 1;
  };
  std::map<std::string, TKeptChoice> kept_choices_;  // by ChoiceKeys

  std::vector<bool> title_marks_;
  std::vector<bool> chapter_marks_;
};

}  // namespace fp
