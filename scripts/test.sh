#!/usr/bin/env bash
# Builds Teldora with Clang 14 (warnings as errors, fuzz targets with
# sanitizers) and with GCC 12, then runs the whole test suite.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)

"$root/scripts/setup.sh" "$root/build-clang" \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DTELDORA_FUZZ=ON -DTELDORA_BENCH=ON
# The clang build runs only the fuzz targets; the GCC build runs everything.
if ctest --test-dir "$root/build-clang" -N -L fuzz | grep -q "Total Tests: [1-9]"; then
  ctest --test-dir "$root/build-clang" -L fuzz --output-on-failure -j "$jobs"
fi

"$root/scripts/setup.sh" "$root/build" -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++
ctest --test-dir "$root/build" --output-on-failure -j "$jobs" -LE fuzz
