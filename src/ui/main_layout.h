// Where the main window's ordinary controls sit over the skin, in client
// pixels. The skin "skn.skn" is drawn around these places.
#pragma once

#include <QRect>

namespace fp::layout {

constexpr int kClientWidth = 750;
constexpr int kClientHeight = 540;

// The source list: the title mode makes room for the output row below it.
constexpr QRect kListFileMode{12, 89, 537, 356};
constexpr QRect kListTitleMode{12, 89, 537, 333};

// Track lists of the title mode, beside their "audio" and "subtitle" labels.
constexpr QRect kAudioList{400, 61, 148, 22};
constexpr QRect kSubtitleList{596, 61, 144, 22};

// The output folder field moves with the mode; "browse" and "open" follow it.
constexpr QRect kOutputFileMode{422, 66, 236, 21};
constexpr QRect kOutputTitleMode{82, 470, 300, 22};
// An item's angles, after "browse" and "open" in the title mode's output row.
constexpr QRect kAngleList{470, 470, 79, 22};
constexpr int kOutputButtonGap = 4;  // field to "browse", "browse" to "open"
constexpr int kOutputButtonWidth = 36;
constexpr int kOutputButtonHeight = 24;

// The option lists in the right-hand column, each under its skin label
// ("video_size", "video_quality", "audio_quality", "channels").
constexpr QRect kSizeList{559, 147, 176, 22};
constexpr QRect kVideoRateList{559, 185, 176, 22};
constexpr QRect kAudioRateList{559, 223, 176, 22};
constexpr QRect kChannelList{559, 261, 176, 22};

// The preview pane; the play bar and the play buttons are skin objects below it.
constexpr QRect kPreview{559, 294, 176, 137};

// The progress of the running job, under the list.
constexpr QRect kProgress{12, 450, 537, 12};

// The profile picker lies over the source list: category column, then panels.
constexpr QRect kPickerColumn{12, 89, 153, 358};
constexpr QRect kPickerPanel{165, 89, 310, 358};
constexpr QRect kPickerIcon{559, 92, 36, 36};  // im_mainico, beside "profiles"
// From a first video page to its sub-panels, to the right.
constexpr int kSubPanelOffset = 220;

// Skin objects that belong to one edition only.
constexpr const char* kFileOnlyObjects[] = {"openfiles", "openfolder", "file"};
constexpr const char* kTitleOnlyObjects[] = {"dvdopen", "ifoopen", "dvdfile", "chapter",
                                             "cutter",  "audio",   "subtitle"};
// The track lists' labels, which files show too.
constexpr const char* kTrackObjects[] = {"audio", "subtitle"};

}  // namespace fp::layout
