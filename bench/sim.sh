#!/bin/sh
# Simulated instructions per second of the QX simulator (qxrun's core).
# Usage: bench/sim.sh [BUILD_DIR]   (default: build)
# Compiles bench/sim_bench.cpp against the build's library with the same
# optimisation as the build, runs it, and prints one line.
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
if [ ! -f "$build/libquarn_core.a" ]; then
    echo "bench/sim.sh: $build/libquarn_core.a not found (run make build first)" >&2
    exit 1
fi
out="$build/sim_bench"
${CXX:-g++} -std=c++20 -O2 -I"$root/src" "$here/sim_bench.cpp" "$build/libquarn_core.a" -o "$out"
"$out"
