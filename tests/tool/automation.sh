#!/usr/bin/env bash
# tarnctl and timers and variables: build takes them, dump shows them, the
# settings file keeps them, and `timers` shows what a set sends over time.
source "$(dirname "$0")/common.bash" "$1"

cat > "$dir/in.json" <<'JSON'
{"worlds":[{"name":"Dune","host":"dune.example","port":6790,
            "settings":{"timerSet":"Fight","variables":{"target":"orc","me":"Zé"}}},
           {"name":"Plain","host":"plain.example","port":23}],
 "timerSets":[{"name":"Default","timers":[]},
              {"name":"Fight","timers":[
                 {"name":"save","interval":600,"repeat":true,"commands":"save","enabled":true},
                 {"name":"buff","interval":2.5,"repeat":false,"commands":"cast shield\nkill @{v.target}","enabled":false}]}]}
JSON
"$tarnctl" build "$dir/w.mud" < "$dir/in.json" 2> "$dir/err"
check "build with timers and variables exits 0" $?
"$tarnctl" dump "$dir/w.mud" > "$dir/out.json" 2> "$dir/err"
check "dump exits 0" $?
python3 - "$dir/in.json" "$dir/out.json" "$dir/w.mud.json" <<'PY'
import json, sys
given = json.load(open(sys.argv[1], encoding="utf-8"))
d = json.load(open(sys.argv[2], encoding="utf-8"))
assert d["timerSets"] == given["timerSets"], d["timerSets"]
dune, plain = d["worlds"]
assert dune["settings"]["timerSet"] == "Fight", dune
assert dune["settings"]["variables"] == {"me": "Zé", "target": "orc"}, dune
assert "settings" not in plain, plain
side = json.load(open(sys.argv[3], encoding="utf-8"))
assert side["timerSets"] == given["timerSets"], side
PY
check "timer sets and variables go beside the world list and come back" $?

# a list without timers dumps as it always did
echo '{"worlds":[{"name":"Plain","host":"p","port":23}]}' | "$tarnctl" build "$dir/plain.mud"
"$tarnctl" dump "$dir/plain.mud" > "$dir/out.json"
python3 -c "import json,sys; assert 'timerSets' not in json.load(open(sys.argv[1]))" "$dir/out.json"
check "a list without timers shows none" $?
[ ! -e "$dir/plain.mud.json" ]
check "a list without timers has no settings file" $?

# a timer that cannot be read refuses the input and writes nothing
echo '{"timerSets":[{"name":"T","timers":[{"name":"x","interval":0}]}]}' \
  | "$tarnctl" build "$dir/bad.mud" 2> "$dir/err"
check "a bad interval exits 1" "$( [ $? -eq 1 ]; echo $? )"
grep -q 'timer "x": "interval" must be from 0.1 to 86400 seconds' "$dir/err"
check "the bad timer is named" $?
[ ! -e "$dir/bad.mud" ]
check "a bad timer writes nothing" $?

# what a set sends: repeating, once, off, several lines, over a span
timers='{"timers":[{"name":"tick","interval":0.5,"commands":"tick"},
                   {"name":"hello","interval":1.2,"repeat":false,"commands":"a\nb"},
                   {"name":"off","interval":0.1,"commands":"never","enabled":false}]}'
printf '%s' "$timers" | "$tarnctl" timers --seconds 2 > "$dir/out.json" 2> "$dir/err"
check "timers exits 0" $?
python3 - "$dir/out.json" <<'PY'
import json, sys
got = json.load(open(sys.argv[1]))
want = {"sent": [
    {"at": 0.5, "timer": "tick", "command": "tick"},
    {"at": 1, "timer": "tick", "command": "tick"},
    {"at": 1.2, "timer": "hello", "command": "a"},
    {"at": 1.2, "timer": "hello", "command": "b"},
    {"at": 1.5, "timer": "tick", "command": "tick"},
    {"at": 2, "timer": "tick", "command": "tick"}]}
assert got == want, got
PY
check "timers shows each line at its time" $?
printf '%s' "$timers" | "$tarnctl" timers --seconds 86401 > /dev/null 2>&1
check "a span past a day is a usage error" "$( [ $? -eq 2 ]; echo $? )"
echo '{"timers":[{"name":"x","interval":0.1}]}' | "$tarnctl" timers --seconds 86400 > "$dir/out.json"
python3 -c "import json,sys; d=json.load(open(sys.argv[1])); assert d['truncated'] and len(d['sent'])==100000" "$dir/out.json"
check "a flood of sends is cut and says so" $?
finish
