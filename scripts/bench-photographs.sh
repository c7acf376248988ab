#!/usr/bin/env bash
# Real photographs as benchmark inputs: four photographs from Debian's plasma-workspace-wallpapers
# (a lake at dusk, fallen leaves out of focus, moss in fine detail, a forest path), each made
# into 3840 x 2160 and 1920 x 1080 8-bit RGB PNGs by oiiotool: scaled to cover the frame, then
# cut to it about the centre. Their fine detail and noise compress and sample as a real
# picture does, which the built-in test pattern's flat colours do not.
# Writes OUT_DIR/NAME-3840x2160.png and OUT_DIR/NAME-1920x1080.png and prints their paths; a
# file that is already there is kept, so a second run costs nothing.
# Usage: scripts/bench-photographs.sh [OUT_DIR]   (default build/photographs, from the current folder)
set -euo pipefail

out=${1:-build/photographs}
wallpapers=/usr/share/wallpapers
photographs=(EveningGlow FallenLeaf OneStandsOut Path)

command -v oiiotool >/dev/null || { echo "oiiotool is missing: bash scripts/install-deps.sh" >&2; exit 1; }
[ -d "$wallpapers/EveningGlow" ] ||
  { echo "the photographs are missing (plasma-workspace-wallpapers): bash scripts/install-deps.sh" >&2; exit 1; }
mkdir -p "$out"

# The largest size each photograph comes in.
largest() {
  local best="" area=0 f w h
  for f in "$wallpapers/$1"/contents/images/*x*.jpg; do
    w=$(basename "$f" .jpg); h=${w#*x}; w=${w%x*}
    if [ $((w * h)) -gt "$area" ]; then area=$((w * h)); best=$f; fi
  done
  [ -n "$best" ] || { echo "no picture of $1 in $wallpapers" >&2; exit 1; }
  printf '%s\n' "$best"
}

for name in "${photographs[@]}"; do
  source=$(largest "$name")
  read -r sw sh < <(oiiotool --info "$source" | sed -E 's/.*: ([0-9]+) x ([0-9]+),.*/\1 \2/')
  for size in 3840x2160 1920x1080; do
    target="$out/$name-$size.png"
    if [ ! -s "$target" ]; then
      w=${size%x*}; h=${size#*x}
      # The scale that covers both sides, then the frame cut out of the middle.
      if [ $((sw * h)) -ge $((sh * w)) ]; then rh=$h; rw=$(((sw * h + sh - 1) / sh)); else rw=$w; rh=$(((sh * w + sw - 1) / sw)); fi
      oiiotool "$source" --resize "${rw}x${rh}" --cut "${w}x${h}+$(((rw - w) / 2))+$(((rh - h) / 2))" \
        -d uint8 -o "$target.partial.png"
      mv "$target.partial.png" "$target"
    fi
    printf '%s\n' "$target"
  done
done
