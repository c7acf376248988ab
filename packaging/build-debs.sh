#!/usr/bin/env bash
# Builds the Debian packages of the source tree with dpkg-buildpackage and checks them with
# lintian: the .deb files land in OUT_DIR, and nothing is written outside it.
#
#   build-debs.sh SOURCE_DIR OUT_DIR
#
# The tree's tracked files as they are now (a commit of them, as git stash create makes without
# touching the tree) are unpacked into OUT_DIR/tesselon-VERSION, with debian/changelog written
# from CHANGELOG.md; dpkg-buildpackage writes its results into the folder above that copy.
# SOURCE_DATE_EPOCH is the time of the tree's last commit, so that every build of one commit
# gives the same bytes wherever and whenever it runs. JOBS (default 4) is the build's parallelism.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 SOURCE_DIR OUT_DIR" >&2; exit 2; }
source_dir=$(cd "$1" && pwd)
mkdir -p "$2"
out=$(cd "$2" && pwd)

version=$(sed -nE 's/^project\(\s*\w+\s+VERSION\s+([0-9.]+).*/\1/p' "$source_dir/CMakeLists.txt")
[ -n "$version" ] || { echo "no project(... VERSION ...) in $source_dir/CMakeLists.txt" >&2; exit 1; }

snapshot=$(bash "$source_dir/packaging/tree_snapshot.sh" "$source_dir")
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git -C "$source_dir" log -1 --format=%ct HEAD)}

copy=$out/tesselon-$version
rm -rf "$copy" "$out"/*.deb "$out"/*.changes "$out"/*.buildinfo
mkdir -p "$copy"
git -C "$source_dir" archive "$snapshot" | tar -x -C "$copy"
python3 "$source_dir/packaging/debian_changelog.py" "$copy" "$copy/debian/changelog"

(cd "$copy" && DEB_BUILD_OPTIONS="parallel=${JOBS:-4}" dpkg-buildpackage -b -us -uc >"$out/build.log" 2>&1) || {
  tail -n 60 "$out/build.log" >&2
  echo "dpkg-buildpackage failed; the whole log is $out/build.log" >&2
  exit 1
}

changes=$(ls "$out"/tesselon_"$version"_*.changes)
lintian --fail-on error,warning --info "$changes" >"$out/lintian.txt" 2>&1 || {
  cat "$out/lintian.txt" >&2
  echo "lintian found errors or warnings ($out/lintian.txt)" >&2
  exit 1
}
ls "$out"/*.deb
