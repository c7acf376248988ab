#!/usr/bin/env bash
# What make demo promises, on the built tree: scripts/demo.sh writes every picture it names (the
# six renders at 16 bits, the contact sheet and its JPEG, the sample and its two renders), each
# readable, and the sample through the plug-in and through the frei0r filter in ffmpeg are the
# same pixels. The demo writes into a temporary folder here, so the repository's docs/ is left
# alone.
# Usage: check_demo.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$1 build_dir=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

bash "$source_dir/scripts/demo.sh" "$build_dir" "$scratch/demo" < /dev/null > "$scratch/demo.txt"
cat "$scratch/demo.txt"

# Every path the demo prints lies in its output folder and is a picture OpenImageIO reads.
mapfile -t printed < <(grep -o "$scratch/demo/[^ ]*\.\(png\|jpg\)" "$scratch/demo.txt")
expected=(defaults rotated-cut enlarged-overlap mirrored upside-down-rotated wide-pixels-half
          contact-sheet sample sample-tiles sample-ffmpeg)
for name in "${expected[@]}"; do
  grep -qx "$scratch/demo/$name.png" < <(printf '%s\n' "${printed[@]}") ||
    { echo "the demo does not name $name.png" >&2; exit 1; }
done
grep -qx "$scratch/demo/demo-contact-sheet.jpg" < <(printf '%s\n' "${printed[@]}") ||
  { echo "the demo does not name the sheet's JPEG" >&2; exit 1; }
for file in "${printed[@]}"; do
  oiiotool --info "$file" > /dev/null || { echo "not a readable picture: $file" >&2; exit 1; }
done
for name in defaults rotated-cut enlarged-overlap mirrored upside-down-rotated wide-pixels-half; do
  oiiotool --info -v "$scratch/demo/$name.png" | grep -q 'uint16' ||
    { echo "$name.png is not 16-bit" >&2; exit 1; }
done

oiiotool "$scratch/demo/sample-tiles.png" "$scratch/demo/sample-ffmpeg.png" --diff --fail 0 \
  --failpercent 0 > "$scratch/diff.txt" ||
  { cat "$scratch/diff.txt"; echo "the plug-in's and ffmpeg's samples differ" >&2; exit 1; }
echo "the demo's pictures are all there, and its two samples are the same pixels"
