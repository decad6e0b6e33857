#!/usr/bin/env bash
# Kills a world list save with SIGKILL at random moments, again and again, and
# checks after each kill that the world list still loads and is either the old
# or the new one, never something in between.
# usage: scripts/kill-during-save.sh [ROUNDS]   (default 200)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-200}
tarnctl=${TARNCTL:-$root/build/src/tool/tarnctl}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT

# Two large world lists that differ, so that a save takes long enough to be
# interrupted half-way.
python3 - "$dir" <<'PY'
import json, sys
d = sys.argv[1]
for name, tag in (("a", "first"), ("b", "second")):
    worlds = [{"name": f"{tag} {i}", "host": "mud.example.org", "port": 4000 + i % 1000}
              for i in range(20000)]
    sets = [{"name": "Default", "items": [{"pattern": f"w{i} * {tag}", "response": "ack %1"}
                                          for i in range(20000)]}]
    json.dump({"worlds": worlds, "triggerSets": sets}, open(f"{d}/{name}.json", "w"))
PY
"$tarnctl" build "$dir/a.mud" < "$dir/a.json" 2>/dev/null
"$tarnctl" build "$dir/b.mud" < "$dir/b.json" 2>/dev/null
"$tarnctl" dump "$dir/a.mud" > /dev/null
"$tarnctl" dump "$dir/b.mud" > /dev/null
cp "$dir/a.mud" "$dir/WorldLis.mud"
# How long one save takes here, so that kills land anywhere inside one.
start=$(date +%s%N)
"$tarnctl" build "$dir/WorldLis.mud" < "$dir/a.json" 2>/dev/null
took_ms=$(( ($(date +%s%N) - start) / 1000000 + 1 ))

mapfile -t delays < <(python3 -c "
import random
for _ in range($rounds): print('%.4f' % (random.uniform(0, $took_ms * 1.2) / 1000))")
killed=0
inside=0
leftovers=0
for ((i = 1; i <= rounds; i++)); do
  src=$([ $((i % 2)) -eq 0 ] && echo a || echo b)
  "$tarnctl" build "$dir/WorldLis.mud" < "$dir/$src.json" 2>/dev/null &
  pid=$!
  # Odd rounds: anywhere in the whole run. Even rounds: once the new file has
  # appeared beside the old one, so that the kill lands inside the write.
  if [ $((i % 2)) -eq 0 ]; then
    for ((w = 0; w < 20000; w++)); do
      compgen -G "$dir/WorldLis.mud.*" >/dev/null && break
      kill -0 "$pid" 2>/dev/null || break
    done
    sleep "0.00$((RANDOM % 10))"
  else
    sleep "${delays[i - 1]}"
  fi
  if kill -0 "$pid" 2>/dev/null; then
    compgen -G "$dir/WorldLis.mud.*" >/dev/null && inside=$((inside + 1))
    kill -9 "$pid" 2>/dev/null && killed=$((killed + 1))
  fi
  wait "$pid" 2>/dev/null || true
  # A killed save leaves its unfinished new file; count and clear it so the
  # next round's check sees only its own.
  n=$(find "$dir" -name 'WorldLis.mud.*' | wc -l)
  leftovers=$((leftovers + n))
  find "$dir" -name 'WorldLis.mud.*' -delete
  # Byte-identical to one of the two complete files (both known to load).
  if ! cmp -s "$dir/WorldLis.mud" "$dir/a.mud" && ! cmp -s "$dir/WorldLis.mud" "$dir/b.mud"; then
    echo "round $i: the world list is neither the old nor the new one" >&2
    "$tarnctl" dump "$dir/WorldLis.mud" > /dev/null || true
    exit 1
  fi
done
"$tarnctl" dump "$dir/WorldLis.mud" > /dev/null
echo "$rounds rounds: $killed runs killed, $inside of them while the new file was being" \
     "written; the world list was whole every time ($leftovers temporary files left behind)"
