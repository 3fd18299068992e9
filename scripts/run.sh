#!/usr/bin/env bash
# Installs what building and running the tool needs and is missing, builds
# the tool and starts it in the user's data folder for it,
# "${XDG_DATA_HOME:-$HOME/.local/share}/pbxbook" (made when missing, readable
# by the user alone): the program writes its data files (the phone book and
# the call history read from the main unit, the files a write sends) into the
# folder it starts in.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-deps.sh tool

jobs=$(nproc 2>/dev/null || echo 2)
# Only what the tool needs: no tests, no benchmarks.
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPBX_BUILD_TESTS=OFF -DPBX_BUILD_BENCH=OFF
cmake --build build -j "$jobs"

# A relative XDG_DATA_HOME is not valid and is ignored, as the desktop does.
data_home=${XDG_DATA_HOME:-}
if [[ $data_home != /* ]]; then
    data_home=${HOME:?HOME is not set}/.local/share
fi
data=$data_home/pbxbook
(umask 077 && mkdir -p "$data")
cd "$data"
echo "data folder: $data"

# Without a display the program says so and how to start it under Xvfb.
exec "$root/build/app/pbxbook" "$@"
