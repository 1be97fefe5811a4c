#include "listing.h"

#include <dirent.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <memory>

#include "bounds.h"
#include "describe.h"
#include "parts.h"

namespace ifoinfo {
namespace {

// libdvdread speaks through its logger only; a listing has nobody to tell.
void DropMessage(void*, dvd_logger_level_t, const char*, va_list) {}
const dvd_logger_cb kQuietLogger = {DropMessage};

struct TDvdCloser {
  void operator()(dvd_reader_t* dvd) const { DVDClose(dvd); }
};
struct TIfoCloser {
  void operator()(ifo_handle_t* ifo) const { ifoClose(ifo); }
};
using TDvd = std::unique_ptr<dvd_reader_t, TDvdCloser>;
using TIfo = std::unique_ptr<ifo_handle_t, TIfoCloser>;

// 0 for VIDEO_TS.IFO, 1..99 for VTS_nn_0.IFO, -1 for any other name.
int TitleSetOfName(const std::string& name) {
  if (strcasecmp(name.c_str(), "VIDEO_TS.IFO") == 0) return 0;
  if (name.size() != 12 || strncasecmp(name.c_str(), "VTS_", 4) != 0) return -1;
  if (!isdigit(static_cast<unsigned char>(name[4])) ||
      !isdigit(static_cast<unsigned char>(name[5])) || strcasecmp(name.c_str() + 6, "_0.IFO") != 0)
    return -1;
  int n = (name[4] - '0') * 10 + (name[5] - '0');
  return n >= 1 ? n : -1;
}

// The entry of dir named name in any letter case, "" when there is none.
std::string FindInFolder(const std::string& dir, const std::string& name) {
  std::string found;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* entry = readdir(d)) {
      if (strcasecmp(entry->d_name, name.c_str()) == 0) {
        found = dir + "/" + entry->d_name;
        break;
      }
    }
    closedir(d);
  }
  return found;
}

// The file libdvdread reads for name when opened on folder: it drops a last
// "/VIDEO_TS" and looks there first, then in VIDEO_TS (or video_ts).
std::string LocateAsLibdvdread(std::string folder, const std::string& name) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (folder.size() > 9 && strcasecmp(folder.c_str() + folder.size() - 9, "/video_ts") == 0)
    folder.resize(folder.size() - 9);
  for (const char* sub : {"", "/VIDEO_TS", "/video_ts"}) {
    std::string found = FindInFolder(folder + sub, name);
    if (!found.empty()) return found;
  }
  return "";
}

// Where the .ifo files are: a folder libdvdread reads them from, or a disc
// image, whose files have paths below the image's own ("disc.iso/VIDEO_TS/
// VTS_01_0.IFO") so that each tells its image and title set.
struct TDisc {
  dvd_reader_t* dvd = nullptr;
  std::string folder;  // of the .ifo files, for a folder
  std::string image;   // the image, or ""

  std::string TitleSetPath(int n) const {
    char name[16];
    std::snprintf(name, sizeof name, "VTS_%02d_0.IFO", n);
    if (!image.empty()) return image + "/VIDEO_TS/" + name;
    return LocateAsLibdvdread(folder, name);
  }

  // The bytes libdvdread will read for title set n (0: VIDEO_TS.IFO).
  bool Bytes(int n, const std::string& path, std::vector<uint8_t>& bytes) const {
    if (image.empty()) return ReadIfoBytes(path, bytes);
    return ReadImageIfoBytes(dvd, n, bytes);
  }
};

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && S_ISREG(sa.st_mode) &&
         sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A title set as libdvdread reads it, with its chapters.
struct TOpenTitleSet {
  TIfo ifo;
  std::vector<std::vector<TPart>> parts;
};

// Title set n, read by libdvdread only once its tables are known to lie
// inside the file it reads.
TOpenTitleSet OpenTitleSet(const TDisc& disc, const std::string& path, int n) {
  std::vector<uint8_t> bytes;
  if (!disc.Bytes(n, path, bytes) || !VtsTablesInside(bytes)) return {};
  TIfo ifo(ifoOpenVTSI(disc.dvd, n));
  if (!ifo || !ifo->vtsi_mat || !ifoRead_PGCIT(ifo.get()) || !ifo->vts_pgcit) return {};
  return {std::move(ifo), ReadParts(bytes)};
}

