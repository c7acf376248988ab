#!/usr/bin/env bash
# Installs the Debian packages that building, the demo and the benchmarks need (the benchmarks'
# photographs come from plasma-workspace-wallpapers, scripts/bench-photographs.sh; graphviz draws
# the library graph of docs/architecture.md, make library-graph); with --tests also those that
# only the tests run (make test passes it, make demo does not); with --package
# those that building the Debian packages and the release files needs (make package, make release).
# Idempotent: when everything is present it does nothing. As root it runs apt-get;
# otherwise it prints the exact command to run and stops.
# Usage: install-deps.sh [--tests | --package]
set -euo pipefail

packages=(
  make cmake ninja-build g++ pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libopenimageio-dev openimageio-tools libcli11-dev
  libopencv-dev
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 wine wine64
  python3 python3-pefile
  gcovr
  clang libclang-rt-14-dev libfuzzer-14-dev
  frei0r-plugins-dev ffmpeg melt
  emscripten
  plasma-workspace-wallpapers
  graphviz
)

# Building the Debian packages and the release files (make package, make release, and the
# packaging tests): Debian's packaging tools, lintian, and help2man for the man pages.
package_packages=(
  debhelper dpkg-dev lintian help2man
)

# Only the tests run these: the editors under a virtual X server; Slurm's daemons, clients and
# munge for the cluster test, with slurmdbd and MariaDB's server for its accounting and ip to set
# up its namespace's loopback; Chromium for the page;
# OBS Studio with what its filter builds against and a websocket client to drive it;
# gst-launch-1.0 with GStreamer's frei0r elements (the bad plug-ins) and videotestsrc (base);
# mmdebstrap for the clean Debian root the packages are installed in, and diffoscope to say
# where two builds differ.
test_packages=(
  kdenlive shotcut xvfb matchbox-window-manager dbus xdotool x11-utils
  slurmctld slurmd slurm-client munge slurmdbd mariadb-server-core iproute2
  chromium
  obs-studio libobs-dev libswscale-dev python3-websocket
  gstreamer1.0-tools gstreamer1.0-plugins-base gstreamer1.0-plugins-bad
  mmdebstrap diffoscope-minimal
)

# emscripten runs on node, and the page's tests install puppeteer-core with npm. A node that
# came from elsewhere (nodesource) conflicts with Debian's npm package, so each is asked for
# only where it is missing.
if ! command -v node >/dev/null; then packages+=(nodejs); fi
if ! command -v npm >/dev/null; then test_packages+=(npm); fi

case "${1:-}" in
  --tests) packages+=("${package_packages[@]}" "${test_packages[@]}") ;;
  --package) packages+=("${package_packages[@]}") ;;
  "") ;;
  *) echo "usage: $0 [--tests | --package]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing Debian packages. Install them with:" >&2
  echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends "${missing[@]}"
