#include "profiles/choices.h"

#include <climits>
#include <initializer_list>
#include <utility>

#include "platform/ini_file.h"
#include "platform/numbers.h"

namespace fp {

namespace {

constexpr const char* kKeys[4] = {"size", "video bitrate", "audio bitrate", "Channel"};

struct TRange {
  int first, last;
};

struct TTableRow {
  std::initializer_list<TRange> profiles;
  TChoiceRow row;
};

const TTableRow kTable[] = {
    {{{1, 1}, {112, 114}}, {{0, 5, 5, 1}, {0, 2, 2, 1}, true}},
    {{{2, 3}, {5, 6}, {10, 13}, {102, 108}, {125, 131}}, {{4, 5, 5, 1}, {4, 2, 2, 1}, true}},
    {{{4, 4}, {110, 110}}, {{5, 5, 5, 1}, {2, 2, 2, 1}, true}},
    {{{7, 7}, {14, 14}}, {{1, 5, 5, 1}, {1, 2, 2, 1}, true}},
    {{{8, 9}, {111, 111}}, {{2, 5, 5, 1}, {2, 2, 2, 1}, true}},
    {{{118, 123}}, {{5, 2, 2, 1}, {2, 2, 2, 1}, true}},
    {{{27, 32},
      {34, 39},
      {41, 44},
      {46, 51},
      {53, 54},
      {56, 57},
      {60, 60},
      {70, 70},
      {72, 73},
      {75, 76},
      {78, 79},
      {81, 81},
      {86, 88},
      {115, 116}},
     {{0, 2, 2, 1}, {0, 2, 2, 1}, true}},
    {{{55, 55}, {58, 58}, {61, 66}, {68, 68}, {91, 97}}, {{2, 2, 2, 1}, {2, 2, 2, 1}, true}},
    {{{69, 69}, {77, 77}, {83, 85}, {89, 89}}, {{1, 2, 2, 1}, {1, 2, 2, 1}, true}},
    {{{99, 100}}, {{4, 2, 2, 1}, {4, 2, 2, 1}, true}},
    // Today's formats keep the source's size (the last of eleven entries).
    {{{133, 139}, {143, 143}}, {{10, 2, 2, 1}, {10, 2, 2, 1}, true}},
    // Today's devices and sites start at their largest size; an upload at
    // the site's recommended rate.
    {{{144, 144}}, {{2, 2, 2, 1}, {2, 2, 2, 1}, true}},
    {{{145, 145}}, {{1, 2, 2, 1}, {1, 2, 2, 1}, true}},
    {{{147, 149}}, {{1, 0, 0, 1}, {1, 0, 0, 1}, true}},
    {{{15, 25}, {71, 71}, {80, 80}, {140, 141}}, {{-1, -1, 2, 1}, {-1, -1, 2, 1}, true}},
    {{{33, 33}, {40, 40}, {45, 45}, {59, 59}}, {{-1, -1, 2, 1}, {-1, -1, 2, 1}, false}},
};

TOptionList& ListOf(TOptionLists& lists, int key) {
  TOptionList* all[4] = {&lists.size, &lists.video, &lists.audio, &lists.channel};
  return *all[key];
}

const TOptionList& ListOf(const TOptionLists& lists, int key) {
  const TOptionList* all[4] = {&lists.size, &lists.video, &lists.audio, &lists.channel};
  return *all[key];
}

std::optional<int> ToInt(const std::string& text) {
  const std::optional<long long> value = ParseInteger(text);
  if (!value || *value < INT_MIN || *value > INT_MAX) return std::nullopt;
  return static_cast<int>(*value);
}

void SelectOrFallBack(TOptionList& list, int position, int title_default) {
  if (list.Contains(position))
    list.selected = position;
  else if (list.Contains(title_default))
    list.selected = title_default;
  else if (list.Count() > 0)
    list.selected = list.Count() - 1;
}

}  // namespace

std::optional<TChoiceRow> ChoiceRow(int n) {
  for (const TTableRow& entry : kTable)
    for (const TRange& range : entry.profiles)
      if (n >= range.first && n <= range.last) return entry.row;
  return std::nullopt;
}

void RestoreChoices(int n, bool file_mode, const std::string& ini_name, TOptionLists& lists) {
  const std::optional<TChoiceRow> row = ChoiceRow(n);
  const std::string section = std::to_string(n);
  for (int key = 0; key < 4; ++key) {
    TOptionList& list = ListOf(lists, key);
    const int title_default = row ? row->title_defaults[key] : -1;
    if (row && row->file_defaults[key] >= 0) {
      const int fallback = file_mode ? row->file_defaults[key] : title_default;
      const std::optional<int> stored =
          ToInt(GetPrivateProfileString(section, kKeys[key], "", ini_name));
      SelectOrFallBack(list, stored.value_or(fallback), title_default);
    } else if (!list.Contains(list.selected)) {
      SelectOrFallBack(list, title_default, title_default);
    }
  }
}

bool SaveChoices(int n, const std::string& ini_name, const TOptionLists& lists) {
  const std::optional<TChoiceRow> row = ChoiceRow(n);
  if (!row || !row->stored) return true;
  const std::string section = std::to_string(n);
  std::vector<TIniWrite> writes;
  for (int key = 0; key < 4; ++key) {
    if (row->file_defaults[key] < 0) continue;
    writes.push_back({section, kKeys[key], std::to_string(ListOf(lists, key).selected)});
  }
  return WritePrivateProfileStrings(writes, ini_name);
}

}  // namespace fp