// Every program chain of a title set, in table order.
std::vector<const pgc_t*> ChainsOf(const ifo_handle_t& vts) {
  std::vector<const pgc_t*> chains;
  const pgcit_t* table = vts.vts_pgcit;
  if (!table || !table->pgci_srp) return chains;
  for (size_t k = 0; k < table->nr_of_pgci_srp && chains.size() < kMaxChains; ++k)
    chains.push_back(table->pgci_srp[k].pgc);  // null for a chain libdvdread gave up on
  return chains;
}

// number: the chain's place in its title set's table (from 1), as the
// part-of-title table names it.
TChain CopyChain(const pgc_t& pgc, int number, const std::vector<std::vector<TPart>>& parts,
                 const std::string& ifo_path, const std::string& video) {
  TChain chain;
  chain.time = FromBcd(pgc.playback_time);
  chain.ifo_path = ifo_path;
  chain.video = video;
  if (!pgc.cell_playback) return chain;
  for (size_t j = 0; j < pgc.nr_of_cells; ++j) {
    const cell_playback_t& playback = pgc.cell_playback[j];
    TCell cell;
    cell.first_sector = static_cast<int32_t>(playback.first_sector);
    cell.last_sector = static_cast<int32_t>(playback.last_sector);
    if (pgc.cell_position) {
      cell.vob_id = pgc.cell_position[j].vob_id_nr;
      cell.cell_id = pgc.cell_position[j].cell_nr;
    }
    cell.block_type = static_cast<uint8_t>(playback.block_type);
    cell.block_mode = static_cast<uint8_t>(playback.block_mode);
    cell.time = FromBcd(playback.playback_time);
    chain.cells.push_back(cell);
  }
  // Only cells it has: a caller's buffer holds one entry a cell.
  chain.chapter_cells = ChapterCells(pgc, number, parts);
  return chain;
}

// The title set's streams, each with the id of the first chain that carries
// it.
void DescribeStreams(const ifo_handle_t& vts, TListing& listing) {
  const vtsi_mat_t& mat = *vts.vtsi_mat;
  listing.video = DescribeVideo(mat.vts_video_attr);
  std::vector<const pgc_t*> chains = ChainsOf(vts);
  size_t audio_count = std::min<size_t>(mat.nr_of_vts_audio_streams, 8);
  for (size_t i = 0; i < audio_count; ++i) {
    int id = -1;
    for (const pgc_t* pgc : chains)
      if (pgc && (id = AudioStreamId(mat.vts_audio_attr[i], pgc->audio_control[i])) >= 0) break;
    listing.audio.push_back(DescribeAudio(mat.vts_audio_attr[i], id));
  }
  size_t subpicture_count = std::min<size_t>(mat.nr_of_vts_subp_streams, 32);
  for (size_t i = 0; i < subpicture_count; ++i) {
    int id = -1;
    for (const pgc_t* pgc : chains)
      if (pgc && (id = SubPictureStreamId(pgc->subp_control[i])) >= 0) break;
    listing.subpictures.push_back(DescribeSubPicture(mat.vts_subp_attr[i], id));
  }
}

TListing ListTitleSet(const TOpenTitleSet& set, const std::string& path) {
  const ifo_handle_t& vts = *set.ifo;
  TListing listing;
  std::string video = DescribeVideo(vts.vtsi_mat->vts_video_attr);
  const std::vector<const pgc_t*> chains = ChainsOf(vts);
  for (size_t k = 0; k < chains.size(); ++k)
    if (chains[k])
      listing.chains.push_back(
          CopyChain(*chains[k], static_cast<int>(k + 1), set.parts, path, video));
  DescribeStreams(vts, listing);
  return listing;
}

// The chain a title starts with: the entry chain marked with its number;
// its number in the table (from 1), or 0 when there is none.
int EntryChain(const ifo_handle_t& vts, int title) {
  const pgcit_t& table = *vts.vts_pgcit;
  if (!table.pgci_srp) return 0;
  for (size_t k = 0; k < table.nr_of_pgci_srp && k < kMaxChains; ++k) {
    const pgci_srp_t& srp = table.pgci_srp[k];
    if ((srp.entry_id & 0x80) && (srp.entry_id & 0x7f) == title && srp.pgc)
      return static_cast<int>(k + 1);
  }
  return 0;
}

