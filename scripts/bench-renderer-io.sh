#!/usr/bin/env bash
# tesselon-render against oiiotool copying the same files, side by side in one run: one
# 3840 x 2160 file each of 8-bit PNG, 16-bit TIFF, half and float OpenEXR, and a sequence of
# 48 frames, both programs on their default threads (all the hardware's). The render uses the
# effect's defaults, which copy the input, so both write the same picture. Prints the median
# seconds of each, their ratio and the target (at most 1.3 x for one file, 1.2 x for the sequence).
# Usage: scripts/bench-renderer-io.sh BUILD_DIR [REPEATS] (after the build; default 5 repeats).
set -euo pipefail

cd "$(dirname "$0")/.."
build=${1:?usage: scripts/bench-renderer-io.sh BUILD_DIR [REPEATS]}
repeats=${2:-5}
render="$PWD/$build/bin/tesselon-render"
command -v oiiotool >/dev/null || { echo "oiiotool is missing: bash scripts/install-deps.sh" >&2; exit 1; }
work=$(mktemp -d "${TMPDIR:-/tmp}/tesselon-bench-io-XXXXXX")
trap 'rm -rf "$work"' EXIT

seconds() {  # runs the command, prints its wall time in seconds
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }' 
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# Inputs: the built-in test pattern, enlarged by oiiotool to 3840 x 2160 in each type.
"$render" -o "$work/pattern.tif" --depth 16
oiiotool "$work/pattern.tif" --resize 3840x2160 -d uint8 -o "$work/in.png"
oiiotool "$work/pattern.tif" --resize 3840x2160 -d uint16 -o "$work/in.tif"
oiiotool "$work/pattern.tif" --resize 3840x2160 -d half -o "$work/in-half.exr"
oiiotool "$work/pattern.tif" --resize 3840x2160 -d float -o "$work/in-float.exr"
oiiotool "$work/pattern.tif" -d uint8 -o "$work/frame.png"
for f in $(seq -w 1 48); do cp "$work/frame.png" "$work/seq.00$f.png"; done

printf '%s hardware threads, %s repeats, medians in seconds\n' "$(nproc)" "$repeats"
printf '%-34s %10s %16s %7s %8s\n' "file" "oiiotool" "tesselon-render" "ratio" "target"
row() {  # label, repeats, target, then the oiiotool and the tesselon-render command lines as strings
  local label=$1 times=$2 target=$3 tool=$4 ours=$5 t=() r=()
  for _ in $(seq "$times"); do
    # shellcheck disable=SC2086
    t+=("$(seconds $tool)")
    # shellcheck disable=SC2086
    r+=("$(seconds $ours)")
  done
  local tm rm
  tm=$(printf '%s\n' "${t[@]}" | median)
  rm=$(printf '%s\n' "${r[@]}" | median)
  local ratio
  ratio=$(awk -v a="$rm" -v b="$tm" 'BEGIN { printf "%.2f", a / b }')
  printf '%-34s %10.3f %16.3f %7s %8s %s\n' "$label" "$tm" "$rm" "$ratio" "<= $target" \
    "$(awk -v r="$ratio" -v t="$target" 'BEGIN { print (r <= t) ? "met" : "not met" }')"
}
for input in in.png in.tif in-half.exr in-float.exr; do
  ext=${input##*.}
  row "3840x2160 $input" "$repeats" 1.3 "oiiotool $work/$input -o $work/tool.$ext" "$render $work/$input -o $work/ours.$ext"
done
# oiiotool takes most of a minute for the sequence: it runs once.
row "48 frames 1920x1080 png" 1 1.2 \
  "oiiotool --frames 1-48 $work/seq.%04d.png -o $work/tool-seq.%04d.png" \
  "$render $work/seq.%04d.png -o $work/ours-seq.%04d.png --frames 1-48"
