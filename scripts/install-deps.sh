#!/usr/bin/env bash
# Installs the Debian packages that are missing, only those:
#
#     bash scripts/install-deps.sh tool   # what building and running the tool needs
#     bash scripts/install-deps.sh test   # that, and what the tests, the fuzz
#                                         # targets and the benchmarks need
#
# Without an argument, "test". Runs apt-get as root, through sudo otherwise.
set -euo pipefail

# The build (the compiler, CMake, Python for the text tables, the libraries
# and Qt) and the running program: the dialog font, Qt's Japanese
# translation, xdg-open for the browser, and Xvfb for a machine without a
# display.
tool_packages=(
    cmake g++ make pkg-config python3
    libxml2-dev libsodium-dev
    qt6-base-dev qt6-translations-l10n fonts-noto-cjk
    xdg-utils
    xvfb xauth
)
# GoogleTest, Google Benchmark, the browser test (Chromium driven through
# Selenium), the web server benchmark (wrk against nginx), the fuzz targets
# (clang with libFuzzer), and the window manager with xprop for the test of
# the windows' stacking.
test_packages=(
    libgtest-dev libgmock-dev libbenchmark-dev
    chromium chromium-driver python3-selenium
    wrk nginx-light
    clang libclang-rt-dev
    openbox x11-utils
)

case "${1:-test}" in
    tool) packages=("${tool_packages[@]}") ;;
    test) packages=("${tool_packages[@]}" "${test_packages[@]}") ;;
    *)
        echo "usage: $0 [tool|test]" >&2
        exit 2
        ;;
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

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

echo "installing: ${missing[*]}"
"${as_root[@]}" apt-get update -qq
# RUNLEVEL=1 keeps the package scripts from starting nginx as a service: the
# web server benchmark (bench/http-wrk.sh) starts its own.
"${as_root[@]}" env RUNLEVEL=1 DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
