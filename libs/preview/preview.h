// The preview library: plays a file or a DVD source address ("vts://...",
// see vts/vts.h) into a window with libmpv's software renderer, keeping the
// picture's shape. Every call is made on the UI thread.
//
// Sound goes to the desktop's audio output; a machine without an audio
// device plays silently. FRAMEPRESS_PREVIEW_MPV sets mpv options over ours,
// as "name=value;name=value" (tests set "ao=null").
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace preview {

// Told the position in seconds, in the stream's own time base, on the UI thread.
using TPositionCallback = std::function<void(double)>;

// Creates the video window inside window, at (0, 0) and the given size.
void InitPreviewWindow(QWidget* window, int width, int height);
// The callback that Play tells the position to.
void SetEventFuntion(TPositionCallback callback);
// Moves the play position; before Play, where Play starts.
void Seek(int seconds);
// Plays source (a path or a "vts://" address) and returns when it has ended,
// by reaching its end or by Stop, dispatching the UI thread's events meanwhile.
// Returns "" then, or why the source could not be played.
std::string Play(const char* source);
// Toggles between paused and playing.
void Pause();
// Ends the playback, so that a running Play returns; nothing when none runs.
void Stop();
// Shows sub-picture stream id (0x20.., 0 for none) of the DVD address that
// plays, at once; nothing when no DVD address plays.
void ChooseSubPicture(int id);
// Removes the video window.
void DestroyPreviewWindow();

// Interlaced pictures: made whole when the decoder flags them interlaced
// (a disc's MPEG-2 picture flags, a file's field order), always, or never.
enum class TDeinterlace { Flagged, Always, Never };
// Takes effect from the next Play on.
void SetDeinterlace(TDeinterlace mode);

// Frames drawn into the video window since InitPreviewWindow.
int FramesShown();

}  // namespace preview
