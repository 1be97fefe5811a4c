#!/bin/bash
# The file edition driven by keys alone under Xvfb (xdotool key and type, no
# click): a clip given at start, the output folder typed into the folder
# chooser, another profile chosen in the picker by the arrows, Convert, the
# row's log, Exit. Screenshots of each step go to WORK/shots.
#
#   tests/tour/keyboard_drive.sh BUILD_DIR WORK_DIR
#
# Needs xvfb, xdotool and ffmpeg. Run by hand: no window manager runs under
# Xvfb, so the script gives the main window the input focus back when a
# dialog closes, as a window manager would.
set -u
BIN=$(realpath "$1")/bin
mkdir -p "$2" && cd "$2" || exit 1
D=:97
export DISPLAY=$D
[ -f clip.mp4 ] || ffmpeg -loglevel error -y -f lavfi -i testsrc=size=320x240:rate=25 \
  -f lavfi -i sine=frequency=440 -t 3 -c:v libx264 -pix_fmt yuv420p -c:a aac clip.mp4
rm -rf out config home shots; mkdir -p out config home/Videos shots
Xvfb $D -screen 0 1280x800x24 >/dev/null 2>&1 &
XVFB=$!
for i in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done
shot() { ffmpeg -loglevel error -y -f x11grab -video_size 1280x800 -i $D -frames:v 1 shots/$1.png; }
waitfor() { for i in $(seq 300); do eval "$1" && return 0; sleep 0.2; done; echo "TIMEOUT: $1"; return 1; }
HOME=$PWD/home XDG_CONFIG_HOME=$PWD/config FRAMEPRESS_PREVIEW_MPV=ao=null $BIN/framepress $PWD/clip.mp4 >app.log 2>&1 &
APP=$!
WID=$(xdotool search --sync --name '^framepress$' | head -1)
xdotool windowfocus --sync $WID
sleep 2   # the clip is probed and listed
shot 1-start
key() { xdotool key --delay 80 "$@"; sleep 0.3; }
# Tab from Add Files to "browse": Add Folder, Remove, Clear, audio, subtitle, list, field, browse.
key Tab Tab Tab Tab Tab Tab Tab Tab
shot 2-browse-ring
key space
waitfor 'xdotool search --name "^Output Directory$" >/dev/null'
sleep 0.5; shot 3-chooser
xdotool type --delay 40 $PWD/out; sleep 0.3
shot 4-chooser-typed
key Return
waitfor '! xdotool search --onlyvisible --name "^Output Directory$" >/dev/null'
# No window manager runs under Xvfb: give the main window the input focus
# back, as one would when a dialog closes (this is not a click).
xdotool windowfocus --sync $WID; sleep 0.5
# browse -> open -> profiles; Return opens the picker.
key Tab Tab
shot 5-profiles-ring
key Return; sleep 0.3; shot 6-picker
key Down Right Down
shot 7-picker-pointed
key Return; sleep 0.5
shot 8-chosen
key ctrl+Return
waitfor 'ls out/* >/dev/null 2>&1 && ! ls out/.* 2>/dev/null | grep -q tmp'
sleep 2; shot 9-converted
# profiles -> open -> browse -> field -> list; Down to the row, Return opens its log.
key shift+Tab shift+Tab shift+Tab shift+Tab
key Down Return
waitfor 'xdotool search --onlyvisible --name "^Log of clip" >/dev/null'
LW=$(xdotool search --onlyvisible --name "^Log of clip" | head -1)
xdotool windowfocus --sync $LW
sleep 0.5; shot 10-log
key Escape; sleep 0.5
waitfor '! xdotool search --onlyvisible --name "^Log of clip" >/dev/null'
xdotool windowfocus --sync $WID; sleep 0.3
key ctrl+q
waitfor '! kill -0 $APP 2>/dev/null'
echo "app exit: $(wait $APP; echo $?)"
ls -la out; for f in out/*; do ffprobe -v error -show_entries stream=codec_name,channels,sample_rate -show_entries format=duration -of compact "$f"; done
kill $XVFB
