#!/usr/bin/env bash
# tarnctl pack export / pack import: a round trip through a world list, the
# client's messages, refusals and exit codes.
source "$(dirname "$0")/common.bash" "$1"

mkdir -p "$dir/src" "$dir/Sounds"
head -c 100000 /dev/urandom > "$dir/src/roar.wav"
cat > "$dir/in.json" <<JSON
{"triggerSets":[{"name":"Default","items":[]},
                {"name":"Combat","items":[{"pattern":"dragon","response":"flee","soundFile":"$dir/src/roar.wav"},
                                          {"pattern":"ghost","response":"boo","soundFile":"$dir/src/gone.wav"}]}]}
JSON
"$tarnctl" build "$dir/w.mud" < "$dir/in.json" 2>/dev/null
check "world list built" $?

"$tarnctl" pack export "$dir/w.mud" combat "$dir/c.tpk" 2> "$dir/err"
check "export exits 0" $?
[ "$(cat "$dir/err")" = "Export completed successfully" ]
check "export says so" $?

cp "$dir/c.tpk" "$dir/keep.tpk"
"$tarnctl" pack export "$dir/w.mud" Combat "$dir/c.tpk" 2> "$dir/err"
check "existing pack without --overwrite exits 1" "$( [ $? -eq 1 ]; echo $? )"
[ "$(cat "$dir/err")" = "Export Canceled." ] && cmp -s "$dir/c.tpk" "$dir/keep.tpk"
check "existing pack is kept" $?
"$tarnctl" pack export --overwrite "$dir/w.mud" Combat "$dir/c.tpk" 2>/dev/null
check "--overwrite replaces it" $?

"$tarnctl" pack export "$dir/w.mud" Nowhere "$dir/n.tpk" 2> "$dir/err"
check "unknown set exits 1" "$( [ $? -eq 1 ]; echo $? )"
[ "$(cat "$dir/err")" = "Internal error getting trigger list, operation aborted." ]
check "unknown set message" $?

"$tarnctl" pack import "$dir/w.mud" "$dir/c.tpk" --sounds "$dir/Sounds" 2> "$dir/err"
check "import exits 0" $?
printf 'Couldn'"'"'t verify relationship of trigger ghost to extracted file %s/Sounds/gone.wav\nImport completed successfully, new set is named: Combat(#1 imported)\n' "$dir" > "$dir/want"
diff "$dir/want" "$dir/err" > /dev/null
check "import messages" $?
cmp -s "$dir/src/roar.wav" "$dir/Sounds/roar.wav"
check "sound extracted" $?
"$tarnctl" dump "$dir/w.mud" > "$dir/out.json" 2>/dev/null
python3 - "$dir/out.json" "$dir" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1])); d = sys.argv[2]
sets = {s["name"]: s for s in doc["triggerSets"]}
assert list(sets) == ["Default", "Combat", "Combat(#1 imported)"], list(sets)
items = sets["Combat(#1 imported)"]["items"]
assert [i["soundFile"] for i in items] == [d + "/Sounds/roar.wav", d + "/Sounds/gone.wav"], items
assert [i["response"] for i in items] == ["flee", "boo"], items
PY
check "imported set saved in the world list" $?

cp "$dir/w.mud" "$dir/w-before.mud"
printf '\x02\x00' > "$dir/newer.tpk"
"$tarnctl" pack import "$dir/w.mud" "$dir/newer.tpk" --sounds "$dir/Sounds" 2> "$dir/err"
check "newer pack exits 1" "$( [ $? -eq 1 ]; echo $? )"
grep -qx "This trigger pack is from a newer version of tarn, please upgrade your TARN before importing this pack." "$dir/err"
check "newer pack message" $?
"$tarnctl" pack import "$dir/w.mud" "$dir/missing.tpk" --sounds "$dir/Sounds" 2> "$dir/err"
check "missing pack exits 1" "$( [ $? -eq 1 ]; echo $? )"
[ "$(cat "$dir/err")" = "$(printf 'Error opening file to load trigger set:\nFile not found.')" ]
check "missing pack message" $?
cmp -s "$dir/w.mud" "$dir/w-before.mud"
check "refused imports leave the world list as it was" $?

"$tarnctl" pack import "$dir/w.mud" "$dir/c.tpk" >/dev/null 2>&1
check "missing argument exits 2" "$( [ $? -eq 2 ]; echo $? )"

finish
