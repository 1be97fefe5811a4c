#include "sources/dvd_titles.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "platform/numbers.h"
#include "sources/display_shape.h"
#include "sources/frame_rate.h"

namespace fp {

namespace {

// A title or chapter that plays for less than this is a menu stub or a
// filler cell, however many sectors it spans: a long-play disc packs a
// real chapter into a few hundred.
constexpr double kMinPlaySeconds = 0.5;

int64_t Span(int32_t start, int32_t end) {
  return static_cast<int64_t>(end) - start;
}

// What a chapter plays: its cells but those of another angle.
struct TPlayed {
  std::vector<TIfoCell> cells;
  int whole_seconds = 0;  // the cells' whole seconds added up
  double exact = 0;       // to the frame where a cell tells frames, else 0

  double Seconds() const { return exact > 0 ? exact : whole_seconds; }
  // Whole seconds as the list shows them.
  int Shown() const { return exact > 0 ? static_cast<int>(exact + 1e-6) : whole_seconds; }
  bool Listed() const { return !cells.empty() && Seconds() >= kMinPlaySeconds; }
};

TPlayed Played(const std::vector<TIfoCell>& cells, size_t first, size_t end, int angle) {
  TPlayed played;
  bool frames = false;
  for (size_t j = first; j < end && j < cells.size(); ++j) {
    if (!PlaysAt(cells, j, angle)) continue;
    const TIfoCell& cell = cells[j];
    played.cells.push_back(cell);
    played.whole_seconds += cell.seconds;
    played.exact += cell.exact_seconds > 0 ? cell.exact_seconds : cell.seconds;
    frames = frames || cell.exact_seconds > 0;
  }
  if (!frames) played.exact = 0;
  return played;
}

// The runs of the cells played, left empty where they are the one run
// start..end.
std::vector<vts::TSectorRun> RunsBeyondSpan(const std::vector<TIfoCell>& played, int32_t start,
                                            int32_t end) {
  std::vector<vts::TSectorRun> runs = ChainRuns(played, 0);
  if (runs.size() == 1 && runs[0] == vts::TSectorRun{start, end}) runs.clear();
  return runs;
}

std::string FirstAudioId(const TStreams& streams) {
  return streams.audio.empty() ? "0" : StreamIdentifier(streams.audio.front());
}

// The streams of the title set each chain comes from, each title set's .ifo
// read once per listing.
class TTitleSetStreams {
 public:
  TTitleSetStreams(IIfoLibrary& library, const std::string& own_path,
                   std::shared_ptr<const TStreams> own)
      : library_(library) {
    known_[own_path] = std::move(own);
    own_path_ = own_path;
  }

  std::shared_ptr<const TStreams> Of(const std::string& ifo_path) {
    const std::string& path = ifo_path.empty() ? own_path_ : ifo_path;
    auto found = known_.find(path);
    if (found != known_.end()) return found->second;
    std::shared_ptr<const TStreams> streams = known_[own_path_];
    if (const int32_t handle = library_.Open(path)) {
      auto read = std::make_shared<TStreams>();
      read->audio = library_.AudioDescs(handle);
      read->subpictures = library_.SubPictureDescs(handle);
      streams = read;
    }
    known_[path] = streams;
    return streams;
  }

