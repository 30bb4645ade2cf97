#!/usr/bin/env bash
# Puts the arm64 builds of libpng and zlib (headers and static archives)
# under DIR for the aarch64 cross build (cmake/aarch64-linux-gnu.cmake).
# They are unpacked there, not installed: installing libpng-dev:arm64 would
# upgrade the host's own libc6 and some fifty packages to the same point
# release. apt still has to know the arm64 packages, so the arm64
# architecture is added to dpkg once (as root). Skips all of it when DIR is
# already complete.
set -euo pipefail
dir=$(realpath -m "$1")
[ -f "$dir/complete" ] && exit 0
packages=(libpng-dev:arm64 zlib1g-dev:arm64)
if ! dpkg --print-foreign-architectures | grep -qx arm64; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "apt does not know arm64 packages: run as root, or dpkg --add-architecture arm64 && apt-get update" >&2
    exit 1
  fi
  dpkg --add-architecture arm64
  apt-get update -qq
fi
rm -rf "$dir"
mkdir -p "$dir/debs"
# As root apt would hand the download to its own user, who may not write here.
download=(apt-get download -qq)
[ "$(id -u)" -eq 0 ] && download+=(-o APT::Sandbox::User=root)
if ! (cd "$dir/debs" && "${download[@]}" "${packages[@]}"); then
  apt-get update -qq
  (cd "$dir/debs" && "${download[@]}" "${packages[@]}")
fi
for deb in "$dir"/debs/*.deb; do dpkg-deb -x "$deb" "$dir"; done
# Static archives only: the shared-object links point at packages not unpacked.
find "$dir/usr/lib/aarch64-linux-gnu" -name '*.so' -delete
touch "$dir/complete"