TListing ListDisc(const TDisc& disc, const ifo_handle_t& vmg) {
  struct TTitleSet {
    std::string path;
    TOpenTitleSet open;
  };
  std::map<int, TTitleSet> title_sets;
  auto title_set = [&](int n) -> const TTitleSet& {
    auto [it, added] = title_sets.try_emplace(n);
    if (added) {
      it->second.path = disc.TitleSetPath(n);
      if (!it->second.path.empty()) it->second.open = OpenTitleSet(disc, it->second.path, n);
    }
    return it->second;
  };

  TListing listing;
  const tt_srpt_t* titles = vmg.tt_srpt;
  if (!titles || !titles->title) return listing;
  bool described = false;
  for (size_t t = 0; t < titles->nr_of_srpts && t < kMaxTitles; ++t) {
    const title_info_t& info = titles->title[t];
    if (info.title_set_nr < 1 || info.title_set_nr > 99 || info.vts_ttn < 1) continue;
    const TTitleSet& set = title_set(info.title_set_nr);
    const ifo_handle_t* vts = set.open.ifo.get();
    if (!vts) continue;
    const int number = EntryChain(*vts, info.vts_ttn);
    if (number == 0) continue;
    listing.chains.push_back(CopyChain(*vts->vts_pgcit->pgci_srp[number - 1].pgc, number,
                                       set.open.parts, set.path,
                                       DescribeVideo(vts->vtsi_mat->vts_video_attr)));
    if (!described) {
      DescribeStreams(*vts, listing);
      described = true;
    }
  }
  return listing;
}

// The listing of title set n (0: the whole disc) of an open disc.
std::optional<TListing> ListOf(const TDisc& disc, int title_set, const std::string& path) {
  if (title_set == 0) {
    std::vector<uint8_t> bytes;
    if (!disc.Bytes(0, path, bytes) || !VmgTablesInside(bytes)) return std::nullopt;
    TIfo vmg(ifoOpenVMGI(disc.dvd));
    if (!vmg || !vmg->vmgi_mat || !ifoRead_TT_SRPT(vmg.get())) return std::nullopt;
    return ListDisc(disc, *vmg);
  }
  TOpenTitleSet vts = OpenTitleSet(disc, path, title_set);
  if (!vts.ifo) return std::nullopt;
  return ListTitleSet(vts, path);
}

bool IsImageName(const std::string& name) {
  return name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".iso") == 0;
}

bool IsRegularFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A disc image, or a title set's path below one: the image and the title
// set, or none.
std::optional<std::pair<std::string, int>> InImage(const std::string& path) {
  if (IsImageName(path) && IsRegularFile(path)) return std::make_pair(path, 0);
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash < 9) return std::nullopt;
  const int title_set = TitleSetOfName(path.substr(slash + 1));
  if (title_set < 0 || strncasecmp(path.c_str() + slash - 9, "/VIDEO_TS", 9) != 0)
    return std::nullopt;
  std::string image = path.substr(0, slash - 9);
  if (!IsImageName(image) || !IsRegularFile(image)) return std::nullopt;
  return std::make_pair(image, title_set);
}

}  // namespace

std::optional<TListing> ReadListing(const std::string& path) {
  if (std::optional<std::pair<std::string, int>> in_image = InImage(path)) {
    TDvd dvd(DVDOpen2(nullptr, &kQuietLogger, in_image->first.c_str()));
    if (!dvd) return std::nullopt;
    TDisc disc{dvd.get(), "", in_image->first};
    const int title_set = in_image->second;
    return ListOf(disc, title_set, title_set == 0 ? path : disc.TitleSetPath(title_set));
  }
  size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  int title_set = TitleSetOfName(name);
  if (title_set < 0) return std::nullopt;
  // libdvdread finds files by their standard names; it must read this one.
  std::string located = LocateAsLibdvdread(folder, name);
  if (located.empty() || !SameFile(located, path)) return std::nullopt;

  // The folder, never the file: a file would be taken for a disc image.
  TDvd dvd(DVDOpen2(nullptr, &kQuietLogger, folder.c_str()));
  if (!dvd) return std::nullopt;
  return ListOf(TDisc{dvd.get(), folder, ""}, title_set, path);
}

}  // namespace ifoinfo
