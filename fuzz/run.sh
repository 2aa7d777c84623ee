#!/usr/bin/env bash
# Builds the fuzz targets (clang 14 libFuzzer with ASan + UBSan, in
# build-fuzz/) and runs one target or all of them for SECONDS each.
#   fuzz/run.sh roster|settings|category|help|cp932|all SECONDS [JOBS]
# Each target starts from its seeds in fuzz/corpus/TARGET and keeps what it
# finds new in build-fuzz/corpus/TARGET; an input that breaks a target is
# saved as build-fuzz/findings/TARGET-crash-... and the script fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
targets=(roster settings category help cp932)

usage() {
  echo "usage: $0 roster|settings|category|help|cp932|all SECONDS [JOBS]" >&2
  exit 2
}
[ $# -ge 2 ] || usage
case "$1" in
  all) chosen=("${targets[@]}") ;;
  roster|settings|category|help|cp932) chosen=("$1") ;;
  *) usage ;;
esac
seconds=$2
jobs=${3:-1}
[[ "$seconds" =~ ^[0-9]+$ && "$jobs" =~ ^[0-9]+$ ]] || usage

build="$root/build-fuzz"
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS="$sanitizers" \
  -DTOLVIK_BUILD_TESTS=OFF -DTOLVIK_BUILD_BENCH=OFF -DTOLVIK_BUILD_FUZZ=ON >/dev/null
cmake --build "$build" --parallel 3 --target "${chosen[@]/#/fuzz_}"

mkdir -p "$build/findings"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
for target in "${chosen[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  echo "== fuzz_$target: ${seconds}s"
  # One job runs in the foreground; more run as workers that share the corpus.
  parallel=()
  [ "$jobs" -gt 1 ] && parallel=(-jobs="$jobs" -workers="$jobs")
  # Inputs the size of the real files; the help text file is larger.
  max_len=4096
  [ "$target" = help ] && max_len=20000
  # Workers log to fuzz-N.log in the folder they run in.
  logs="$build/logs/$target"
  rm -rf "$logs" && mkdir -p "$logs"
  (cd "$logs" && "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$build/findings/$target-" "${parallel[@]}" "$corpus" "$root/fuzz/corpus/$target")
  if [ "$jobs" -gt 1 ]; then
    cat "$logs"/fuzz-*.log 2>/dev/null | { grep 'stat::number_of_executed_units' || true; } |
      awk -v t="$target" -v j="$jobs" '{ n += $2 } END { printf "fuzz_%s: %d execs in %d jobs\n", t, n, j }'
  fi
done
