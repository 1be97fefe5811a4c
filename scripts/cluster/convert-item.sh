#!/bin/sh
# One item of a list per task of a scheduler's array, each task one
# framepress run: LIST OUTPUT-FOLDER PROFILE [REPORT-FOLDER].
#
# Slurm, one task per line of the list (tasks count from 1):
#   sbatch --array=1-$(grep -c . list.txt) /usr/local/lib/framepress/convert-item.sh \
#     list.txt /shared/out 112 /shared/reports
# Kubernetes, as the command of a Job's container with completionMode
# Indexed and as many completions as the list has lines (indexes count from
# 0); the list from a ConfigMap, the folders on a shared volume:
#   convert-item.sh /list/list.txt /media/out 112 /media/reports
#
# Task N's JSON line goes to REPORT-FOLDER/N.json (default: "reports" in the
# folder the task starts in, for Slurm the one sbatch was run in), replaced
# whole when the task runs again; the progress lines go to the task's log.
# A task run again after its item was converted reports it "done" and makes
# no second file.
#
#   convert-item.sh --check LIST REPORT-FOLDER
# prints the tasks' lines in the order of the list, and names on standard
# error every item that has none (its task was cancelled before it ran, or
# never ended): exit status 1 then.
#
#   convert-item.sh --film FILM OUTPUT-FOLDER PROFILE [REPORT-FOLDER]
# gives the segments of one long film to all the tasks of the array: each
# encodes the ones no other task has into a folder beside the output (the
# output folder must be one that every task sees, on a file system whose
# locks they all see), and the task that makes the last one joins them and
# writes the output. The others report "shared". A task killed part way
# leaves its segment to the tasks still at work, or to its own next run.
#   sbatch --array=1-4 /usr/local/lib/framepress/convert-item.sh --film \
#     /shared/in/film.mkv /shared/out 112 /shared/reports
#
# The scheduler runs a copy of this script from a folder of its own, so
# framepress is never looked for beside it: FRAMEPRESS names the program,
# else the program folder this script was installed with is used.
#SBATCH --job-name=framepress
#SBATCH --cpus-per-task=2
#SBATCH --output=framepress-%A_%a.log
#SBATCH --open-mode=append
set -eu
installed_with="@FP_SCRIPT_PROGRAM_FOLDER@"
me=convert-item.sh

# The items of the list, one a line, counted as framepress --list-file
# counts them: a byte-order mark and the CR of CR LF line ends dropped,
# empty lines left out.
items() {
  bom=$(printf '\357\273\277') cr=$(printf '\r')
  sed -e "1s/^$bom//" -e "s/$cr\$//" "$1" | grep -v '^$' || true
}

if [ "${1:-}" = --check ]; then
  [ $# -eq 3 ] || { echo "usage: $me --check LIST REPORT-FOLDER" >&2; exit 2; }
  [ -r "$2" ] || { echo "$me: $2 cannot be read" >&2; exit 2; }
  n=0 missing=0
  items "$2" > "${TMPDIR:-/tmp}/$me.$$"
  while IFS= read -r item || [ -n "$item" ]; do
    n=$((n + 1))
    if [ -s "$3/$n.json" ]; then
      cat "$3/$n.json"
    else
      echo "$me: item $n has no report: $item" >&2
      missing=$((missing + 1))
    fi
  done < "${TMPDIR:-/tmp}/$me.$$"
  rm -f "${TMPDIR:-/tmp}/$me.$$"
  [ "$missing" -eq 0 ] || { echo "$me: $missing of $n items have no report" >&2; exit 1; }
  exit 0
fi

film=
if [ "${1:-}" = --film ]; then
  shift
  film=${1:-}
fi
[ $# -eq 3 ] || [ $# -eq 4 ] || {
  echo "usage: $me LIST OUTPUT-FOLDER PROFILE [REPORT-FOLDER]" >&2
  echo "       $me --film FILM OUTPUT-FOLDER PROFILE [REPORT-FOLDER]" >&2
  echo "       $me --check LIST REPORT-FOLDER" >&2
  exit 2
}
list=$1 out=$2 profile=$3 reports=${4:-reports}
if [ -n "${SLURM_ARRAY_TASK_ID:-}" ]; then
  line=$SLURM_ARRAY_TASK_ID
elif [ -n "${JOB_COMPLETION_INDEX:-}" ]; then
  line=$((JOB_COMPLETION_INDEX + 1))
else
  echo "$me: not a task of an array (no SLURM_ARRAY_TASK_ID or JOB_COMPLETION_INDEX)" >&2
  exit 2
fi

framepress=${FRAMEPRESS:-}
if [ -z "$framepress" ]; then
  case $installed_with in
    @*) framepress=framepress ;;  # not installed: the one on PATH
    *) framepress=$installed_with/framepress ;;
  esac
fi
command -v "$framepress" >/dev/null 2>&1 || {
  echo "$me: $framepress: not found (set FRAMEPRESS to the program's path)" >&2
  exit 2
}

if [ -n "$film" ]; then
  item=$film
  # Every task's run of the film shares its segments.
  FRAMEPRESS_SHARED_SEGMENTS=1
  export FRAMEPRESS_SHARED_SEGMENTS
else
  item=$(items "$list" | sed -n "${line}p")
  [ -n "$item" ] || { echo "$me: no item $line in $list" >&2; exit 2; }
fi
mkdir -p "$reports"
report=$reports/$line.json
# Written aside and moved into place: a task killed halfway leaves the line
# of its last whole run, never half a line.
partial=$reports/.$line.json.$$
rm -f "$reports/.$line.json".*
status=0
"$framepress" --convert --profile "$profile" --output "$out" --report json -- "$item" \
  > "$partial" &
pid=$!
# A stop for the task (Kubernetes signals the container's first process
# only) stops the job under way, which then reports itself "stopped".
trap 'kill -TERM "$pid" 2>/dev/null || true' TERM INT HUP
wait "$pid" || status=$?
# wait returns early when a signal arrives: wait for the end itself.
while kill -0 "$pid" 2>/dev/null; do wait "$pid" || status=$?; done
trap - TERM INT HUP
if [ -s "$partial" ]; then mv -f "$partial" "$report"; else rm -f "$partial"; fi
exit "$status"
