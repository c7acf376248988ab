#!/usr/bin/env bash
# tesselon-render against oiiotool copying the same files, side by side in one run: 3840 x 2160
# files of 8-bit PNG, 8- and 16-bit TIFF, half and float OpenEXR and JPEG, made from a real
# photograph (scripts/bench-photographs.sh) and from the built-in test pattern, and a sequence of
# 48 frames; both programs on their default threads (all the hardware's), and once more held to
# one core (taskset) with ONE_CORE=1. The render uses the effect's defaults, which copy the input,
# so both write the same picture. The two programs alternate, so that a change in the machine's
# load falls on both. Prints the median seconds of each, their ratio and the target (at most
# 1.2 x; the copy is the renderer's floor, since it also renders the effect).
# Usage: scripts/bench-renderer-io.sh BUILD_DIR [REPEATS] (after the build; default 5 repeats).
# Environment: INPUTS ("photograph pattern" by default), SEQUENCE=0 leaves the sequence out;
# BASELINE=OTHER_BUILD_DIR times that build's tesselon-render too, in the same rounds, and
# prints its median and this build's time divided by it (old and new side by side).
# FOUR_CHANNELS=1 has oiiotool write the photograph's files with an opaque alpha channel added
# (--ch R,G,B,A=1.0), four channels as the renderer writes them (like for like; JPEG holds three).
set -euo pipefail

cd "$(dirname "$0")/.."
build=${1:?usage: scripts/bench-renderer-io.sh BUILD_DIR [REPEATS]}
repeats=${2:-5}
render="$PWD/$build/bin/tesselon-render"
baseline=${BASELINE:+$(cd "$BASELINE" && pwd)/bin/tesselon-render}
command -v oiiotool >/dev/null || { echo "oiiotool is missing: bash scripts/install-deps.sh" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tesselon-bench-io-XXXXXX")
trap 'rm -rf "$work"' EXIT

seconds() {  # runs the command, prints its wall time in seconds
  local start end
  start=$(date +%s.%N)
  "${pin[@]}" "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }' 
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Inputs: a photograph and the built-in test pattern, each at 3840 x 2160 in every type.
photographs=$(scripts/bench-photographs.sh build/photographs)
photograph=$(grep -m1 3840x2160 <<<"$photographs")
"$render" -o "$work/pattern-small.tif" --depth 16
oiiotool "$work/pattern-small.tif" --resize 3840x2160 -o "$work/pattern.tif"
for source in photograph pattern; do
  from=$photograph
  [ "$source" = pattern ] && from="$work/pattern.tif"
  oiiotool "$from" -d uint8 -o "$work/$source.png"
  oiiotool "$from" -d uint8 -o "$work/$source-8.tif"
  oiiotool "$from" -d uint16 -o "$work/$source-16.tif"
  oiiotool "$from" -d half -o "$work/$source-half.exr"
  oiiotool "$from" -d float -o "$work/$source-float.exr"
  oiiotool "$from" --ch R,G,B -d uint8 -o "$work/$source.jpg"
done
oiiotool "$work/pattern-small.tif" -d uint8 -o "$work/frame.png"
for f in $(seq -w 1 48); do cp "$work/frame.png" "$work/seq.00$f.png"; done

pin=()
[ "${ONE_CORE:-0}" = 1 ] && pin=(taskset -c "$(taskset -pc $$ | sed -E 's/.*: ([0-9]+).*/\1/')")
printf '%s hardware threads%s, load average %s, %s repeats, medians in seconds\n' "$(nproc)" \
  "$([ ${#pin[@]} -gt 0 ] && echo ', held to one core')" "$(cut -d' ' -f1-3 /proc/loadavg)" "$repeats"
printf '%-46s %10s %16s %7s %8s %-8s%s\n' "file" "oiiotool" "tesselon-render" "ratio" "target" "" \
  "$([ -n "$baseline" ] && printf '%10s %10s' baseline '÷ baseline')"
row() {  # label, repeats, target, then the oiiotool and the tesselon-render command lines as strings
  local label=$1 times=$2 target=$3 tool=$4 ours=$5 t=() r=() b=()
  for _ in $(seq "$times"); do
    # shellcheck disable=SC2086
    t+=("$(seconds $tool)")
    # shellcheck disable=SC2086
    r+=("$(seconds $ours)")
    # shellcheck disable=SC2086
    [ -z "$baseline" ] || b+=("$(seconds ${ours/#$render/$baseline})")
  done
  local tm rm
  tm=$(printf '%s\n' "${t[@]}" | median)
  rm=$(printf '%s\n' "${r[@]}" | median)
  local ratio
  ratio=$(awk -v a="$rm" -v b="$tm" 'BEGIN { printf "%.2f", a / b }')
  local old=""
  if [ -n "$baseline" ]; then
    local bm
    bm=$(printf '%s\n' "${b[@]}" | median)
    old=$(awk -v a="$rm" -v b="$bm" 'BEGIN { printf "%10.3f %10.2f", b, a / b }')
  fi
  printf '%-46s %10.3f %16.3f %7s %8s %-8s%s\n' "$label" "$tm" "$rm" "$ratio" "<= $target" \
    "$(awk -v r="$ratio" -v t="$target" 'BEGIN { print (r <= t) ? "met" : "not met" }')" "$old"
}
for source in ${INPUTS:-photograph pattern}; do
  for input in "$source.png" "$source-8.tif" "$source-16.tif" "$source-half.exr" "$source-float.exr" "$source.jpg"; do
    ext=${input##*.}
    alpha=""
    [ "${FOUR_CHANNELS:-0}" = 1 ] && [ "$source" = photograph ] && [ "$ext" != jpg ] && alpha="--ch R,G,B,A=1.0"
    row "3840x2160 $input${alpha:+ (oiiotool +A)}" "$repeats" 1.2 "oiiotool $work/$input $alpha -o $work/tool.$ext" \
      "$render $work/$input -o $work/ours.$ext"
  done
done
[ "${SEQUENCE:-1}" = 1 ] || exit 0
# oiiotool takes most of a minute for the sequence: it runs once.
row "48 frames 1920x1080 png" 1 1.2 \
  "oiiotool --frames 1-48 $work/seq.%04d.png -o $work/tool-seq.%04d.png" \
  "$render $work/seq.%04d.png -o $work/ours-seq.%04d.png --frames 1-48"
