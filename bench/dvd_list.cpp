#include "dvd_list.h"

#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "fixtures/dvd_fixture.h"

namespace fp::bench {
namespace {

constexpr double kLimitMs = 5;
constexpr int kRuns = 31;

void Quiet(void*, dvd_logger_level_t, const char*, va_list) {}
const dvd_logger_cb kQuietLogger = {Quiet};

// Opens the disc's .ifo files and reads every title set's chains and cells,
// the least any listing must do; the number of cells read, or -1.
int ReadChains(const std::string& folder) {
  dvd_reader_t* dvd = DVDOpen2(nullptr, &kQuietLogger, folder.c_str());
  if (!dvd) return -1;
  int cells = -1;
  if (ifo_handle_t* vmg = ifoOpen(dvd, 0)) {
    cells = 0;
    for (int set = 1; set <= vmg->vmgi_mat->vmg_nr_of_title_sets; ++set) {
      ifo_handle_t* vts = ifoOpen(dvd, set);
      if (!vts) continue;
      const pgcit_t* table = vts->vts_pgcit;
      for (int k = 0; table && k < table->nr_of_pgci_srp; ++k)
        if (const pgc_t* pgc = table->pgci_srp[k].pgc) cells += pgc->nr_of_cells;
      ifoClose(vts);
    }
    ifoClose(vmg);
  }
  DVDClose(dvd);
  return cells;
}

double FloorMsPerItem(const std::string& folder, int items) {
  std::vector<double> times;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (ReadChains(folder) < 0) return -1;
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() /
        items);
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

bool CompareDvdList(const std::string& app_probe) {
  const std::string folder = fixtures::DvdFolder("two_sets");
  FILE* pipe = popen((app_probe + " dvdlist '" + folder + "' 2>/dev/null").c_str(), "r");
  double ms = -1;
  int items = 0;
  if (pipe) {
    if (std::fscanf(pipe, "%lf %d", &ms, &items) != 2) ms = -1;
    if (pclose(pipe) != 0) ms = -1;
  }
  const double floor = items > 0 ? FloorMsPerItem(folder, items) : -1;
  if (ms < 0 || floor < 0) {
    std::printf("list a DVD, chapter view: a run failed\n");
    return false;
  }
  std::printf(
      "list a DVD, chapter view: %.2f ms per item (limit %.0f ms; libdvdread reading the "
      "same .ifo files: %.3f ms per item; %d items)\n",
      ms, kLimitMs, floor, items);
  std::fflush(stdout);
  return ms <= kLimitMs;
}

}  // namespace fp::bench
