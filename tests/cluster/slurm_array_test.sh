#!/usr/bin/env bash
# A 48-frame sequence with keyframes rendered by tesselon-slurm as a job array on a real
# one-node Slurm cluster (Debian's munged, slurmctld, slurmd and slurmdbd), against one local
# run of tesselon-render: the frames equal byte for byte; a task cancelled part-way (scancel)
# leaves missing frames that the status lists and a resubmission renders, and only those; a
# requeued task renders only the frames it had not finished; without the controller the status
# reads the accounting (sacct); a file name with spaces, quotes, '$', ';' and a leading dash
# reaches the renderer unchanged.
#
# Runs as root in a network and PID namespace of its own, from a fresh temporary folder;
# stops every daemon by its PID, also on failure, and leaves nothing running (what the
# namespace still holds at the end is stopped by PID too, and the kernel ends the rest with
# the namespace). Without root or unshare it is skipped (exit 77).
# Usage: slurm_array_test.sh TESSELON_RENDER TESSELON_SLURM
set -euo pipefail

readonly kSkip=77

if [ "${1:-}" != --inside ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "skipped: the Slurm test runs the cluster's daemons as root in a namespace of its own; run it as root" >&2
    exit $kSkip
  fi
  if ! unshare --net --pid --fork --mount-proc true 2>/dev/null; then
    echo "skipped: unshare --net --pid cannot make a namespace here (a container without that right?)" >&2
    exit $kSkip
  fi
  for program in munged mungekey mariadbd slurmdbd slurmctld slurmd sbatch squeue scancel sinfo sacct ip; do
    command -v "$program" >/dev/null || { echo "$program is missing: run scripts/install-deps.sh --tests" >&2; exit 1; }
  done
  # --kill-child: when this test is stopped (a timeout), the shell inside is told, and cleans up.
  exec unshare --net --pid --fork --mount-proc --kill-child=TERM bash "$0" --inside "$@"
fi
shift

renderer=$(realpath "$1")
submitter=$(realpath "$2")  # finds the renderer beside it, as when both are installed
here=$(dirname "$(realpath "$0")")
# shellcheck source=slurm_cluster.sh
. "$here/slurm_cluster.sh"

T=$(mktemp -d "${TMPDIR:-/tmp}/tesselon-slurm-test.XXXXXX")
finish() {
  local status=$?
  cluster_stop
  if [ $status -ne 0 ]; then
    echo "--- failed; the daemons' and the tasks' logs:" >&2
    tail -n 15 "$T"/slurm/log/*.log "$T"/accounting/dbd/slurmdbd.log "$T"/*/tesselon-*.log >&2 2>/dev/null || true
  fi
  rm -rf "$T"
  exit $status
}
trap finish EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() { echo "FAILED: $*" >&2; exit 1; }
[ "$(dirname "$submitter")" = "$(dirname "$renderer")" ] || fail "tesselon-slurm is not beside tesselon-render"
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", b - a }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
# The frames of a --frames list, one a line ("17-19,25" gives 17, 18, 19, 25).
frames_of() {
  local piece range step
  local IFS=,
  for piece in $1; do
    range=${piece%x*}
    step=1
    [ "$range" = "$piece" ] || step=${piece#*x}
    seq "${range%-*}" "$step" "${range#*-}"
  done
}

started=$(now)
cluster_start "$T"
echo "cluster up in $(elapsed "$started" "$(now)") s"

# The input and output names carry what a shell would read: spaces, quotes, '$', ';', and a
# leading dash (the input comes after --, as the renderer's usage has it).
odd="-shot 'one' \"two\" \$HOME; rm x"
mkdir "$T/local" "$T/array $odd" "$T/resumed $odd"
cd "$T"
"$renderer" -o "$T/$odd.png" --tile-size 12
effect=(--rotation 0:0,47:360 --horizontal-scale 0:100,24:40,47:100 --cut-tiles=0:0,30:1)
render_args=("${effect[@]}" -- "$odd.png")

# One local run, the reference.
started=$(now)
"$renderer" --frames 1-48 -o "$T/local/out.####.png" "${render_args[@]}"
local_seconds=$(elapsed "$started" "$(now)")

job_ended() { [ -z "$(slurm squeue -h -j "$1" 2>/dev/null)" ] && cluster_daemons_alive; }
wait_for_job() { cluster_wait_for 180 job_ended "$1" || fail "job $1 did not end (or a daemon stopped)"; }

frame_name() { printf 'out %s.%04d.png' "$odd" "$1"; }
same_as_local() {
  local folder=$1 frame name
  for frame in $(seq 1 48); do
    name=$(frame_name "$frame")
    cmp -s "$T/local/$(printf 'out.%04d.png' "$frame")" "$folder/$name" || fail "$folder/$name differs from the local run"
  done
}

# The array: 6 tasks of 8 frames, 2 CPUs each (--threads 2), beside one local run on all.
started=$(now)
job=$("$submitter" submit --frames 1-48 --tasks 6 --cpus-per-task 2 -- \
  -o "$T/array $odd/out $odd.####.png" "${render_args[@]}")
wait_for_job "$job"
array_seconds=$(elapsed "$started" "$(now)")
same_as_local "$T/array $odd"
logs=$(cd "$T/array $odd" && ls tesselon-*.log | sort | tr '\n' ' ')
[ "$logs" = "$(for k in 1 2 3 4 5 6; do printf 'tesselon-%s_%s.log ' "$job" "$k"; done)" ] || fail "logs: $logs"
echo "48 frames: one local run $local_seconds s, the array of 6 tasks of 2 threads $array_seconds s (submit to done)"
echo "speed-up of the array over the local run: $(ratio "$local_seconds" "$array_seconds")"

# Each task's log names its frames with their timing, and how the task ended.
for k in 1 2 3 4 5 6; do
  log="$T/array $odd/tesselon-${job}_$k.log"
  [ "$(grep -c -E '^tesselon-render: frame [0-9]+: read .* ms .*-> ' "$log")" = 8 ] || fail "log $k: $(cat "$log")"
  grep -q -E "^tesselon-slurm: job $job task $k ended at .* with status 0$" "$log" || fail "log $k has no end: $(cat "$log")"
done

# The record beside the output gives status what it needs; the finished render is done.
array_out="$T/array $odd/out $odd.####.png"
[ -f "$array_out.tesselon-slurm.json" ] || fail "no record of the submission beside the output"
"$submitter" status "$array_out" >"$T/status.out" || fail "status of the finished array: $(cat "$T/status.out")"
grep -q '^missing frames: none$' "$T/status.out" || fail "status of the finished array: $(cat "$T/status.out")"

# Submissions stopped before sbatch, each with its reason: the renderer's check of every frame,
# the log folder, sbatch options that the tool sets itself, outputs that exist already.
printf 'not a picture' >"$T/corrupt.png"
cp "$T/$odd.png" "$T/what?.png"
refused() {
  local expected=$1
  shift
  if "$submitter" submit --frames 1-48 --tasks 6 "$@" 2>"$T/refused.err"; then
    fail "a submission with $* succeeded"
  fi
  grep -q -e "$expected" "$T/refused.err" || fail "submit $*: expected '$expected', got: $(cat "$T/refused.err")"
  [ -z "$(slurm squeue -h)" ] || fail "the refused submission $* sent a job"
}
refused "folder $T/nowhere does not exist" -- -o "$T/nowhere/out.####.png" "${render_args[@]}"
refused "missing.0001.png: no such file" -- -o "$T/array $odd/m.####.png" -- "$T/missing.####.png"
refused "corrupt.png: .*corrupt" -- -o "$T/array $odd/c.####.png" -- "$T/corrupt.png"
refused "unknown image format '.xyz'" -- -o "$T/array $odd/x.####.xyz" "${render_args[@]}"
refused "what?.png: .*malformed filename" -- -o "$T/array $odd/q.####.png" -- "$T/what?.png"
refused "holds a frame field (%)" -- -o "$T/f%d/out.####.png" "${render_args[@]}"
refused "the log folder $T/no logs does not exist" --log-folder "$T/no logs" -- -o "$T/array $odd/l.####.png" \
  "${render_args[@]}"
for option in --array=0,2,3 -a0-2 --arr=1-3 --output=x.log --open-mode=truncate; do
  refused "tesselon-slurm sets sbatch's --" --sbatch-option="$option" -- -o "$T/array $odd/s.####.png" "${render_args[@]}"
done
refused "give tesselon-slurm --partition" --sbatch-option=-pother -- -o "$T/array $odd/s.####.png" "${render_args[@]}"
refused "48 of the 48 frames' outputs exist already" -- -o "$array_out" "${render_args[@]}"

# A misspelt option is the renderer's usage error before anything is submitted.
if "$submitter" submit --frames 1-48 --tasks 6 -- -o "$T/array $odd/typo.####.png" --rotatoin 5 \
  2>"$T/typo.err"; then
  fail "a submission with a misspelt option succeeded"
fi
grep -q -e "--rotatoin (did you mean --rotation?)" "$T/typo.err" || fail "the misspelt option: $(cat "$T/typo.err")"
[ -z "$(slurm squeue -h)" ] || fail "a submission with a misspelt option sent a job"

# The output named after the input that -- marks, as the renderer reads its arguments too, in a
# folder with a '%' in its name (written %% for the renderer), with an sbatch option of the
# user's own.
after="$T/after $odd 100%d"
mkdir "$after"
job=$("$submitter" submit --frames 1-2 --tasks 1 --sbatch-option=--comment=shot -- "${render_args[@]}" \
  -o "$T/after $odd 100%%d/out $odd.####.png") || fail "a submission with -o after the input was refused"
wait_for_job "$job"
for frame in 1 2; do
  cmp -s "$T/local/$(printf 'out.%04d.png' "$frame")" "$after/$(frame_name "$frame")" ||
    fail "frame $frame with -o after the input differs from the local run"
done
[ -f "$after/tesselon-${job}_1.log" ] || fail "the log of the task with -o after the input is not beside its output"

# Three tasks on one thread each; the second is suspended by Slurm once it has written two of
# its 16 frames (17-32), so that it holds the rest however fast the machine renders, then
# resumed and cancelled.
out="$T/resumed $odd/out $odd.####.png"
job=$("$submitter" submit --frames 1-48 --tasks 3 --cpus-per-task 1 -- -o "$out" "${render_args[@]}")
written_of_second() { ls "$T/resumed $odd" | grep -c -E "\.00(1[7-9]|2[0-9]|3[0-2])\.png$" || true; }
cluster_wait_for 120 eval '[ "$(written_of_second)" -ge 2 ]' || fail "the second task wrote no frames"
slurm scontrol suspend "${job}_2" || fail "the second task could not be suspended"
task_state() { slurm squeue -h -j "$1" -o %T 2>/dev/null; }
cluster_wait_for 60 eval '[ "$(task_state "${job}_2")" = SUSPENDED ]' ||
  fail "the second task is not suspended: $(task_state "${job}_2")"
[ "$(written_of_second)" -lt 16 ] || fail "the second task finished before it was suspended"
# While it holds its frames, the status names those it still has to render, and counts them apart.
held=$("$submitter" status "$out" || true)
grep -q -E "^job $job task 2 suspended: " <<<"$held" || fail "status while the second task is suspended: $held"
grep -q -E "^pending or running: [1-9]" <<<"$held" || fail "status while the second task is suspended: $held"
# Slurm would end a suspended task with SIGKILL: it is resumed, and cancelled once it has
# written one more frame (it runs again), long before it could render all its other frames.
suspended_with=$(written_of_second)
slurm scontrol resume "${job}_2"
cluster_wait_for 120 eval '[ "$(written_of_second)" -gt "$suspended_with" ]' || fail "the second task did not resume"
slurm scancel "${job}_2"
wait_for_job "$job"
written=$(written_of_second)
[ "$written" -lt 16 ] || fail "the second task finished although it was cancelled"
log="$T/resumed $odd/tesselon-${job}_2.log"
grep -q -i cancelled "$log" || fail "the second task's log does not say it was cancelled"
grep -q -E "task 2 ended at .* with status 143 after SIGTERM$" "$log" || fail "the cancelled task's log: $(cat "$log")"

status=$("$submitter" status --frames 1-48 -- -o "$out" "${render_args[@]}" || true)
echo "$status"
missing=$(sed -n 's/^missing frames: //p' <<<"$status")
expected=$(for f in $(seq 17 32); do [ -e "$T/resumed $odd/$(frame_name "$f")" ] || echo "$f"; done)
[ "$(frames_of "$missing")" = "$expected" ] || fail "status lists the missing frames as '$missing', expected $(echo $expected)"
grep -q "^missing: $((16 - written))$" <<<"$status" || fail "status: $status"

# A resubmission with other effect values is refused: its frames would mix with the first ones.
if "$submitter" resubmit --frames 1-48 --tasks 2 -- -o "$out" --rotation 0:0,47:180 "${render_args[@]:2}" \
  2>"$T/mixed.err"; then
  fail "a resubmission with other effect values was sent"
fi
grep -q "argument 4 is 0:0,47:180, the submission's 0:0,47:360" "$T/mixed.err" || fail "mixed: $(cat "$T/mixed.err")"
[ -z "$(slurm squeue -h)" ] || fail "the refused resubmission sent a job"

# The resubmission, from the record, renders the missing frames only: the frames already there
# keep their files.
before=$(cd "$T/resumed $odd" && stat -c '%i %y %n' -- *.png | sort)
job=$("$submitter" resubmit "$out" --tasks 2 --cpus-per-task 2 2>"$T/resubmit.err")
grep -q "$((16 - written)) frames ($missing) in 2 tasks" "$T/resubmit.err" || fail "resubmit: $(cat "$T/resubmit.err")"
wait_for_job "$job"
after=$(cd "$T/resumed $odd" && stat -c '%i %y %n' -- *.png | sort)
[ "$(comm -23 <(echo "$before") <(echo "$after"))" = "" ] || fail "the resubmission rewrote frames that were there"
same_as_local "$T/resumed $odd"
final=$("$submitter" status --frames 1-48 -- -o "$out" "${render_args[@]}") ||
  fail "frames still missing after the resubmission: $final"
grep -q '^missing frames: none$' <<<"$final" || fail "the status after the resubmission: $final"
[ -z "$("$submitter" resubmit --frames 1-48 --tasks 2 -- -o "$out" "${render_args[@]}" 2>&1 >/dev/null |
  grep -v 'every frame is done')" ] || fail "a resubmission of a finished render sent a job"
# Slurm's own requeue (as after a lost node or preemption) runs the task again: it renders only
# the frames it had not finished, and its log keeps both runs.
mkdir "$T/requeued"
requeued="$T/requeued/out.####.png"
job=$("$submitter" submit --frames 1-8 --tasks 1 --max-running 1 --cpus-per-task 1 -- -o "$requeued" "${render_args[@]}")
written_requeued() { ls "$T/requeued" | grep -c -E '^out\.000[1-8]\.png$' || true; }
cluster_wait_for 120 eval '[ "$(written_requeued)" -ge 2 ]' || fail "the task to requeue wrote no frames"
slurm scontrol requeue "${job}_1"
# Slurm holds a requeued task back until the node has let go of its first run's credential
# (cred_expire, 10 s in the test cluster, then the next pass of its scheduler, every second
# there); started earlier, the node would refuse the task as revoked and Slurm end it. So the
# test waits for Slurm to start it, and never moves its start time.
log="$T/requeued/tesselon-${job}_1.log"
first_run_ended() { grep -q " ended at " "$log" 2>/dev/null; }
cluster_wait_for 120 first_run_ended || fail "the requeued task's first run did not end: $(cat "$log")"
first_run=$(cd "$T/requeued" && stat -c '%i %y %n' -- out.*.png | sort)
# Between the runs the task may leave squeue for a moment: its log tells when the second ended.
second_run_ended() { [ "$(grep -c " ended at " "$log" 2>/dev/null)" = 2 ] && cluster_daemons_alive; }
cluster_wait_for 240 second_run_ended ||
  fail "the requeued task did not run again to its end: $(slurm squeue -h -j "$job" -o '%i %T %r %S' 2>&1);" \
       "node: $(slurm sinfo -h -o '%T %E' 2>&1); log: $(cat "$log")"
wait_for_job "$job"
after=$(cd "$T/requeued" && stat -c '%i %y %n' -- out.*.png | sort)
[ "$(comm -23 <(echo "$first_run") <(echo "$after"))" = "" ] || fail "the requeued task rendered finished frames again"
for frame in $(seq 1 8); do
  cmp -s "$T/local/$(printf 'out.%04d.png' "$frame")" "$T/requeued/$(printf 'out.%04d.png' "$frame")" ||
    fail "frame $frame of the requeued task differs from the local run"
done
grep -q "(run 2)" "$log" || fail "the requeued task's log does not show its second run: $(cat "$log")"
grep -q -E "^tesselon-slurm: job $job task 1 ended at .* with status 0$" "$log" ||
  fail "the requeued task's second run did not end well: $(cat "$log")"
echo "requeued after $(echo "$first_run" | grep -c .) of 8 frames; the second run rendered the rest"

# Where the controller cannot be asked, the status takes the tasks' states from the accounting
# database (sacct): the tasks of an array held before any has run keep their frames out of the
# missing ones, both a task of its own (updated alone, JOB_1 in sacct) and those still listed
# together (JOB_[2-3]). Last, since the controller stays stopped.
mkdir "$T/accounted"
accounted="$T/accounted/out.####.png"
job=$("$submitter" submit --frames 1-9 --tasks 3 --sbatch-option=--hold -- -o "$accounted" "${render_args[@]}")
slurm scontrol update JobId="${job}_1" Comment=apart
accounted_tasks() { slurm sacct -n -X -P -j "$job" -o JobID,State 2>/dev/null | sort | tr '\n' ' '; }
cluster_wait_for 60 eval '[ "$(accounted_tasks)" = "${job}_1|PENDING ${job}_[2-3]|PENDING " ]' ||
  fail "the accounting database's view of job $job: $(accounted_tasks)"
cluster_stop_controller
if "$submitter" status "$accounted" >"$T/accounted.out" 2>"$T/accounted.err"; then
  fail "the status of frames held by pending tasks exited 0: $(cat "$T/accounted.out")"
fi
grep -q "the tasks' states are the accounting database's (sacct)" "$T/accounted.err" ||
  fail "the status without the controller does not say where the states come from: $(cat "$T/accounted.err")"
[ "$(grep -E '^(pending or running|missing|missing frames|job .*): ' "$T/accounted.out")" = "pending or running: 9
missing: 0
missing frames: none
job $job task 1 pending: 1-3
job $job task 2 pending: 4-6
job $job task 3 pending: 7-9" ] || fail "the status from the accounting database: $(cat "$T/accounted.out" "$T/accounted.err")"
echo "passed in $SECONDS s"
