#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test:
#   1. the normal build and the whole CTest suite,
#   2. the core, tool and whole-program checks again, built with
#      AddressSanitizer and UndefinedBehaviorSanitizer; TARN_ASAN_GUI=1 adds
#      the widget tests (they add a third to this stage's time, and the whole-program
#      checks already run the client itself under the sanitizers),
#   3. a short run of every fuzzer (FUZZ_SECONDS each, default 12: about a minute in all).
# Each stage builds only what it runs (the benchmarks are built on demand:
# scripts/build.sh -DTARN_BUILD_BENCH=ON). At the end it prints the wall time
# of each stage's build and tests, so every log shows where the time went.
# usage: scripts/test.sh [--quick]   (--quick: stage 1 only)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
quick=0
[ "${1:-}" = "--quick" ] && quick=1
jobs=$(nproc)
source "$root/scripts/generator.sh"

times=()
started=$SECONDS
mark=$SECONDS
# lap NAME: records the seconds since the previous lap under NAME.
lap() {
  times+=("$(printf '%-34s %5d s' "$1" $((SECONDS - mark)))")
  mark=$SECONDS
}
report() {
  local status=$?
  echo "== Wall time"
  printf '%s\n' "${times[@]}"
  printf '%-34s %5d s%s\n' "total" $((SECONDS - started)) "$([ "$status" -eq 0 ] || echo " (failed)")"
}
trap report EXIT

"$root/scripts/setup.sh"
lap "setup"

echo "== Build and test"
"$root/scripts/build.sh" -DTARN_BUILD_BENCH=OFF
lap "build"
build=${TARN_BUILD_DIR:-$root/build}
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs")
lap "tests"

[ "$quick" -eq 1 ] && exit 0

echo "== Build and test with AddressSanitizer and UndefinedBehaviorSanitizer"
asan=${TARN_ASAN_DIR:-$root/build-asan}
targets=()
skip=()
if [ "${TARN_ASAN_GUI:-0}" = "0" ]; then
  targets=(--target core_tests tarnctl tarn32 app_icons)
  # The widget tests, and the keychain's check of the GUI layer, are not
  # built in this stage.
  skip=(-E '^(gui|keychain)_')
fi
cmake -S "$root" -B "$asan" $(generator_args "$asan") -DCMAKE_BUILD_TYPE=Debug -DTARN_SANITIZE=ON \
  -DTARN_BUILD_BENCH=OFF -DTARN_BUILD_GUI=ON >/dev/null
cmake --build "$asan" -j"$jobs" "${targets[@]}"
lap "sanitizers: build"
(cd "$asan" && \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  LSAN_OPTIONS=suppressions="$root/scripts/lsan.supp" \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" "${skip[@]}")
lap "sanitizers: tests"

echo "== Fuzzing, ${FUZZ_SECONDS:-12}s per target"
"$root/scripts/fuzz.sh" --build-only
lap "fuzzing: build"
"$root/scripts/fuzz.sh" --run-only "${FUZZ_SECONDS:-12}"
lap "fuzzing: runs"
