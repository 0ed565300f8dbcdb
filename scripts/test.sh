#!/usr/bin/env bash
# The whole test suite: installs what is missing, builds the sanitizer build (unit tests under
# ASan+UBSan), the fuzz build (clang: each libFuzzer target runs for a minute under ASan+UBSan,
# two at a time) and the normal build (unit tests, the end-to-end tests of the real binaries
# under Xvfb, the Debian package), all with warnings as errors, and ends with ctest's summary of
# the normal build.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

scripts/setup.sh build-asan -DSANITIZE=ON -DBUILD_PROGRAMS=OFF -DDESKAGENT_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
  -DDESKAGENT_WERROR=ON
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

CC=clang CXX=clang++ scripts/setup.sh build-fuzz -DFUZZ=ON -DSANITIZE=ON -DBUILD_PROGRAMS=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFUZZ_SECONDS="${FUZZ_SECONDS:-60}"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-fuzz --output-on-failure -L fuzz -j 2

scripts/setup.sh build -DDESKAGENT_WERROR=ON
ctest --test-dir build --output-on-failure
