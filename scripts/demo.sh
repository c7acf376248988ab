#!/usr/bin/env bash
# Renders the built-in test pattern through the plug-in with a few telling settings, and a
# contact sheet of them, into out/demo/ of the repository; the same sheet as a JPEG is the
# README's picture, docs/demo-contact-sheet.jpg.
# Usage: scripts/demo.sh BUILD_DIR (after the build; relative to the repository's folder).
set -euo pipefail

cd "$(dirname "$0")/.."
build=${1:?usage: scripts/demo.sh BUILD_DIR}
render="$build/bin/tesselon-render"
sheet="$build/bin/tesselon-contact-sheet"
out="$PWD/out/demo"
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
"$sheet" -o docs/demo-contact-sheet.jpg --columns 3 "${items[@]}"
echo "The README's picture of it: $PWD/docs/demo-contact-sheet.jpg"
