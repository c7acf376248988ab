#!/usr/bin/env bash
# Two builds of one commit give the same bytes. The Debian packages are built once more, later,
# in a folder of another name, with another umask and time zone and in the C.UTF-8 locale, and
# compared with FIRST_DEBS_DIR's (the packaging tests' one first build, which lintian checked);
# Tesselon.aex is cross-built twice from two copies of the tree in folders of different names.
# Where two files differ, diffoscope's report of them is printed.
# Usage: reproducible_test.sh SOURCE_DIR FIRST_DEBS_DIR WORK_DIR
set -euo pipefail
source_dir=$(cd "$1" && pwd) first=$(cd "$2" && pwd)
mkdir -p "$3"
work=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
jobs=${JOBS:-2}
differing=0

# same FILE_A FILE_B: cmp, and diffoscope's report where they differ.
same() {
  if ! cmp -s "$1" "$2"; then
    echo "differs between two builds: $(basename "$1")" >&2
    diffoscope --no-progress --text "$work/diffoscope-$(basename "$1").txt" "$1" "$2" >/dev/null 2>&1 || true
    head -n 80 "$work/diffoscope-$(basename "$1").txt" >&2
    differing=1
  fi
}

# The packages, a second time: files made private by the umask, clocks fourteen hours ahead of
# UTC and the locale must not reach the bytes.
rm -rf "$work/second-build-elsewhere"
(umask 0077 && JOBS=$jobs TZ=Pacific/Kiritimati LC_ALL=C.UTF-8 LANG=C.UTF-8 \
  bash "$source_dir/packaging/build-debs.sh" "$source_dir" "$work/second-build-elsewhere" >/dev/null)
count=0
for deb in "$first"/*.deb; do
  same "$deb" "$work/second-build-elsewhere/$(basename "$deb")"
  count=$((count + 1))
done
[ "$count" -ge 3 ] || { echo "only $count packages in $first" >&2; exit 1; }

# Tesselon.aex from two copies of the tree.
snapshot=$(bash "$source_dir/packaging/tree_snapshot.sh" "$source_dir")
aex=()
for folder in a-tree tree-copied-somewhere-else; do
  rm -rf "$work/$folder"
  mkdir -p "$work/$folder"
  git -C "$source_dir" archive "$snapshot" | tar -x -C "$work/$folder"
  cmake -S "$work/$folder" -B "$work/$folder/build/windows" -G Ninja \
    --toolchain "$work/$folder/cmake/mingw-w64-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release -DTESSELON_PLUGIN_ONLY=ON >/dev/null
  cmake --build "$work/$folder/build/windows" -j "$jobs" --target Tesselon >/dev/null
  aex+=("$work/$folder/build/windows/bin/Tesselon.aex")
done
same "${aex[0]}" "${aex[1]}"

[ "$differing" -eq 0 ] || exit 1
echo "the same bytes in two builds: $(cd "$first" && ls *.deb | tr '\n' ' ')Tesselon.aex"
