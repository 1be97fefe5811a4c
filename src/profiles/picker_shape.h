// The picker's shape: which images each panel holds and where, which entries
// answer the pointer and clicks, and which panel shows a profile. The picker
// and its bitmap generator read the same tables.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fp::picker {

constexpr int kEntryCount = 150;    // entry images 1..150, fillers and inert ones included
constexpr int kCategoryCount = 16;  // category images in the column
constexpr int kIconCount = 16;      // category icons of im_mainico
constexpr int kFormatsCategory = 14;  // today's formats, below the first thirteen
constexpr int kAndroidCategory = 15;  // today's devices and sites follow
constexpr int kWebCategory = 16;

constexpr int kPanelWidth = 310;
constexpr int kPanelHeight = 358;
constexpr int kColumnWidth = 153;
constexpr int kFirstEntryHeight = 53;
constexpr int kEntryHeight = 48;
constexpr int kPageSwitchTop = 341;
constexpr int kPageSwitchHeight = 17;
// Sixteen categories share the panels' height: 26 + 15 x 22 = 356.
constexpr int kCategoryHeight = 22;
constexpr int kFirstCategoryHeight = 26;
// The column's foot, under the last category.
constexpr int kDecorTop = 356;
constexpr int kDecorHeight = 2;
constexpr int kEditionLeft = 53;   // where an edition shows its single panel
constexpr int kRestackShift = -1;  // restacked entries sit one pixel higher

enum class TImageKind { kEntry, kGroup, kFiller, kInert, kNextPage, kPreviousPage };

// One image of a panel; page switches have entry 0.
struct TPanelImage {
  TImageKind kind;
  int entry;
  int top;
  int height;
};

struct TPanelDef {
  const char* name;  // "pl_video1"
  int category;      // 1..16, or 0 for a sub-panel
  int group;         // for a sub-panel, the entry of the first video page that opens it
  std::vector<TPanelImage> images;  // top to bottom
};

struct TCategoryDef {
  int number;
  const char* key;      // image files img_<key>.bmp
  const char* caption;  // what its image says
  const char* page1;    // its panel, or its first page
  const char* page2;    // its second page, or null
};

// Image files, relative to the images folder, with "/" separators.
std::string EntryImagePath(int n, bool highlighted);               // "sub/move/102.bmp"
std::string CategoryImagePath(const char* key, bool highlighted);  // "main/general/img_ipod.bmp"
std::string IconPath(int category);                                // "main/14.bmp"
std::string PageSwitchPath(TImageKind kind);                       // "sub/general/next.bmp"
std::string DecorPath();                                           // the column's bottom image

// Every category panel and sub-panel, with its images placed.
const std::vector<TPanelDef>& Panels();
const TPanelDef* FindPanel(std::string_view name);
// The categories 1..16 in column order.
const std::vector<TCategoryDef>& Categories();
const TCategoryDef* FindCategory(int k);
int CategoryTop(int k);
int CategoryHeight(int k);

// Entry n's image on its panel, or null outside 1..150.
const TPanelImage* FindEntry(int n);
// The panel that holds entry n, or null.
const TPanelDef* PanelOfEntry(int n);

bool AnswersPointer(int n);
bool AnswersClick(int n);
// Group entries 2..5 open a sub-panel beside the first video page.
inline bool IsGroupEntry(int n) {
  return n >= 2 && n <= 5;
}
// What a group entry's image says ("AVI Movie" for 2), or null.
const char* GroupCaption(int group);
// The sub-panel a group entry opens ("pl_avi" for 2), or null.
const TPanelDef* SubPanelOfGroup(int group);
// The group entry whose sub-panel holds entry n (2 for 102..109), or 0.
int GroupOfSubEntry(int n);
// Folds a code of a sub-panel back to its group entry, as the first video
// page sees it; other codes stay as they are.
int FoldToGroup(int code);

// Where opening the picker on an applied profile leads.
struct TOpenTarget {
  const char* panel;      // null: only the column
  const char* sub_panel;  // shown beside the first video page, or null
  int category;           // made selected; 0 leaves it unchanged
};
TOpenTarget OpenTargetOf(int applied);

// An edition keyword in the executable's name reduces the picker to one panel.
enum class TEditionLayout { kNone, kLeftOnly, kFlat, kFlatRestacked };
struct TEdition {
  const char* keyword;
  const char* panel;  // null: the picker shows nothing
  TEditionLayout layout;
};
// The first edition whose keyword the lower-cased name holds, or null.
const TEdition* EditionOf(std::string_view exe_name);

}  // namespace fp::picker
