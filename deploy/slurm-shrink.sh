#!/usr/bin/env bash
# Shrinks a photo collection on shared storage as a Slurm job array: task K of N takes
# shard K/N. Submit with `sbatch --array=1-8 deploy/slurm-shrink.sh` (the array must run
# from 1 to N). A task that is cancelled or preempted resumes when submitted again.
#SBATCH --job-name=korvala-shrink
#SBATCH --array=1-8
#SBATCH --cpus-per-task=4
#SBATCH --output=korvala-shrink-%A_%a.log
set -euo pipefail

KORVALA_CLI=${KORVALA_CLI:-korvala-cli}
IN=${IN:-/shared/photos}          # read by every task
OUT=${OUT:-/shared/photos-small}  # written by every task, each its own files
REPORTS=${REPORTS:-$OUT.reports}  # one JSON Lines report per task
mkdir -p "$REPORTS"

# Exit codes: 0 all done, 1 some files failed (see the report), 2 unusable arguments.
exec "$KORVALA_CLI" shrink -r "$IN" -d "$OUT" --skip-existing -q \
  --shard "$SLURM_ARRAY_TASK_ID/$SLURM_ARRAY_TASK_COUNT" \
  -j "${SLURM_CPUS_PER_TASK:-1}" \
  --report "$REPORTS/shard-$SLURM_ARRAY_TASK_ID.jsonl" \
  "$@"
