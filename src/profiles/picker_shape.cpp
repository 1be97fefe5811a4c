#include "profiles/picker_shape.h"

#include <algorithm>
#include <string>

#include "platform/text.h"

namespace fp::picker {

namespace {

using K = TImageKind;

struct TSlot {
  TImageKind kind;
  int entry;
};

// Entries stack from the top (the first one taller); a page switch sits at
// the bottom and a filler takes what is left above it.
TPanelDef Stack(const char* name, int category, int group, const std::vector<TSlot>& slots) {
  const bool has_switch = std::any_of(slots.begin(), slots.end(), [](const TSlot& slot) {
    return slot.kind == K::kNextPage || slot.kind == K::kPreviousPage;
  });
  const int bottom = has_switch ? kPageSwitchTop : kPanelHeight;
  TPanelDef panel{name, category, group, {}};
  int top = 0;
  for (const TSlot& slot : slots) {
    if (slot.kind == K::kNextPage || slot.kind == K::kPreviousPage) {
      panel.images.push_back({slot.kind, 0, kPageSwitchTop, kPageSwitchHeight});
      continue;
    }
    const int height = slot.kind == K::kFiller ? bottom - top
                       : top == 0              ? kFirstEntryHeight
                                               : kEntryHeight;
    panel.images.push_back({slot.kind, slot.entry, top, height});
    top += height;
  }
  return panel;
}

// Entries first..last, then a filler.
TPanelDef Plain(const char* name, int category, int group, int first, int last, int filler) {
  std::vector<TSlot> slots;
  for (int n = first; n <= last; ++n) slots.push_back({K::kEntry, n});
  slots.push_back({K::kFiller, filler});
  return Stack(name, category, group, slots);
}

std::vector<TPanelDef> MakePanels() {
  std::vector<TPanelDef> panels;
  panels.push_back(Stack("pl_video1", 1, 0,
                         {{K::kEntry, 1},
                          {K::kGroup, 2},
                          {K::kGroup, 3},
                          {K::kGroup, 4},
                          {K::kGroup, 5},
                          {K::kEntry, 6},
                          {K::kEntry, 7},
                          {K::kNextPage, 0}}));
  panels.push_back(Stack("pl_video2", 1, 0,
                         {{K::kEntry, 8},
                          {K::kEntry, 9},
                          {K::kEntry, 10},
                          {K::kEntry, 11},
                          {K::kEntry, 12},
                          {K::kInert, 13},
                          {K::kInert, 14},
                          {K::kPreviousPage, 0}}));
  panels.push_back(Stack("pl_audio1", 2, 0,
                         {{K::kEntry, 15},
                          {K::kEntry, 16},
                          {K::kEntry, 17},
                          {K::kEntry, 18},
                          {K::kEntry, 19},
                          {K::kEntry, 20},
                          {K::kEntry, 21},
                          {K::kNextPage, 0}}));
  panels.push_back(Stack("pl_audio2", 2, 0,
                         {{K::kEntry, 22},
                          {K::kEntry, 23},
                          {K::kEntry, 24},
                          {K::kEntry, 25},
                          {K::kFiller, 26},
                          {K::kPreviousPage, 0}}));
  panels.push_back(Plain("pl_ipod", 3, 0, 27, 32, 33));
  panels.push_back(Plain("pl_iphone", 4, 0, 34, 39, 40));
  panels.push_back(Plain("pl_gphone", 5, 0, 41, 44, 45));
  panels.push_back(Plain("pl_appletv", 6, 0, 46, 51, 52));
  panels.push_back(Plain("pl_psp", 7, 0, 53, 58, 59));
  panels.push_back(Plain("pl_xbox", 8, 0, 60, 66, 67));
  panels.push_back(Plain("pl_phone", 9, 0, 68, 73, 74));
  panels.push_back(Plain("pl_win", 10, 0, 75, 81, 82));
  panels.push_back(Plain("pl_pmp", 11, 0, 83, 89, 90));
  panels.push_back(Plain("pl_hd", 12, 0, 91, 97, 98));
  panels.push_back(Plain("pl_animation", 13, 0, 99, 100, 101));
  panels.push_back(Plain("pl_avi", 0, 2, 102, 108, 109));
  panels.push_back(Plain("pl_mpeg", 0, 3, 110, 116, 117));
  panels.push_back(Plain("pl_mp4", 0, 4, 118, 123, 124));
  panels.push_back(Plain("pl_mkv", 0, 5, 125, 131, 132));
  // Today's formats: H.264 first, in MP4 beside MKV, then the newer codecs;
  // the audio ones close the second page.
  panels.push_back(Stack("pl_formats1", kFormatsCategory, 0,
                         {{K::kEntry, 143},
                          {K::kEntry, 139},
                          {K::kEntry, 133},
                          {K::kEntry, 134},
                          {K::kEntry, 135},
                          {K::kEntry, 136},
                          {K::kEntry, 137},
                          {K::kNextPage, 0}}));
  panels.push_back(Stack("pl_formats2", kFormatsCategory, 0,
                         {{K::kEntry, 138},
                          {K::kEntry, 140},
                          {K::kEntry, 141},
                          {K::kFiller, 142},
                          {K::kPreviousPage, 0}}));
  panels.push_back(Plain("pl_android", kAndroidCategory, 0, 144, 145, 146));
  panels.push_back(Plain("pl_web", kWebCategory, 0, 147, 149, 150));
  return panels;
}

std::string Look(bool highlighted) {
  return highlighted ? "move/" : "general/";
}

}  // namespace

std::string EntryImagePath(int n, bool highlighted) {
  return "sub/" + Look(highlighted) + std::to_string(n) + ".bmp";
}

std::string CategoryImagePath(const char* key, bool highlighted) {
  return "main/" + Look(highlighted) + "img_" + key + ".bmp";
}

std::string IconPath(int category) {
  return "main/" + std::to_string(category) + ".bmp";
}

std::string PageSwitchPath(TImageKind kind) {
  return kind == TImageKind::kNextPage ? "sub/general/next.bmp" : "sub/general/previous.bmp";
}

std::string DecorPath() {
  return "main/general/img_bottom.bmp";
}

const std::vector<TPanelDef>& Panels() {
  static const std::vector<TPanelDef> panels = MakePanels();
  return panels;
}

const TPanelDef* FindPanel(std::string_view name) {
  for (const TPanelDef& panel : Panels())
    if (name == panel.name) return &panel;
  return nullptr;
}

const std::vector<TCategoryDef>& Categories() {
  static const std::vector<TCategoryDef> categories = {
      {1, "video1", "Video", "pl_video1", "pl_video2"},
      {2, "audio1", "Audio", "pl_audio1", "pl_audio2"},
      {3, "ipod", "iPod", "pl_ipod", nullptr},
      {4, "iphone", "iPhone", "pl_iphone", nullptr},
      {5, "gphone", "GPhone", "pl_gphone", nullptr},
      {6, "appletv", "Apple TV", "pl_appletv", nullptr},
      {7, "psp", "PSP / PS3", "pl_psp", nullptr},
      {8, "xbox", "Xbox 360", "pl_xbox", nullptr},
      {9, "phone", "Mobile Phone", "pl_phone", nullptr},
      {10, "win", "Pocket PC", "pl_win", nullptr},
      {11, "pmp", "Media Player", "pl_pmp", nullptr},
      {12, "hd", "HD Video", "pl_hd", nullptr},
      {13, "animation", "Animation", "pl_animation", nullptr},
      {kFormatsCategory, "formats", "New Formats", "pl_formats1", "pl_formats2"},
      {kAndroidCategory, "android", "Android", "pl_android", nullptr},
      {kWebCategory, "web", "Web Upload", "pl_web", nullptr},
  };
  return categories;
}

const TCategoryDef* FindCategory(int k) {
  if (k < 1 || k > kCategoryCount) return nullptr;
  return &Categories()[k - 1];
}

int CategoryTop(int k) {
  return k <= 1 ? 0 : kFirstCategoryHeight + (k - 2) * kCategoryHeight;
}

int CategoryHeight(int k) {
  return k == 1 ? kFirstCategoryHeight : kCategoryHeight;
}

const TPanelImage* FindEntry(int n) {
  for (const TPanelDef& panel : Panels())
    for (const TPanelImage& image : panel.images)
      if (image.entry == n && n != 0) return &image;
  return nullptr;
}

const TPanelDef* PanelOfEntry(int n) {
  for (const TPanelDef& panel : Panels())
    for (const TPanelImage& image : panel.images)
      if (image.entry == n && n != 0) return &panel;
  return nullptr;
}

bool AnswersPointer(int n) {
  if (n < 1 || n > kEntryCount) return false;
  return n != 13 && n != 14 && n != 98 && n != 101 && n != 117 && n != 132 && n != 142 &&
         n != 146 && n != 150;
}

bool AnswersClick(int n) {
  const auto in = [n](int low, int high) { return n >= low && n <= high; };
  // A filler is blank space: a click there would apply its empty block, an
  // audio-only profile under the name of the one applied before.
  static constexpr int kFillers[] = {26, 33, 40, 45, 52, 59, 67, 74, 82, 90};
  if (std::find(std::begin(kFillers), std::end(kFillers), n) != std::end(kFillers)) return false;
  return n == 1 || in(6, 12) || in(15, 97) || n == 99 || n == 100 || in(102, 108) || in(110, 116) ||
         in(118, 123) || in(125, 131) || in(133, 141) || in(143, 145) || in(147, 149);
}

const char* GroupCaption(int group) {
  constexpr const char* kCaptions[] = {"AVI Movie", "MPEG Movie", "MP4 Movie", "MKV Movie"};
  return IsGroupEntry(group) ? kCaptions[group - 2] : nullptr;
}

const TPanelDef* SubPanelOfGroup(int group) {
  for (const TPanelDef& panel : Panels())
    if (panel.group == group && group != 0) return &panel;
  return nullptr;
}

int GroupOfSubEntry(int n) {
  const TPanelDef* panel = PanelOfEntry(n);
  return panel ? panel->group : 0;
}

int FoldToGroup(int code) {
  if (code >= 102 && code <= 109) return 2;
  if (code >= 110 && code <= 117) return 3;
  if (code >= 118 && code <= 124) return 4;
  if (code >= 125 && code <= 131) return 5;
  return code;
}

TOpenTarget OpenTargetOf(int a) {
  struct TRow {
    int low, high;
    TOpenTarget target;
  };
  static constexpr TRow kRows[] = {
      {1, 7, {"pl_video1", nullptr, 1}},        {8, 14, {"pl_video2", nullptr, 1}},
      {15, 21, {"pl_audio1", nullptr, 2}},      {22, 26, {"pl_audio2", nullptr, 2}},
      {27, 32, {"pl_ipod", nullptr, 3}},        {34, 39, {"pl_iphone", nullptr, 4}},
      {41, 44, {"pl_gphone", nullptr, 5}},      {46, 51, {"pl_appletv", nullptr, 6}},
      {53, 58, {"pl_psp", nullptr, 7}},         {60, 66, {"pl_xbox", nullptr, 8}},
      {68, 73, {"pl_phone", nullptr, 9}},       {75, 81, {"pl_win", nullptr, 10}},
      {83, 89, {"pl_pmp", nullptr, 11}},        {91, 97, {"pl_hd", nullptr, 12}},
      {99, 100, {"pl_animation", nullptr, 13}}, {102, 109, {"pl_video1", "pl_avi", 1}},
      {110, 117, {"pl_video1", "pl_mpeg", 1}},  {118, 124, {"pl_video1", "pl_mp4", 1}},
      {125, 131, {"pl_video1", "pl_mkv", 1}},
      {133, 137, {"pl_formats1", nullptr, kFormatsCategory}},
      {138, 138, {"pl_formats2", nullptr, kFormatsCategory}},
      {139, 139, {"pl_formats1", nullptr, kFormatsCategory}},
      {140, 141, {"pl_formats2", nullptr, kFormatsCategory}},
      {143, 143, {"pl_formats1", nullptr, kFormatsCategory}},
      {144, 145, {"pl_android", nullptr, kAndroidCategory}},
      {147, 149, {"pl_web", nullptr, kWebCategory}},
  };
  for (const TRow& row : kRows)
    if (a >= row.low && a <= row.high) return row.target;
  return {nullptr, nullptr, 0};
}

const TEdition* EditionOf(std::string_view exe_name) {
  using L = TEditionLayout;
  // Tested in this order; the first keyword found wins.
  static constexpr TEdition kEditions[] = {
      {"ipod", "pl_ipod", L::kFlatRestacked},
      {"psp", "pl_psp", L::kFlatRestacked},
      {"iphone", "pl_iphone", L::kFlatRestacked},
      {"3gp", "pl_phone", L::kFlatRestacked},
      {"gphone", "pl_gphone", L::kFlatRestacked},
      {"mp3", "pl_audio1", L::kFlat},
      {"audio", "pl_audio1", L::kFlat},
      {"avi", "pl_avi", L::kLeftOnly},
      {"mpeg", "pl_mpeg", L::kLeftOnly},
      {"mp4", "pl_mp4", L::kLeftOnly},
      {"mkv", "pl_mkv", L::kLeftOnly},
      {"wmv", nullptr, L::kNone},
      {"rm", nullptr, L::kNone},
      {"flv", nullptr, L::kNone},
  };
  const std::string lower = LowerAscii(exe_name);
  for (const TEdition& edition : kEditions)
    if (lower.find(edition.keyword) != std::string::npos) return &edition;
  return nullptr;
}

}  // namespace fp::picker
