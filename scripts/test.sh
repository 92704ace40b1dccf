#!/usr/bin/env bash
# Builds Teldora twice and runs the whole test suite in each build, warnings
# being errors in both:
#  - build-clang/: Clang 14 with AddressSanitizer and
#    UndefinedBehaviorSanitizer, every test and the fuzz targets' short runs;
#  - build/: GCC 12, the build scripts/start.sh uses, every test but the
#    fuzz targets (which need Clang).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# CMAKE_BUILD_PARALLEL_LEVEL, when set, bounds the build's jobs and the tests'.
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

# The compiler through CC and CXX, as scripts/setup.sh says why.
CC=clang-14 CXX=clang++-14 "$root/scripts/setup.sh" "$root/build-clang" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTELDORA_WERROR=ON \
  -DTELDORA_SANITIZE=ON -DTELDORA_FUZZ=ON -DTELDORA_BENCH=ON
ctest --test-dir "$root/build-clang" --output-on-failure -j "$jobs"

"$root/scripts/setup.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs" -LE fuzz
