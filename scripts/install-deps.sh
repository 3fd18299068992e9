#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, only those
# that are missing. Runs apt-get as root, through sudo otherwise.
set -euo pipefail

packages=(
    cmake g++ make pkg-config python3
    libgtest-dev libgmock-dev libbenchmark-dev
    libxml2-dev libsodium-dev
    qt6-base-dev qt6-translations-l10n fonts-noto-cjk
    chromium chromium-driver python3-selenium
    wrk nginx-light
    clang libclang-rt-dev
    xvfb xauth openbox x11-utils
    xdg-utils
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

echo "installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
# RUNLEVEL=1 keeps the package scripts from starting nginx as a service: the
# web server benchmark (bench/http-wrk.sh) starts its own.
"${as_root[@]}" env RUNLEVEL=1 DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