 private:
  IIfoLibrary& library_;
  std::string own_path_;
  std::map<std::string, std::shared_ptr<const TStreams>> known_;
};

}  // namespace

std::string ItemNumberText(int n) {
  return n >= 0 && n < 10 ? "0" + std::to_string(n) : std::to_string(n);
}

std::string FrameSizeWord(std::string_view video_description) {
  const size_t first = video_description.find(' ');
  if (first == std::string_view::npos) return {};
  const size_t second = video_description.find(' ', first + 1);
  if (second == std::string_view::npos) return {};
  return std::string(video_description.substr(first + 1, second - first - 1));
}

std::string StreamIdentifier(std::string_view description) {
  const size_t close = description.find(')');
  if (close == std::string_view::npos) return "0";
  const size_t start = close >= 4 ? close - 4 : 0;
  return std::string(description.substr(start, close - start));
}

std::string ShownCaption(const TListedItem& item) {
  return item.angles > 1 ? item.caption + " (" + std::to_string(item.angles) + " angles)"
                         : item.caption;
}

Toriginalinfo ListedItemInfo(const TListedItem& item) {
  Toriginalinfo info;
  info.frame_size = item.frame_size;
  info.duration = TimeText(item.seconds);
  info.display_aspect = item.display_aspect;
  info.frame_rate = item.frame_rate;
  return info;
}

bool PlaysAt(const std::vector<TIfoCell>& cells, size_t j, int angle) {
  if (j >= cells.size()) return false;
  const int own = cells[j].angle;
  if (own <= 0) return true;
  // angle == 0 plays every cell, as they lie on the disc.
  if (angle <= 0) return true;
  // The block's angles: from its first cell (angle 1) on while they count up.
  const size_t first = j - std::min<size_t>(j, static_cast<size_t>(own - 1));
  size_t end = j + 1;
  while (end < cells.size() && cells[end].angle == cells[end - 1].angle + 1) ++end;
  const int count = static_cast<int>(end - first);
  return own == (angle <= count ? angle : 1);
}

int AngleCount(const std::vector<TIfoCell>& cells) {
  int count = 1;
  for (const TIfoCell& cell : cells) count = std::max(count, cell.angle);
  return count;
}

std::vector<vts::TSectorRun> ChainRuns(const std::vector<TIfoCell>& cells, int angle) {
  std::vector<vts::TSectorRun> runs;
  for (size_t j = 0; j < cells.size(); ++j) {
    const TIfoCell& cell = cells[j];
    if (PlaysAt(cells, j, angle) && cell.start_sector >= 0 && cell.end_sector >= cell.start_sector)
      runs.push_back({cell.start_sector, cell.end_sector});
  }
  return vts::JoinedRuns(runs);
}

bool ChooseAngle(TConvertInfo& item, int angle) {
  if (angle < 1 || angle > item.angles) return false;
  item.angle = angle;
  const TPlayed played = Played(item.cells, 0, item.cells.size(), angle);
  if (played.cells.empty()) return true;
  item.start_sector = played.cells.front().start_sector;
  item.end_sector = played.cells.back().end_sector;
  item.runs = RunsBeyondSpan(played.cells, item.start_sector, item.end_sector);
  if (item.angles > 1) {
    if (played.exact > 0) item.play_seconds = played.exact;
    if (!item.chapter_starts.empty())
      item.chapter_starts = ChapterStarts(item.cells, item.chapter_cells, angle);
  }
  return true;
}

std::vector<TCellRange> ChapterRanges(const std::vector<int>& chapter_cells, size_t cell_count) {
  std::vector<TCellRange> ranges;
  if (chapter_cells.empty()) {
    for (size_t j = 0; j < cell_count; ++j) ranges.push_back({j, j + 1});
    return ranges;
  }
  for (size_t k = 0; k < chapter_cells.size(); ++k) {
    const size_t first = static_cast<size_t>(std::max(0, chapter_cells[k]));
    const size_t end =
        k + 1 < chapter_cells.size() ? static_cast<size_t>(chapter_cells[k + 1]) : cell_count;
    if (first < end && end <= cell_count) ranges.push_back({first, end});
  }
  return ranges;
}

std::vector<double> ChapterStarts(const std::vector<TIfoCell>& cells,
                                  const std::vector<int>& chapter_cells, int angle) {
  std::vector<double> starts;
  double at = 0;
  size_t played_to = 0;  // the cells whose time is in at
  const auto play_to = [&](size_t end) {
    for (; played_to < end && played_to < cells.size(); ++played_to)
      if (PlaysAt(cells, played_to, angle))
        at += cells[played_to].exact_seconds > 0 ? cells[played_to].exact_seconds
                                                 : cells[played_to].seconds;
  };
  for (const TCellRange& range : ChapterRanges(chapter_cells, cells.size())) {
    play_to(range.first);
    if (Played(cells, range.first, range.end, angle).Listed()) starts.push_back(at);
    play_to(range.end);
  }
  return starts;
}

int MainTitle(const std::vector<TConvertInfo>& items) {
  int best = 0;
  int64_t best_span = 0;
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const int64_t span = Span(items[i].start_sector, items[i].end_sector);
    if (span > best_span) {
      best = i;
      best_span = span;
    }
  }
  return best;
}

