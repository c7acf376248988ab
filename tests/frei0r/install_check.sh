#!/usr/bin/env bash
# cmake --install puts the module and Kdenlive's description of it under a prefix where the
# frei0r hosts look (PREFIX/lib/frei0r-1, PREFIX/share/kdenlive/effects), and the real ffmpeg
# and melt find the installed module there.
# Usage: install_check.sh BUILD_DIR FFMPEG MELT
set -euo pipefail
build=$1 ffmpeg=$2 melt=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --component frei0r --prefix "$prefix" >/dev/null
for file in lib/frei0r-1/tesselon.so share/kdenlive/effects/frei0r_tesselon.xml; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
done

export FREI0R_PATH=$prefix/lib/frei0r-1
"$ffmpeg" -nostdin -hide_banner -loglevel error -f lavfi -i testsrc2=size=64x36 -frames:v 1 \
  -vf "format=rgba,frei0r=filter_name=tesselon:filter_params=1.2|0.9|0.3|0.3|y|n|0.5" -f null -
filters=$("$melt" -query filters 2>/dev/null)
grep -qx '  - frei0r.tesselon' <<<"$filters" || { echo "melt does not list frei0r.tesselon" >&2; exit 1; }
