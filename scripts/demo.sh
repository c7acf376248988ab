#!/usr/bin/env bash
# Renders the built-in test pattern through the plug-in with a few telling settings, and a
# contact sheet of them, into out/demo/ of the repository, with the same sheet as a JPEG (the
# README's picture, which make readme-picture copies to docs/). Then a sample picture (a frame
# of ffmpeg's testsrc2 pattern) through the plug-in with tesselon-render, and through the frei0r
# filter in ffmpeg itself.
# Usage: scripts/demo.sh BUILD_DIR [OUT_DIR] (after the build). BUILD_DIR is relative to the
# repository's folder or absolute. With OUT_DIR, everything goes there (the documentation test
# checks the demo that way). Nothing outside the output folder is written.
set -euo pipefail

usage="usage: scripts/demo.sh BUILD_DIR [OUT_DIR]"
out_dir=${2:-}
if [ -n "$out_dir" ]; then
  mkdir -p "$out_dir"
  out_dir=$(cd "$out_dir" && pwd)
fi
cd "$(dirname "$0")/.."
build=${1:?$usage}
render="$build/bin/tesselon-render"
sheet="$build/bin/tesselon-contact-sheet"
out=${out_dir:-$PWD/out/demo}
picture=$out/demo-contact-sheet.jpg
mkdir -p "$out"

# name | label | options
settings=(
  "defaults|defaults: a plain copy|"
  "rotated-cut|rotation 30°, scale 60%, Cut Tiles|--rotation 30 --horizontal-scale 60 --vertical-scale 60 --tile-size 12 --cut-tiles"
  "enlarged-overlap|scale 180%, overlapping cut tiles|--horizontal-scale 180 --vertical-scale 180 --tile-size 15 --cut-tiles"
  "mirrored|mirrored: scale -100% × 100%, uncut|--horizontal-scale -100 --vertical-scale 100 --tile-size 20 --no-cut-tiles"
  "upside-down-rotated|scale -80% × -80%, rotation -15°|--horizontal-scale -80 --vertical-scale -80 --rotation -15 --tile-size 25"
  "wide-pixels-half|pixel aspect 2/1, render scale 1/2|--pixel-aspect 2/1 --render-scale 1/2 --rotation 45 --horizontal-scale 70 --vertical-scale 70"
)

items=()
for entry in "${settings[@]}"; do
  IFS='|' read -r name label options <<<"$entry"
  # Options are words from the table above, split on purpose.
  # shellcheck disable=SC2086
  "$render" -o "$out/$name.png" --depth 16 $options
  echo "  $out/$name.png  ($label)"
  items+=("$out/$name.png" "$label")
done
"$sheet" -o "$out/contact-sheet.png" --columns 3 "${items[@]}"
echo "Contact sheet of all of them: $out/contact-sheet.png"
"$sheet" -o "$picture" --columns 3 "${items[@]}"
echo "The same as a JPEG, the README's picture (make readme-picture puts it in docs/): $picture"

# A sample picture from outside: a frame of ffmpeg's own test source.
sample="$out/sample.png"
ffmpeg -loglevel error -y -f lavfi -i testsrc2=size=1280x720 -frames:v 1 "$sample"
echo "Sample picture (ffmpeg's testsrc2): $sample"
"$render" "$sample" -o "$out/sample-tiles.png" --rotation 30 --horizontal-scale 80 --vertical-scale 80 \
  --tile-size 13.2 --cut-tiles
echo "  $out/sample-tiles.png  (the sample through the plug-in: rotation 30°, scale 80%, Cut Tiles)"
# The same settings as frei0r values: scales (80 + 100) / 200, Tile Size (13.2 - 4) / 46, Rotation
# 30 / 360, Cut Tiles on, full quality, square pixels.
FREI0R_PATH="$(cd "$build/frei0r" && pwd)" ffmpeg -loglevel error -y -i "$sample" \
  -vf "format=rgba,frei0r=filter_name=tesselon:filter_params=0.9|0.9|0.2|0.08333333|y|n|0.5" \
  -frames:v 1 "$out/sample-ffmpeg.png"
echo "  $out/sample-ffmpeg.png  (the same through the frei0r filter in ffmpeg, pixel for pixel)"