int32_t PositionLookup(const std::vector<TCellMapEntry>& cell_map, int time) {
  for (const TCellMapEntry& entry : cell_map) {
    if (entry.title || !(entry.start_time < time && time < entry.end_time)) continue;
    const int64_t product =
        static_cast<int64_t>(time - entry.start_time) * Span(entry.start_sector, entry.end_sector);
    const double offset =
        std::round(static_cast<double>(product) / (entry.end_time - entry.start_time));
    return static_cast<int32_t>(entry.start_sector + static_cast<int64_t>(offset));
  }
  return 0;
}

void TDvdTitles::Reset() {
  sources.clear();
  source_count = 0;
  items.clear();
  cell_map.clear();
  audio_choice.clear();
  subtitle_choice.clear();
  title_marks_.clear();
  chapter_marks_.clear();
  kept_choices_.clear();
}

void TDvdTitles::AddSource(const std::string& path) {
  if (static_cast<int>(sources.size()) > source_count) sources.resize(source_count);
  TIFOSelint source;
  source.path = path;
  source.first_item = source.end_item = static_cast<int>(items.size());
  sources.push_back(std::move(source));
  ++source_count;
}

void TDvdTitles::AppendItem(const TConvertInfo& item) {
  items.push_back(item);
  audio_choice.resize(items.size(), 0);
  subtitle_choice.resize(items.size(), 0);
}

void TDvdTitles::ListLastSource(IIfoLibrary& library, IDvdItemSink& sink, bool title_view) {
  if (source_count <= 0) return;
  TIFOSelint& s = sources[source_count - 1];
  s.first_item = s.end_item = static_cast<int>(items.size());
  const int32_t handle = library.Open(s.path);
  if (!handle) return;
  const int32_t chains = library.NumChains(handle);
  s.audio = library.AudioDescs(handle);
  s.audio_count = static_cast<int>(s.audio.size());
  s.subpictures = library.SubPictureDescs(handle);
  s.subpicture_count = static_cast<int>(s.subpictures.size());
  auto own = std::make_shared<TStreams>(TStreams{s.audio, s.subpictures});
  TTitleSetStreams title_sets(library, s.path, own);
  const std::string source_path = s.path;

  for (int32_t i = 0; i < chains && !sink.Cancelled(); ++i) {
    int seconds = 0;
    const int32_t count = library.ChainInfo(handle, i, seconds);
    const std::vector<TIfoCell> cells = library.Cells(handle, i, count);
    const double exact = library.ChainExactSeconds(handle, i);
    // A chain without cells has no sectors to convert, whatever its time.
    if ((exact > 0 ? exact : seconds) < kMinPlaySeconds || cells.empty()) continue;
    const std::vector<int> chapter_cells = library.ChapterCells(handle, i, count);
    TConvertInfo title;
    title.start_sector = cells.front().start_sector;
    title.end_sector = cells.back().end_sector;
    const std::string file = library.ChainFile(handle, i);
    title.path = file.empty() ? source_path : file;
    title.streams = title_sets.Of(title.path);
    title.audio_id = FirstAudioId(*title.streams);
    title.start_time = 0;
    title.end_time = seconds;
    title.angles = AngleCount(cells);
    title.cells = cells;
    title.chapter_cells = chapter_cells;
    title.chapter_starts = ChapterStarts(cells, chapter_cells, 1);
    // Cells out of sector order, skipped cells or an angle block: the chain
    // is not read as one range from its first cell to its last.
    ChooseAngle(title, 1);
    title.play_seconds = exact;
    AppendItem(title);
    if (!title_view) {
      cell_map.resize(items.size());
      cell_map.back() = TCellMapEntry{};
      cell_map.back().title = true;
    }
    const std::string video = library.VideoDesc(handle);
    const int index = static_cast<int>(items.size()) - 1;
    sink.AppendItem(index, {"Title_" + ItemNumberText(index + 1), FrameSizeWord(video), seconds,
                            DvdDisplayAspect(video), DvdFrameRate(video), title.angles});
    if (!title_view) ListChapters(sink, library, handle, cells, chapter_cells, title);
  }
  // The sink may have run events meanwhile; the record is found again.
  sources[source_count - 1].end_item = static_cast<int>(items.size());
}

