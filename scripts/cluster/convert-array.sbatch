#!/bin/sh
# A Slurm array job: one task per line of a list of items, each task one
# framepress run. Submit with as many tasks as the list has lines:
#   sbatch --array=1-$(grep -c . list.txt) convert-array.sbatch list.txt /shared/out 112
#SBATCH --job-name=framepress
#SBATCH --cpus-per-task=2
#SBATCH --output=framepress-%A_%a.log
set -eu
list=$1 out=$2 profile=$3
# Lines are counted as framepress --list-file counts them: empty ones left out.
item=$(grep -v '^$' "$list" | sed -n "${SLURM_ARRAY_TASK_ID:?not an array task}p")
[ -n "$item" ] || { echo "no item $SLURM_ARRAY_TASK_ID in $list" >&2; exit 2; }
# The JSON line goes to the task's log, to be joined with the others'.
exec framepress --convert --profile "$profile" --output "$out" --report json -- "$item"
