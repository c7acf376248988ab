#!/usr/bin/env bash
# The Debian packages in a clean Debian 12 root: mmdebstrap makes a minimal bookworm root from
# the archive that apt here uses, with ffmpeg, melt and GStreamer's frei0r element; inside it
# (in_root_checks.sh, run in a chroot by mmdebstrap's hook, which mounts /proc and /dev for it and
# takes them down after) apt installs packages of a lower version, then ours over them, with
# their dependencies from the archive; they are used there and purged. The root is this test's own
# folder, removed at the end.
# Usage: clean_root_test.sh DEBS_DIR BUILT_RENDERER BUILT_FREI0R_FOLDER
set -euo pipefail
debs=$(cd "$1" && pwd) renderer=$2 frei0r_folder=$(cd "$3" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tesselon-clean-root.XXXXXX")
# --one-file-system: should a mount be left in the root, its files are never removed through it.
trap 'rm -rf --one-file-system "$scratch"' EXIT
check=$scratch/check
mkdir -p "$check/expected" "$check/previous" "$check/current" "$scratch/home"
export HOME=$scratch/home GST_REGISTRY=$scratch/gst-registry.bin
unset FREI0R_PATH

version=$(dpkg-deb -f "$(ls "$debs"/tesselon_*.deb)" Version)
echo "$version" >"$check/VERSION"
cp "$here/in_root_checks.sh" "$here/frei0r_hosts.sh" "$check/"
for name in tesselon frei0r-plugin-tesselon tesselon-web; do
  deb=$(ls "$debs/${name}_${version}_"*.deb)
  cp "$deb" "$check/current/"
  # The previous version: the same package under a lower version number (the tilde sorts
  # before the release), which the current one must upgrade.
  unpacked=$scratch/unpacked-$name
  dpkg-deb -R "$deb" "$unpacked"
  sed -i "s/^Version: .*/Version: ${version}~previous1/" "$unpacked/DEBIAN/control"
  dpkg-deb --root-owner-group -b "$unpacked" "$check/previous/${name}_${version}~previous1.deb" >/dev/null
  rm -rf "$unpacked"
done
chmod -R a+rX "$check"

# What the build tree gives: the renderer's render and the filter's frames in the three hosts.
"$renderer" -o "$check/expected/render.png" --rotation 30 --cut-tiles
. "$here/frei0r_hosts.sh"
FREI0R_PATH=$frei0r_folder frei0r_hosts "$check/expected"

# The archive as apt here reaches it; the packages already in apt's cache here are taken from it
# (as links into the root's own cache) rather than downloaded again.
sources=()
for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; do
  [ -f "$file" ] && sources+=("$file")
done
[ ${#sources[@]} -gt 0 ] || sources=("http://deb.debian.org/debian")
mmdebstrap --quiet --variant=apt \
  --include=ffmpeg,melt,gstreamer1.0-tools,gstreamer1.0-plugins-base,gstreamer1.0-plugins-bad \
  --setup-hook='mkdir -p "$1/var/cache/apt/archives"; for deb in /var/cache/apt/archives/*.deb; do [ -f "$deb" ] && { ln "$deb" "$1/var/cache/apt/archives/" 2>/dev/null || cp "$deb" "$1/var/cache/apt/archives/"; }; done; true' \
  --customize-hook="cp -a '$check' \"\$1/check\"" \
  --customize-hook='chroot "$1" bash /check/in_root_checks.sh' \
  bookworm "$scratch/root" "${sources[@]}"
