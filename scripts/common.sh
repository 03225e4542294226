# Shared by scripts/run and scripts/test: installs the Debian packages the project needs when they
# are missing, and builds.
set -euo pipefail

MARLUNE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
MARLUNE_BUILD="${MARLUNE_BUILD:-$MARLUNE_ROOT/build}"

MARLUNE_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6sql6-sqlite
  qt6-qpa-plugins libgl-dev
  libqcustomplot-dev libqcustomplot2.1-qt6
  libfreeimage-dev libsqlite3-dev sqlite3
  xdg-utils
  # the tests' own X server, with a window manager and key presses
  xvfb openbox xdotool
)

install_packages() {
  local missing=()
  for p in "${MARLUNE_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Extra arguments go to the configure step (e.g. compiler flags).
configure_project() {
  cmake -S "$MARLUNE_ROOT" -B "$MARLUNE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

# Everything: the program, its tools, the tests and the benchmarks.
build_project() {
  configure_project "$@"
  cmake --build "$MARLUNE_BUILD" --parallel
}

# Only what a user runs: the program, the logo converter it starts and the simulated instrument.
build_program() {
  configure_project "$@"
  cmake --build "$MARLUNE_BUILD" --parallel --target marlune logoconv marlune-instrument-sim
}
