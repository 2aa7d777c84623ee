#!/usr/bin/env bash
# Sets up a Debian 12 machine for トルヴィク, builds it, and then either
#   ./tolvik.sh run    installs it into ./install and starts it, or
#   ./tolvik.sh test   runs every test, headless, then each fuzz target briefly;
#   ./tolvik.sh asan   runs every test built with ASan + UBSan.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
cd "$root"

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libgl-dev qt6-multimedia-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libespeak-ng-dev libpcaudio-dev libmecab-dev mecab-ipadic-utf8 mecab-utils
  fonts-ipafont fonts-ipaexfont fonts-motoya-l-maruberi fontconfig
  libcups2-dev cups printer-driver-cups-pdf poppler-utils
  xvfb xdotool libxtst-dev
  clang libclang-rt-14-dev
)

install_missing_packages() {
  local missing=() p
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build [CMAKE_OPTION...]: configures and builds in ./build. Ninja builds in
# parallel; CMAKE_BUILD_PARALLEL_LEVEL limits it.
build() {
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build build
}

case "${1:-}" in
  run)
    install_missing_packages
    # Only the programs and what they ship: no tests, no benchmarks.
    build -DTOLVIK_BUILD_TESTS=OFF -DTOLVIK_BUILD_BENCH=OFF
    cmake --install build --prefix "$root/install" >/dev/null
    # User files live in the data folder, apart from the installation; the
    # help text ships with the program and is brought up to date each start.
    data="${XDG_DATA_HOME:-$HOME/.local/share}/tolvik"
    mkdir -p "$data"
    cp "$root/install/TolvikHelpFile.txt" "$data/"
    cd "$data"
    exec "$root/install/tolvik"
    ;;
  test)
    install_missing_packages
    build -DTOLVIK_BUILD_TESTS=ON -DTOLVIK_BUILD_BENCH=ON
    cd build
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure --parallel "$(nproc)"
    "$root/fuzz/run.sh" all 30
    ;;
  asan)
    install_missing_packages
    "$root/tests/asan.sh"
    ;;
  *)
    echo "usage: $0 run|test|asan" >&2
    exit 2
    ;;
esac
