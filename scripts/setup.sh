#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need (only those missing),
# then configures (tests and benchmarks on) and builds.
# Usage: scripts/setup.sh [build-dir] [extra cmake args...]
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_PACKAGES=(
  cmake g++ make pkg-config ccache scdoc
  nlohmann-json3-dev libutf8proc-dev libturbojpeg0-dev libyuv-dev
  libx11-dev libxcb1-dev libxcb-xtest0-dev libxcb-randr0-dev libxcb-shm0-dev libxcb-composite0-dev libxcb-shape0-dev
  libatspi2.0-dev libdbus-1-dev libglib2.0-dev
  libcli11-dev
  libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev xkb-data
  libpipewire-0.3-dev
  # The macOS sources compiled for a Mac target against stand-in framework headers.
  clang libc++-14-dev libc++abi-14-dev
)
# The libFuzzer targets under fuzz/ (clang, its sanitizer and fuzzer runtimes).
FUZZ_PACKAGES=(
  clang libclang-rt-14-dev libfuzzer-14-dev
)
# The tests, the benchmarks (pixman: a scaler the image benchmark compares with) and the
# package check (cpack's dependency computation, lintian, the manual pages, the JSON Schemas).
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev libpixman-1-dev
  dpkg-dev lintian man-db python3-jsonschema
)
DESKTOP_PACKAGES=(
  xvfb x11-utils x11-xserver-utils xdotool xinput jwm gtk-3-examples
  dbus-daemon dbus-x11 at-spi2-core
  python3 python3-pyatspi python3-gi gir1.2-gtk-3.0 python3-pil
  libglib2.0-bin featherpad firefox-esr chromium libreoffice-writer libreoffice-gtk3
  sway util-linux dbus-bin
  mutter pipewire pipewire-bin wireplumber
)

install_missing() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  fi
}

install_missing "${BUILD_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${DESKTOP_PACKAGES[@]}"
# node and npm run the MCP clients of deskmcp's end-to-end tests; Debian's when there are none
# (a node from elsewhere, with its own npm, is kept).
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then install_missing nodejs npm; fi

if [ "${SETUP_PACKAGES_ONLY:-0}" = 1 ]; then exit 0; fi

build="${1:-build}"
shift || true
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDESKAGENT_BENCH=ON "${launcher[@]}" "$@" >/dev/null
cmake --build "$build" -j "$(nproc)"
