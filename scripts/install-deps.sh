#!/usr/bin/env bash
# Installs the Debian packages that are missing: those the editor needs to build and run
# ("run", the default), those too that building its Debian package needs ("package"), or those
# too that the package, the tests, benchmarks and fuzzing need ("test").
set -euo pipefail

run_packages=(
  cmake g++ pkg-config
  libglfw3-dev libgl-dev libgl1-mesa-dri liblodepng-dev
  libegl-dev libegl-mesa0
  libfreetype-dev fonts-dejavu-core
  liblua5.4-dev libimgui-dev libtinygltf-dev
)
package_packages=(
  dpkg-dev file
)
test_packages=(
  desktop-file-utils shared-mime-info libglib2.0-bin groff-base
  clang clang-format libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick
)

packages=("${run_packages[@]}")
case "${1:-run}" in
  run) ;;
  package) packages+=("${package_packages[@]}") ;;
  test) packages+=("${package_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|package|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq || true
"${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
