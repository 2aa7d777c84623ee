#!/usr/bin/env bash
# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer:
# builds in build-asan/ (g++, its own configuration) and runs every test.
# Leaks inside libraries are suppressed by tests/lsan-libraries.supp: Qt's
# fontconfig font fallback, libdbus's buffer in a real run on a display, and
# what libmecab loses when a dictionary will not open; nothing of the
# program's own is.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"

# The build runs its own tools and lists the tests by running them, so the
# sanitizers' settings hold for the build too.
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS="suppressions=$root/tests/lsan-libraries.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTOLVIK_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" >/dev/null
cmake --build "$build" --parallel "${TOLVIK_JOBS:-3}"
cd "$build"
ctest --output-on-failure --parallel "${TOLVIK_JOBS:-3}"
