#!/usr/bin/env bash
# Installs the Debian packages the suite needs, only those that are missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config lld
    qt6-base-dev libgl-dev libx11-dev qt6-translations-l10n
    libssl-dev openssl libcurl4-openssl-dev libpugixml-dev libmodbus-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    srecord python3 python3-crcmod libxml2-utils
    xvfb xauth
    # The change-giver's disk in tests: a FAT image (mkfs.vfat, mcopy) mounted with fusefat
    # where the kernel cannot mount it through a loop device.
    dosfstools mtools fusefat
    # Volumes from udev's database and events, mounted through udisks2 on the system bus; the
    # tests fake /sys and the database with umockdev and run a private bus (dbus-daemon).
    libudev-dev libsystemd-dev umockdev libumockdev-dev dbus-daemon
    xdg-utils
    # The asan build's compiler; llvm brings llvm-symbolizer, without which clang's sanitizers
    # report a fault's stack without file and line.
    clang libclang-rt-14-dev llvm
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed"; then
        missing+=("$p")
    fi
done

# Node.js may come from elsewhere than Debian (with its own npm); only the commands matter.
command -v node >/dev/null 2>&1 || missing+=(nodejs)
command -v npm >/dev/null 2>&1 || missing+=(npm)

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    if [ "$(id -u)" -ne 0 ]; then
        SUDO=sudo
    else
        SUDO=
    fi
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
