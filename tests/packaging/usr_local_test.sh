#!/usr/bin/env bash
# An install with the default prefix is found by the real frei0r hosts: cmake --install puts the
# filter in /usr/local/lib/frei0r-1, and ffmpeg, melt and gst-launch-1.0 load it from there with
# no FREI0R_PATH. Run in a mount namespace of its own (unshare --mount), where /usr/local and the
# system's frei0r folder are empty folders in memory, so that nothing outside the namespace sees
# the install and only /usr/local can give the filter.
# Usage: unshare --mount usr_local_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tesselon-usr-local.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mount --make-rprivate /
mount -t tmpfs tesselon-usr-local /usr/local
mount -t tmpfs tesselon-no-system-frei0r /usr/lib/frei0r-1
export HOME=$scratch GST_REGISTRY=$scratch/gst-registry.bin
unset FREI0R_PATH

# The build's default prefix, checked before anything is installed: a tree configured when the
# default was another keeps that one in its cache and would install outside the namespace's
# empty folders.
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
[ "$prefix" = /usr/local ] || { echo "the build's install prefix is '$prefix', not /usr/local" >&2; exit 1; }
cmake --install "$build" --component frei0r >"$scratch/install.log"
for file in lib/frei0r-1/tesselon.so share/kdenlive/effects/frei0r_tesselon.xml; do
  [ -f "/usr/local/$file" ] || { echo "cmake --install without --prefix did not write /usr/local/$file" >&2; exit 1; }
done

. "$here/frei0r_hosts.sh"
mkdir "$scratch/out"
frei0r_hosts "$scratch/out"
echo "ffmpeg, melt and gst-launch-1.0 loaded the filter from /usr/local/lib/frei0r-1"
