#!/usr/bin/env bash
# Installs whatever the build needs and this machine lacks. Safe to run again.
# With --web, also what the web version needs: Emscripten, the tools that unpack Debian's source
# packages, Chromium and npm for the browser test.
set -euo pipefail

web=0
for arg in "$@"; do
  case "$arg" in
    --web) web=1 ;;
    *) echo "install-deps: unknown option $arg (known: --web)" >&2; exit 2 ;;
  esac
done

packages=(
  g++ make cmake ninja-build pkg-config
  clang clang-format libclang-rt-14-dev llvm-14
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  nlohmann-json3-dev zlib1g-dev libtweeny-dev libfmt-dev libcli11-dev libdbus-1-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  fonts-dejavu-core xvfb xauth xfonts-base xdotool
)
if [ "$web" -eq 1 ]; then
  packages+=(emscripten dpkg-dev chromium)
  # Node's own packages bring npm with them; Debian's nodejs needs its npm package.
  command -v npm >/dev/null 2>&1 || packages+=(npm)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=""
elif command -v sudo >/dev/null 2>&1; then
  SUDO="sudo"
else
  echo "Missing packages (${missing[*]}) and no root or sudo to install them." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
