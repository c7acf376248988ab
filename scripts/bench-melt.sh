#!/usr/bin/env bash
# melt with the frei0r filter against melt without it, side by side in one run, so that a Kdenlive
# or Shotcut user can tell whether a preview plays in real time. melt renders a 1920 x 1080 still
# (a photograph from scripts/bench-photographs.sh, and the built-in test pattern) for FRAMES frames
# at 30 fps into RGBA frames of which ffmpeg's framecrc muxer keeps a checksum each: with 4
# frames in flight (MLT's real_time = -4, as an editor's preview with 4 processing threads) on all
# of the machine's cores and held to 4 cores (taskset: a 4-core computer), and held to one core
# with one frame in flight. The filter runs in full quality and in draft: Horizontal and Vertical
# Scale 120 %, Rotation 30 degrees, Cut Tiles on. The rounds alternate without the filter, full
# quality and draft, so that a change in the machine's load falls on all; the fastest round of
# each counts. Prints frames per second of each, the filter's time per frame (the pipeline's time
# less the pipeline's without it), whether it keeps up with 30 fps and the ratio of the times.
# Usage: scripts/bench-melt.sh BUILD_DIR [FRAMES] [ROUNDS]   (defaults 120 frames, 5 rounds)
# Environment: INPUTS ("photograph pattern" by default) chooses the stills.
set -euo pipefail

cd "$(dirname "$0")/.."
build=${1:?usage: scripts/bench-melt.sh BUILD_DIR [FRAMES] [ROUNDS]}
frames=${2:-120}
rounds=${3:-5}
module="$PWD/$build/frei0r"
render="$PWD/$build/bin/tesselon-render"
command -v melt >/dev/null || { echo "melt is missing: bash scripts/install-deps.sh --tests" >&2; exit 1; }
[ -e "$module/tesselon.so" ] || { echo "no frei0r module in $module: build the release preset first" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tesselon-bench-melt-XXXXXX")
trap 'rm -rf "$work"' EXIT

photographs=$(scripts/bench-photographs.sh build/photographs)
photograph=$(grep -m1 1920x1080 <<<"$photographs")
"$render" -o "$work/pattern-small.png"
oiiotool "$work/pattern-small.png" --resize 1920x1080 -d uint8 -o "$work/pattern.png"
cat >"$work/profile" <<'EOF'
description=1080p 30 fps, square pixels
frame_rate_num=30
frame_rate_den=1
width=1920
height=1080
progressive=1
sample_aspect_num=1
sample_aspect_den=1
display_aspect_num=16
display_aspect_den=9
colorspace=709
EOF
# The filter's properties by index: scales, tile size, rotation in turns, cut tiles, then draft.
filter=(-filter frei0r.tesselon 0=1.1 1=1.1 "2=$(awk 'BEGIN { print 3 / 23 }')" "3=$(awk 'BEGIN { print 1 / 12 }')" 4=1)

# The first CORES processors this script may run on, for taskset.
first_cores() { taskset -pc $$ | sed -E 's/.*: //' | tr ',' '\n' |
  awk -F- '{ for (c = $1; c <= ($2 == "" ? $1 : $2); ++c) print c }' | head -n "$1" | paste -sd, -; }

seconds() {  # INPUT THREADS CORES(0: all) [FILTER...]: melt's wall time in seconds
  local input=$1 threads=$2 cores=$3 start end attempt
  shift 3
  local pin=()
  [ "$cores" != 0 ] && pin=(taskset -c "$(first_cores "$cores")")
  # melt 7.12 now and then ends with status 0 before its consumer has had every frame when the
  # machine is heavily loaded: ffmpeg's framecrc muxer writes a line a frame (a cheap checksum),
  # and a run that came out short is run again.
  for attempt in 1 2 3; do
    start=$(date +%s.%N)
    FREI0R_PATH="$module" "${pin[@]}" melt -quiet -profile "$work/profile" "$input" in=0 "out=$((frames - 1))" "$@" \
      -consumer "avformat:$work/frames.crc" f=framecrc vcodec=rawvideo pix_fmt=rgba an=1 "real_time=-$threads" \
      >"$work/melt.log" 2>&1 || { cat "$work/melt.log" >&2; exit 1; }
    end=$(date +%s.%N)
    [ "$(grep -c '^0,' "$work/frames.crc")" -eq "$frames" ] && break
    [ "$attempt" -lt 3 ] || { echo "melt gave fewer than $frames frames three times" >&2; exit 1; }
  done
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
fastest() { sort -g | head -1; }

printf '%s hardware threads, load average %s; %s frames of 1920x1080 at 30 fps, fastest of %s rounds\n' \
  "$(nproc)" "$(cut -d' ' -f1-3 /proc/loadavg)" "$frames" "$rounds"
printf '%-12s %-8s %-18s %12s %12s %16s %10s %7s\n' "input" "quality" "threads" "fps without" "fps with" \
  "filter ms/frame" "30 fps" "ratio"
for input in ${INPUTS:-photograph pattern}; do
  file=$photograph
  [ "$input" = pattern ] && file="$work/pattern.png"
  for setting in "4 0" "4 4" "1 1"; do
    read -r threads cores <<<"$setting"
    without=() full=() draft=()
    for _ in $(seq "$rounds"); do
      without+=("$(seconds "$file" "$threads" "$cores")")
      full+=("$(seconds "$file" "$threads" "$cores" "${filter[@]}" 5=0)")
      draft+=("$(seconds "$file" "$threads" "$cores" "${filter[@]}" 5=1)")
    done
    a=$(printf '%s\n' "${without[@]}" | fastest)
    label="$threads, all cores"
    [ "$cores" != 0 ] && label="$threads, $cores core(s)"
    for quality in full draft; do
      if [ "$quality" = full ]; then b=$(printf '%s\n' "${full[@]}" | fastest); else b=$(printf '%s\n' "${draft[@]}" | fastest); fi
      awk -v a="$a" -v b="$b" -v n="$frames" -v input="$input" -v q="$quality" -v label="$label" 'BEGIN {
        fps = n / b
        printf "%-12s %-8s %-18s %12.1f %12.1f %16.1f %10s %7.2f\n", input, q, label, n / a, fps, (b - a) / n * 1000,
               (fps >= 30 ? "met" : "not met"), b / a }'
    done
  done
done
