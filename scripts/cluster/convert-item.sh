#!/bin/sh
# One item of a list per task of a scheduler's array, each task one
# framepress run: LIST OUTPUT-FOLDER PROFILE.
#
# Slurm, one task per line of the list (tasks count from 1):
#   sbatch --array=1-$(grep -c . list.txt) convert-item.sh list.txt /shared/out 112
# Kubernetes, as the command of a Job's container with completionMode
# Indexed and as many completions as the list has lines (indexes count from
# 0); the list from a ConfigMap, the folder on a shared volume:
#   convert-item.sh /list/list.txt /media/out 112
#SBATCH --job-name=framepress
#SBATCH --cpus-per-task=2
#SBATCH --output=framepress-%A_%a.log
set -eu
[ $# -eq 3 ] || { echo "usage: convert-item.sh LIST OUTPUT-FOLDER PROFILE" >&2; exit 2; }
list=$1 out=$2 profile=$3
if [ -n "${SLURM_ARRAY_TASK_ID:-}" ]; then
  line=$SLURM_ARRAY_TASK_ID
elif [ -n "${JOB_COMPLETION_INDEX:-}" ]; then
  line=$((JOB_COMPLETION_INDEX + 1))
else
  echo "convert-item.sh: not a task of an array (no SLURM_ARRAY_TASK_ID or JOB_COMPLETION_INDEX)" >&2
  exit 2
fi
# Lines are counted as framepress --list-file counts them: a byte-order mark
# and the CR of CR LF line ends dropped, empty lines left out.
bom=$(printf '\357\273\277') cr=$(printf '\r')
item=$(sed -e "1s/^$bom//" -e "s/$cr\$//" "$list" | grep -v '^$' | sed -n "${line}p")
[ -n "$item" ] || { echo "convert-item.sh: no item $line in $list" >&2; exit 2; }
# The JSON line goes to the task's log, to be joined with the others'.
exec framepress --convert --profile "$profile" --output "$out" --report json -- "$item"