void TDvdTitles::ListChapters(IDvdItemSink& sink, IIfoLibrary& library, int32_t handle,
                              const std::vector<TIfoCell>& cells,
                              const std::vector<int>& chapter_cells, const TConvertInfo& title) {
  // A chapter's start counts every earlier chapter, listed or not, and the
  // cells before the first.
  int start = 0;
  size_t counted = 0;
  const std::vector<TCellRange> ranges = ChapterRanges(chapter_cells, cells.size());
  for (size_t k = 0; k < ranges.size(); ++k) {
    start += Played(cells, counted, ranges[k].first, 1).Shown();
    const TPlayed played = Played(cells, ranges[k].first, ranges[k].end, 1);
    counted = ranges[k].end;
    if (played.Listed()) {
      TConvertInfo chapter = title;
      chapter.chapter_starts.clear();  // a chapter alone has no markers
      chapter.chapter_cells.clear();
      chapter.subtitle_id = "0";
      chapter.cells.assign(cells.begin() + static_cast<std::ptrdiff_t>(ranges[k].first),
                           cells.begin() + static_cast<std::ptrdiff_t>(ranges[k].end));
      chapter.angles = AngleCount(chapter.cells);
      // Its cells as they play, where they are not the one run start..end.
      ChooseAngle(chapter, 1);
      chapter.start_time = start;
      chapter.end_time = start + played.Shown();
      chapter.play_seconds = played.exact;
      AppendItem(chapter);
      cell_map.resize(items.size());
      cell_map.back() = {chapter.start_sector, chapter.end_sector, chapter.start_time,
                         chapter.end_time, false};
      const std::string video = library.VideoDesc(handle);
      sink.AppendItem(
          static_cast<int>(items.size()) - 1,
          {"  Chapter_" + ItemNumberText(static_cast<int>(k) + 1), FrameSizeWord(video),
           played.Shown(), DvdDisplayAspect(video), DvdFrameRate(video), chapter.angles});
    }
    start += played.Shown();
  }
}

namespace {

// What tells each item of a view from every other, across listings: a
// title of one chapter and that chapter span the same sectors, and are told
// apart by their order.
std::vector<std::string> ChoiceKeys(bool title_view, const std::vector<TConvertInfo>& items) {
  std::vector<std::string> keys;
  std::map<std::string, int> seen;
  for (const TConvertInfo& item : items) {
    std::string key = (title_view ? "t " : "c ") + item.path + " " +
                      std::to_string(item.start_sector) + " " + std::to_string(item.end_sector) +
                      " " + std::to_string(item.start_time) + " " + vts::RunsText(item.runs);
    const int n = seen[key]++;
    keys.push_back(key + " #" + std::to_string(n));
  }
  return keys;
}

}  // namespace

