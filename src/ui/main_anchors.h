// How the main window's ordinary controls follow a window larger than the
// skin's form: the same anchors as the skin objects around them. The source
// list takes the added height and a share of the added width; the right-hand
// panel takes the rest of the width, so the preview grows in both directions.
#pragma once

#include <QRect>
#include <QSize>

#include "skin/skin_file.h"
#include "ui/main_layout.h"

namespace fp::layout {

// The share of the added width that the list takes; the skin's panel
// objects move by it too.
constexpr double kListShare = 0.4;

constexpr skin::TAnchor kListAnchor{0, 0, kListShare, 1};
constexpr skin::TAnchor kAudioListAnchor{0, 0, kListShare, 0};
constexpr skin::TAnchor kSubtitleListAnchor{kListShare, 0, 1, 0};
// The output row under the list, and its field while it sits in the panel.
constexpr skin::TAnchor kOutputRowAnchor{0, 1, kListShare, 1};
constexpr skin::TAnchor kOutputPanelAnchor{kListShare, 0, 1, 0};
// The option lists and the preview of the right-hand panel.
constexpr skin::TAnchor kPanelListAnchor{kListShare, 0, 1, 0};
constexpr skin::TAnchor kPreviewAnchor{kListShare, 0, 1, 1};
constexpr skin::TAnchor kPickerIconAnchor{kListShare, 0, kListShare, 0};
constexpr skin::TAnchor kProgressAnchor{0, 1, kListShare, 1};

// The place of a control of the form's client in a window of that size.
inline QRect Placed(const QRect& rect, const skin::TAnchor& anchor, const QSize& window) {
  return skin::Anchored(rect, anchor,
                        (window - QSize(kClientWidth, kClientHeight)).expandedTo(QSize(0, 0)));
}

// The profile picker keeps its size and follows its button, the category
// icon: it moves right as far as the icon does and stays at the list's top.
inline QPoint PickerOffset(const QSize& window) {
  const QSize added = (window - QSize(kClientWidth, kClientHeight)).expandedTo(QSize(0, 0));
  return skin::Anchored(kPickerIcon, kPickerIconAnchor, added).topLeft() - kPickerIcon.topLeft();
}

// A window's frame made to fit the screen's free room: no larger than the
// room (but never below the least), then moved inside it. A size kept on a
// larger screen, or a place on a screen now gone, opens whole.
inline QRect FitToRoom(QRect frame, const QRect& room, const QSize& least) {
  frame.setSize(frame.size().boundedTo(room.size()).expandedTo(least));
  if (frame.right() > room.right()) frame.moveRight(room.right());
  if (frame.bottom() > room.bottom()) frame.moveBottom(room.bottom());
  // A room smaller than the least keeps the title bar on the screen.
  if (frame.left() < room.left()) frame.moveLeft(room.left());
  if (frame.top() < room.top()) frame.moveTop(room.top());
  return frame;
}

}  // namespace fp::layout
