#!/usr/bin/env bash
# Installs every Debian package the project needs to build, run and test, make and both
# compilers included, from a bare Debian 12 on. Idempotent: apt-get runs only when a package is
# missing. Run as root, or as a user who may use sudo.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config git clang clang-format
  libsdl2-dev libsdl2-mixer-dev libstb-dev fonts-dejavu-core
  libgl1-mesa-dri libegl-mesa0 libglx-mesa0 libegl-dev libgles-dev
  nlohmann-json3-dev libglm-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool
  emscripten chromium nodejs
)

missing=()
for pkg in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$pkg")
  fi
done

# The browser test installs playwright-core with npm (npm ci); some Node.js builds bring npm
# along, Debian's comes as a package of its own.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all packages present"
  exit 0
fi

echo "setup: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup: installing packages needs root; run this as root, or install sudo" >&2
    exit 1
  fi
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
