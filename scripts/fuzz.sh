#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default
# 10). Seeds come from fuzz/corpus/<target>/; new finds are kept in
# build-fuzz/corpus/<target>/, crashes in build-fuzz/crashes/.
# usage: scripts/fuzz.sh [--build-only | --run-only] [SECONDS] [TARGET...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
step=all
case "${1:-}" in
  --build-only) step=build; shift ;;
  --run-only) step=run; shift ;;
esac
seconds=${1:-10}
shift || true
build=${TARN_FUZZ_DIR:-$root/build-fuzz}
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$root"/fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

if [ "$step" != run ]; then
  source "$root/scripts/generator.sh"
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" $(generator_args "$build") -DTARN_FUZZ=ON \
    -DTARN_BUILD_GUI=OFF -DTARN_BUILD_TESTS=OFF -DTARN_BUILD_BENCH=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  # Only the fuzzers: nothing else of this build is run.
  cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null
fi
[ "$step" = build ] && exit 0

mkdir -p "$build/crashes"
status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  seeds="$root/fuzz/corpus/${t%_fuzz}"
  [ -d "$seeds" ] || seeds=""
  log="$build/$t.log"
  if "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$build/crashes/$t-" -print_final_stats=1 "$corpus" $seeds >"$log" 2>&1; then
    runs=$(grep -m1 'stat::number_of_executed_units' "$log" | awk '{print $2}')
    echo "$t: ${runs:-?} runs in ${seconds}s, no crash"
  else
    echo "$t: FAILED, see $log and $build/crashes/" >&2
    tail -n 30 "$log" >&2
    status=1
  fi
done
exit $status