void TDvdTitles::Relist(IIfoLibrary& library, IDvdItemSink& sink, bool title_view) {
  // The view left is the other one. Its items are known by their first
  // angle's sectors, as a listing gives them.
  std::vector<TConvertInfo> listed = items;
  for (TConvertInfo& item : listed) ChooseAngle(item, 1);
  const std::vector<std::string> left = ChoiceKeys(!title_view, listed);
  for (size_t i = 0; i < items.size(); ++i)
    kept_choices_[left[i]] = {audio_choice[i], subtitle_choice[i], items[i].audio_id,
                              items[i].subtitle_id, items[i].angle};
  items.clear();
  cell_map.clear();
  audio_choice.clear();
  subtitle_choice.clear();
  const int count = source_count;
  source_count = 0;
  for (int k = 0; k < count && !sink.Cancelled(); ++k) {
    ++source_count;
    ListLastSource(library, sink, title_view);
  }
  // Sources not reached keep an empty range at the end.
  for (int k = source_count; k < count; ++k)
    sources[k].first_item = sources[k].end_item = static_cast<int>(items.size());
  source_count = count;
  const std::vector<std::string> shown = ChoiceKeys(title_view, items);
  for (size_t i = 0; i < items.size(); ++i) {
    const auto kept = kept_choices_.find(shown[i]);
    if (kept == kept_choices_.end()) continue;
    audio_choice[i] = kept->second.audio;
    subtitle_choice[i] = kept->second.subtitle;
    items[i].audio_id = kept->second.audio_id;
    items[i].subtitle_id = kept->second.subtitle_id;
    ChooseAngle(items[i], kept->second.angle);
  }
}

void TDvdTitles::FillMarks(bool title_view) {
  std::vector<bool>& marks = Marks(title_view);
  // A disc changed since the view was filled may give more items: checked.
  marks.resize(items.size(), true);
}

TTrackLists TDvdTitles::TrackLists(int p) const {
  TTrackLists lists;
  if (p < 0 || p >= static_cast<int>(items.size())) return lists;
  // Every listed item knows its own title set's streams.
  const TStreams* streams = items[p].streams.get();
  lists.subtitles.push_back("No Subtitle");
  if (streams) {
    lists.audio = streams->audio;
    lists.subtitles.insert(lists.subtitles.end(), streams->subpictures.begin(),
                           streams->subpictures.end());
  }
  lists.audio_selected =
      audio_choice[p] < static_cast<int>(lists.audio.size()) ? audio_choice[p] : -1;
  lists.subtitle_selected =
      subtitle_choice[p] < static_cast<int>(lists.subtitles.size()) ? subtitle_choice[p] : -1;
  if (items[p].angles > 1) {
    for (int k = 1; k <= items[p].angles; ++k) lists.angles.push_back("Angle " + std::to_string(k));
    lists.angle_selected = items[p].angle - 1;
  }
  return lists;
}

void TDvdTitles::ChooseAudio(int i, int position, std::string_view text) {
  if (i < 0 || i >= static_cast<int>(items.size())) return;
  audio_choice[i] = position;
  items[i].audio_id = StreamIdentifier(text);
}

void TDvdTitles::ChooseSubtitle(int i, int position, std::string_view text) {
  if (i < 0 || i >= static_cast<int>(items.size())) return;
  subtitle_choice[i] = position;
  items[i].subtitle_id = StreamIdentifier(text);
}

void TDvdTitles::ChooseAngleOf(int i, int position) {
  if (i < 0 || i >= static_cast<int>(items.size())) return;
  ChooseAngle(items[i], position + 1);
}

void TDvdTitles::RemoveItems(const std::vector<int>& rows, bool title_view) {
  const auto removed_before = [&rows](int position) {
    int n = 0;
    for (int row : rows) n += row < position;
    return n;
  };
  for (int k = 0; k < source_count; ++k) {
    sources[k].first_item -= removed_before(sources[k].first_item);
    sources[k].end_item -= removed_before(sources[k].end_item);
  }
  std::vector<bool>& marks = Marks(title_view);
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    const auto erase = [row](auto& table) {
      if (*row < static_cast<int>(table.size())) table.erase(table.begin() + *row);
    };
    erase(items);
    erase(cell_map);
    erase(audio_choice);
    erase(subtitle_choice);
    erase(marks);
  }
  // The other view lists the whole disc again when it is switched to.
  Marks(!title_view).clear();
}

}  // namespace fp
