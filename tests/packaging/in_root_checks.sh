#!/usr/bin/env bash
# Runs inside the clean Debian root (chroot), from /check, which the clean-root test filled:
#   previous/*.deb  our packages with a lower version number; current/*.deb  the ones under test;
#   expected/       what the build tree's renderer and filter give; VERSION  the version under test.
# Installs the previous packages, then the current ones over them, and uses the upgraded ones
# with nothing from the build tree and no FREI0R_PATH; then purges them and checks that no file
# of theirs is left.
set -euo pipefail
cd /check
. /check/frei0r_hosts.sh
unset FREI0R_PATH
export HOME=/check/home DEBIAN_FRONTEND=noninteractive
mkdir -p "$HOME" actual
version=$(cat VERSION)
packages=(tesselon frei0r-plugin-tesselon tesselon-web)
fail() { echo "in the clean root: $*" >&2; exit 1; }

# Every path of the root before any of ours is installed (their dependencies come with them).
snapshot() { find / -xdev \( -path /check -o -path /proc -o -path /sys -o -path /dev -o -path /tmp -o -path /run \) -prune -o -print | sort; }
snapshot >before.txt

apt-get install -y --no-install-recommends ./previous/*.deb >apt-previous.log 2>&1 || { cat apt-previous.log >&2; fail "apt could not install the previous packages"; }
tesselon-render -o actual/previous.png --rotation 30 --cut-tiles
cmp actual/previous.png expected/render.png || fail "the previous package's render differs from the build tree's"

# The upgrade: apt takes the current packages over the previous ones.
apt-get install -y --no-install-recommends ./current/*.deb >apt-current.log 2>&1 || { cat apt-current.log >&2; fail "apt could not upgrade to the current packages"; }
for p in "${packages[@]}"; do
  installed=$(dpkg-query -W -f='${Version} ${db:Status-Abbrev}' "$p")
  [ "$installed" = "$version ii " ] || fail "$p is '$installed' after the upgrade, not version $version installed"
done

# One version everywhere, from the programs on the PATH.
for program in tesselon-render tesselon-contact-sheet tesselon-slurm; do
  [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not /usr/bin/$program"
  line=$("$program" --version)
  [[ "$line" == "$program $version"* ]] || fail "$program --version says '$line', not $version"
done
tesselon-slurm --help >actual/slurm-help.txt
grep -q 'submit' actual/slurm-help.txt || fail "tesselon-slurm --help names no submit command"

# The installed renderer from another folder, the same bytes as the build tree's.
(cd /tmp && tesselon-render -o /check/actual/render.png --rotation 30 --cut-tiles)
cmp actual/render.png expected/render.png || fail "the installed renderer's render differs from the build tree's"

# The filter from the system's frei0r folder in ffmpeg, melt and GStreamer, the same bytes.
[ -f /usr/lib/frei0r-1/tesselon.so ] || fail "no /usr/lib/frei0r-1/tesselon.so"
frei0r_hosts actual
for name in ffmpeg melt gst; do
  cmp "actual/$name.rgba" "expected/$name.rgba" || fail "$name's frames with the installed filter differ from the build tree's"
done
[ -f /usr/share/tesselon/page/index.html ] && [ -f /usr/share/tesselon/page/tesselon.js ] || fail "the page is not in /usr/share/tesselon/page"

# The purge leaves no file or folder of ours that was not there before.
dpkg -L "${packages[@]}" | grep -vx "/\." | sort -u >ours.txt
apt-get purge -y "${packages[@]}" >apt-purge.log 2>&1 || { cat apt-purge.log >&2; fail "apt could not purge the packages"; }
left=()
while IFS= read -r path; do
  if [ -e "$path" ] && ! grep -qxF -- "$path" before.txt; then left+=("$path"); fi
done <ours.txt
[ ${#left[@]} -eq 0 ] || fail "left after the purge: ${left[*]}"
echo "clean root: previous $(ls previous | tr '\n' ' ')-> $version installed, used and purged"
