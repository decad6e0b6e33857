#!/usr/bin/env bash
# Long run of the trigger set matcher's differential test: random trigger sets
# and texts, the matcher against firing trigger by trigger.
#
#   bench/matcher_fuzz.sh [sets] [first-seed] [rounds] [build-dir]
#
# Each round uses the next seed; each set is fired over four texts. The
# defaults (250000 sets, 4 rounds) compare four million texts.
set -euo pipefail
sets=${1:-250000}
seed=${2:-1}
rounds=${3:-4}
build=${4:-"$(dirname "$0")/../build"}
tests="$build/tests/core_tests"
if [[ ! -x "$tests" ]]; then
    echo "matcher_fuzz: $tests not found; build the core_tests target first" >&2
    exit 2
fi
for ((r = 0; r < rounds; ++r)); do
    s=$((seed + r))
    echo "round $((r + 1))/$rounds: seed $s, $sets sets"
    TARN_MATCHER_CASES=$sets TARN_MATCHER_SEED=$s \
        "$tests" --gtest_filter='MatcherDifferential.*' --gtest_brief=1
done
