#include "core/journal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/ini_file.h"

namespace fp {

namespace {

constexpr int kJournalVersion = 1;
// A row's log is kept to its tail: the journal is rewritten at each change.
constexpr size_t kLogTail = 4096;

// Names may hold any bytes: one that is not UTF-8 would not come back from
// JSON text, so every text is kept as the Latin-1 of its bytes.
QString Text(const std::string& text) {
  return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

std::string Bytes(const QJsonValue& value) {
  return value.toString().toLatin1().toStdString();
}

const char* StateWord(TItemState state) {
  switch (state) {
    case TItemState::Waiting:
      return "waiting";
    case TItemState::Running:
      return "running";
    case TItemState::Finished:
      return "finished";
    case TItemState::Failed:
      return "failed";
    case TItemState::Stopped:
      return "stopped";
  }
  return "waiting";
}

// A row that was converting when the window ended waits to go on.
TItemState StateOf(const QString& word) {
  if (word == "finished") return TItemState::Finished;
  if (word == "failed") return TItemState::Failed;
  if (word == "stopped") return TItemState::Stopped;
  return TItemState::Waiting;
}

QJsonArray Strings(const std::vector<std::string>& lines) {
  QJsonArray array;
  for (const std::string& line : lines) array.append(Text(line));
  return array;
}

std::vector<std::string> StringsOf(const QJsonValue& value) {
  std::vector<std::string> lines;
  for (const QJsonValue& line : value.toArray()) lines.push_back(Bytes(line));
  return lines;
}

QJsonArray Tracks(const std::vector<TFileTrack>& tracks) {
  QJsonArray array;
  for (const TFileTrack& track : tracks)
    array.append(QJsonObject{{"language", Text(track.language)},
                             {"codec", Text(track.codec)},
                             {"channels", track.channels},
                             {"picture", track.picture},
                             {"title", Text(track.title)},
                             {"path", Text(track.path)}});
  return array;
}

std::vector<TFileTrack> TracksOf(const QJsonValue& value) {
  std::vector<TFileTrack> tracks;
  for (const QJsonValue& entry : value.toArray()) {
    const QJsonObject track = entry.toObject();
    tracks.push_back({Bytes(track["language"]), Bytes(track["codec"]),
                      track["channels"].toInt(), track["picture"].toBool(),
                      Bytes(track["title"]), Bytes(track["path"])});
  }
  return tracks;
}

QJsonObject Source(const Toriginalinfo& source) {
  return {{"path", Text(source.path)},
          {"frame_size", Text(source.frame_size)},
          {"duration", Text(source.duration)},
          {"video_bitrate", Text(source.video_bitrate)},
          {"audio_bitrate", Text(source.audio_bitrate)},
          {"display_aspect", Text(source.display_aspect)},
          {"audio_tracks", Tracks(source.audio_tracks)},
          {"subtitles", Tracks(source.subtitles)},
          {"audio_choice", source.audio_choice},
          {"subtitle_choice", source.subtitle_choice},
          {"hdr", source.hdr},
          {"has_picture", source.has_picture},
          {"frame_rate", Text(source.frame_rate)},
          {"variable_rate", source.variable_rate}};
}

Toriginalinfo SourceOf(const QJsonObject& json) {
  Toriginalinfo source;
  source.path = Bytes(json["path"]);
  source.frame_size = Bytes(json["frame_size"]);
  source.duration = Bytes(json["duration"]);
  source.video_bitrate = Bytes(json["video_bitrate"]);
  source.audio_bitrate = Bytes(json["audio_bitrate"]);
  source.display_aspect = Bytes(json["display_aspect"]);
  source.audio_tracks = TracksOf(json["audio_tracks"]);
  source.subtitles = TracksOf(json["subtitles"]);
  source.audio_choice = json["audio_choice"].toInt();
  source.subtitle_choice = json["subtitle_choice"].toInt();
  source.hdr = json["hdr"].toBool();
  source.has_picture = json["has_picture"].toBool(true);
  source.frame_rate = Bytes(json["frame_rate"]);
  source.variable_rate = json["variable_rate"].toBool();
  return source;
}

}  // namespace

std::string JournalText(const TQueue& queue, const TJournalDvd& dvd) {
  QJsonArray items;
  for (const TQueueItem& item : queue.Items()) {
    std::string log = item.log;
    if (log.size() > kLogTail) log.erase(0, log.size() - kLogTail);
    QJsonObject row{{"path", Text(item.path)},
                    {"caption", Text(item.caption)},
                    {"shown", Text(item.shown)},
                    {"checked", item.checked},
                    {"state", StateWord(item.state)},
                    {"output", Text(item.output)},
                    {"details", Strings(item.details)},
                    {"log", Text(log)},
                    {"not_added", Text(item.not_added)},
                    {"source", Source(item.source)}};
    if (item.dvd_row >= 0 && item.dvd_row < static_cast<int>(queue.dvd.items.size())) {
      const TTrackLists lists = queue.dvd.TrackLists(item.dvd_row);
      row["dvd_row"] = item.dvd_row;
      row["audio"] = lists.audio_selected;
      row["subtitle"] = lists.subtitle_selected;
      row["angle"] = lists.angle_selected;
    }
    items.append(row);
  }
  QJsonObject journal{{"journal", "framepress queue"},
                      {"version", kJournalVersion},
                      {"items", items},
                      {"dvd_sources", Strings(dvd.sources)},
                      {"title_view", dvd.title_view}};
  return QJsonDocument(journal).toJson().toStdString();
}

bool ReadJournalText(const std::string& text, TJournalState& state) {
  QJsonParseError error;
  const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return false;
  const QJsonObject journal = document.object();
  if (journal["journal"].toString() != "framepress queue" ||
      journal["version"].toInt() != kJournalVersion)
    return false;
  state = {};
  state.dvd.sources = StringsOf(journal["dvd_sources"]);
  state.dvd.title_view = journal["title_view"].toBool(true);
  for (const QJsonValue& entry : journal["items"].toArray()) {
    const QJsonObject row = entry.toObject();
    TQueueItem item;
    item.path = Bytes(row["path"]);
    item.caption = Bytes(row["caption"]);
    item.shown = Bytes(row["shown"]);
    item.checked = row["checked"].toBool(true);
    item.state = StateOf(row["state"].toString());
    item.output = Bytes(row["output"]);
    item.details = StringsOf(row["details"]);
    item.log = Bytes(row["log"]);
    item.not_added = Bytes(row["not_added"]);
    item.source = SourceOf(row["source"].toObject());
    // A failed row without its reason would say nothing when asked why.
    if (item.state == TItemState::Failed && item.details.empty())
      item.details = {"The conversion failed."};
    if (row.contains("dvd_row")) {
      item.dvd_row = row["dvd_row"].toInt();
      state.dvd_choices.push_back(
          {row["audio"].toInt(), row["subtitle"].toInt(), row["angle"].toInt()});
    }
    state.items.push_back(std::move(item));
  }
  return true;
}

std::string TJournal::PathFor(const std::string& edition) {
  return StateFolder() + "/queue-" + edition + ".json";
}

TJournal::TJournal(TQueue& queue, std::string path, std::function<bool()> title_view)
    : queue_(queue), path_(std::move(path)), title_view_(std::move(title_view)) {
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] { WriteWhenDue(); });
}

