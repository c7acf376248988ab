#!/usr/bin/env bash
# cmake --install puts tesselon-render, tesselon-contact-sheet and tesselon-slurm in PREFIX/bin
# and the plug-in they load in PREFIX/lib/tesselon. The installed renderer, started from another
# folder and by a link on PATH, renders what the built one renders; --plugin still chooses the
# plug-in; no installed program or plug-in looks for libraries in the build tree; tesselon-slurm
# runs the renderer installed beside it.
# Usage: install_check.sh BUILD_DIR BUILT_RENDERER
set -euo pipefail
build=$(cd "$1" && pwd) built=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix

cmake --install "$build" --prefix "$prefix" >/dev/null
for file in bin/tesselon-render bin/tesselon-contact-sheet lib/tesselon/Tesselon.so lib/frei0r-1/tesselon.so; do
  [ -f "$prefix/$file" ] || { echo "not installed: $file" >&2; exit 1; }
  if readelf -d "$prefix/$file" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
    echo "$file looks for libraries in the build tree:" >&2
    readelf -d "$prefix/$file" | grep -E 'R(UN)?PATH' >&2
    exit 1
  fi
done

mkdir "$scratch/elsewhere" "$scratch/links"
ln -s "$prefix/bin/tesselon-render" "$prefix/bin/tesselon-contact-sheet" "$scratch/links/"
cd "$scratch/elsewhere"
"$built" -o built.png --rotation 30 --cut-tiles
PATH=$scratch/links:$PATH tesselon-render -o installed.png --rotation 30 --cut-tiles
cmp built.png installed.png
PATH=$scratch/links:$PATH tesselon-contact-sheet -o sheet.png built.png built installed.png installed
[ -s sheet.png ] || { echo "the installed contact sheet wrote nothing" >&2; exit 1; }

# --plugin names the plug-in, over the installed one.
if "$prefix/bin/tesselon-render" --plugin "$scratch/missing.so" -o plugin.png 2>plugin.err; then
  echo "--plugin with a missing file rendered" >&2
  exit 1
fi
grep -qF "$scratch/missing.so" plugin.err || { echo "--plugin was not used:" >&2; cat plugin.err >&2; exit 1; }

# tesselon-slurm, started by a link on a PATH without the renderer, runs the one installed beside it.
[ -x "$prefix/bin/tesselon-slurm" ] || { echo "not installed: bin/tesselon-slurm" >&2; exit 1; }
mkdir "$scratch/submitter"
ln -s "$prefix/bin/tesselon-slurm" "$scratch/submitter/"
PATH=$scratch/submitter:/usr/bin:/bin tesselon-slurm status --frames 1 -- -o installed.png >status.txt
grep -qx 'done: 1' status.txt || { echo "tesselon-slurm status:" >&2; cat status.txt >&2; exit 1; }
