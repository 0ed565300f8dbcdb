#!/usr/bin/env bash
# Compiles every macOS source of both backends and their Apple-only tests the way a Mac build
# does (Objective-C++ with ARC for .mm, C++20 for .cpp, libc++, macOS 14 target), but against
# the stand-in framework headers of tests/macos_standins, with -fsyntax-only: no SDK is needed.
# Debian's C library stands in for Darwin's under libc++; tests/macos_standins/darwin fills the
# few gaps. Usage: compile_for_macos.sh SOURCE_ROOT [CLANG++]
set -uo pipefail
root="$1"
clang="${2:-clang++}"
standins="$root/tests/macos_standins"
multiarch="$(gcc -print-multiarch 2>/dev/null || echo x86_64-linux-gnu)"

if ! command -v "$clang" >/dev/null; then
  echo "no $clang: scripts/setup.sh installs clang and libc++" >&2
  exit 1
fi

common=(
  -target x86_64-apple-macos14 -stdlib=libc++ -std=c++20 -fsyntax-only
  -Wall -Wextra -Werror -Wunguarded-availability
  # Darwin's clang defines __nonnull as a nullability keyword; Debian's C headers use the name.
  -U__nonnull -D_GNU_SOURCE
  -isystem "$standins" -idirafter "/usr/include/$multiarch" -idirafter "$standins/darwin"
  -include "$standins/darwin/darwin_libc.h"
  -I "$root"
)

sources=(
  "$root"/deskhand/platform/macos/*.cpp "$root"/deskhand/platform/macos/*.mm
  "$root"/deskhand/platform/macos/tests/*.mm
  "$root"/uiprobe/platform/macos/*.cpp "$root"/uiprobe/platform/macos/*.mm
  # The image code, whose standard-library needs a Mac's libc++ must meet.
  "$root"/deskhand/image/*.cpp
)

failed=0
for source in "${sources[@]}"; do
  case "$source" in
    *.mm) mode=(-x objective-c++ -fobjc-arc) ;;
    *) mode=(-x c++) ;;
  esac
  if "$clang" "${common[@]}" "${mode[@]}" "$source"; then
    echo "ok   ${source#$root/}"
  else
    echo "FAIL ${source#$root/}"
    failed=$((failed + 1))
  fi
done
echo "${#sources[@]} sources, $failed failed"
[ "$failed" -eq 0 ]