TJournal::~TJournal() {
  if (lock_fd_ >= 0) close(lock_fd_);
}

bool TJournal::Take() {
  if (lock_fd_ >= 0) return true;
  std::error_code error;
  std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), error);
  const int fd = open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  lock_fd_ = fd;
  queue_.AddListener(this);
  return true;
}

bool TJournal::ReadLeft(TJournalState& state) const {
  std::ifstream in(path_, std::ios::binary);
  if (!in) return false;
  std::stringstream text;
  text << in.rdbuf();
  return ReadJournalText(text.str(), state) && !state.items.empty();
}

void TJournal::Schedule() {
  if (lock_fd_ >= 0 && !timer_.isActive()) timer_.start(0);
}

void TJournal::WriteWhenDue() {
  // Each added row would rewrite the whole list: adding many files costs
  // the square of their number, so while files are added the journal keeps
  // at most this far behind.
  constexpr auto kWhileAdding = std::chrono::milliseconds(250);
  const auto since = std::chrono::steady_clock::now() - written_;
  if (queue_.Adding() && since < kWhileAdding) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(kWhileAdding - since);
    timer_.start(static_cast<int>(left.count()) + 1);
    return;
  }
  Write();
}

void TJournal::Write() {
  timer_.stop();
  if (lock_fd_ < 0) return;
  written_ = std::chrono::steady_clock::now();
  TJournalDvd dvd;
  for (int i = 0; i < queue_.dvd.source_count; ++i)
    dvd.sources.push_back(queue_.dvd.sources[i].path);
  dvd.title_view = title_view_ ? title_view_() : true;
  if (ReplaceFile(path_, JournalText(queue_, dvd)) || told_) return;
  told_ = true;
  if (write_failed) write_failed("The list cannot be kept in " + path_ + ".");
}

void TJournal::End() {
  timer_.stop();
  if (lock_fd_ < 0) return;
  std::error_code error;
  std::filesystem::remove(path_, error);
}

}  // namespace fp
