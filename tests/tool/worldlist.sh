#!/usr/bin/env bash
# tarnctl dump / build / fire from the command line: round trips, messages,
# exit codes.
source "$(dirname "$0")/common.bash" "$1"

# build then dump gives back what went in, 8-bit bytes as Latin-1 characters
cat > "$dir/in.json" <<'JSON'
{"speedWalkEnabled":1,"speedWalkPrefix":"#","stackingEnabled":1,"stackingChar":"|",
 "worlds":[{"name":"Caf\u00e9","host":"mud.example.org","port":65535,"connectText":"connect me",
            "description":"d","triggerSet":"Combat","macroSet":"Default","aliasSet":"Default","speedWalkSet":"Default"}],
 "triggerSets":[{"name":"Default","items":[]},{"name":"Combat","items":[{"pattern":"* dies","response":"loot %1","soundFile":"a.wav"}]}],
 "macroSets":[{"name":"Default","items":[{"key":"F1","text":"kill"},{"key":"F2","text":""},{"key":"F3","text":""},{"key":"F4","text":""},{"key":"F5","text":""},{"key":"F6","text":""},{"key":"F7","text":""},{"key":"F8","text":""},{"key":"F9","text":""},{"key":"F10","text":""}]}],
 "aliasSets":[{"name":"Default","items":[{"name":"k","text":"kill"}]}],
 "speedWalkSets":[{"name":"Default","items":[{"key":"N","text":"North"}]}]}
JSON
"$tarnctl" build "$dir/w.mud" < "$dir/in.json" 2> "$dir/err"
check "build exits 0" $?
check "build shows no repair for a complete list" "$( [ ! -s "$dir/err" ]; echo $? )"
"$tarnctl" dump "$dir/w.mud" > "$dir/out.json" 2> "$dir/err"
check "dump exits 0" $?
python3 - "$dir/in.json" "$dir/out.json" <<'PY'
import json, sys
a = json.load(open(sys.argv[1])); b = json.load(open(sys.argv[2]))
assert b.pop("version") == 9, "version"
assert a == b, (a, b)
assert open(sys.argv[2], encoding="utf-8").read().count("Caf\u00e9") == 1
PY
check "dump gives back what build was given" $?

# a connect text naming the keychain's password: the file keeps the
# placeholder, dump shows the mask, and build reads the dump back
echo '{"worlds":[{"name":"K","host":"h","port":1,"connectText":"connect bob @{password}"}]}' \
  | "$tarnctl" build "$dir/k.mud" 2>/dev/null
grep -q '@{password}' "$dir/k.mud"
check "the world list keeps the placeholder" $?
"$tarnctl" dump "$dir/k.mud" > "$dir/k.json"
python3 - "$dir/k.json" <<'PY'
import json, sys
w = json.load(open(sys.argv[1]))["worlds"][0]
assert w["connectText"] == "connect bob ********", w
assert w["passwordInKeychain"] is True, w
PY
check "dump masks the password and marks the world" $?
"$tarnctl" build "$dir/k2.mud" < "$dir/k.json" 2>/dev/null
cmp -s "$dir/k.mud" "$dir/k2.mud"
check "build of the dump gives the placeholder back" $?

# a second build of the same JSON writes identical bytes
"$tarnctl" build "$dir/w2.mud" < "$dir/in.json" 2>/dev/null
cmp -s "$dir/w.mud" "$dir/w2.mud"
check "building twice writes identical files" $?

# {} is a new world list: its Default sets are filled in without repairs
echo '{}' | "$tarnctl" build "$dir/new.mud" 2> "$dir/err"
check "{} builds" $?
check "{} shows no repair" "$( [ ! -s "$dir/err" ]; echo $? )"
"$tarnctl" dump "$dir/new.mud" > "$dir/new.json"
python3 - "$dir/new.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
def only_default(kind):
    sets = d[kind]
    assert [s["name"] for s in sets] == ["Default"], (kind, sets)
    return sets[0]["items"]
assert d["worlds"] == [] and d["speedWalkPrefix"] == "/w" and d["stackingChar"] == ";", d
assert only_default("triggerSets") == [] and only_default("aliasSets") == []
assert only_default("macroSets") == [{"key": "F%d" % i, "text": ""} for i in range(1, 11)]
walks = only_default("speedWalkSets")
assert [w["key"] for w in walks] == list("NSEWUD"), walks
PY
check "{} holds a new world list's Default sets" $?
# a list given without its Default set is still repaired, and says so
echo '{"aliasSets":[{"name":"Mine","items":[]}]}' | "$tarnctl" build "$dir/w3.mud" 2> "$dir/err"
check "a list without Default builds" $?
[ "$(cat "$dir/err")" = "Fixing internal error in data file: no default alias set." ]
check "a list without Default is repaired aloud" $?

# malformed JSON writes nothing and keeps the old file
cp "$dir/w.mud" "$dir/keep.mud"
echo '{"worlds":[{' | "$tarnctl" build "$dir/w.mud" 2> "$dir/err"
check "malformed JSON exits 1" "$( [ $? -eq 1 ]; echo $? )"
cmp -s "$dir/w.mud" "$dir/keep.mud"
check "malformed JSON leaves the file as it was" $?
grep -q "not valid JSON" "$dir/err"
check "malformed JSON is explained" $?
echo '{"worlds":[{"port":70000}]}' | "$tarnctl" build "$dir/w.mud" 2> "$dir/err"
check "a port out of range exits 1" "$( [ $? -eq 1 ]; echo $? )"

# files that cannot be loaded
"$tarnctl" dump "$dir/missing.mud" > /dev/null 2> "$dir/err"
check "missing file exits 1" "$( [ $? -eq 1 ]; echo $? )"
grep -q "was not found" "$dir/err"
check "missing file is named" $?
printf '\x0a\x00' > "$dir/newer.mud"
"$tarnctl" dump "$dir/newer.mud" > /dev/null 2> "$dir/err"
check "newer version exits 1" "$( [ $? -eq 1 ]; echo $? )"
grep -q "newer version than program" "$dir/err"
check "newer version message" $?
printf '\x09\x00\x01\x00\xff\xff' > "$dir/cut.mud"
"$tarnctl" dump "$dir/cut.mud" > /dev/null 2> "$dir/err"
check "damaged file exits 1" "$( [ $? -eq 1 ]; echo $? )"
grep -qx "Unexpected file format." "$dir/err"
check "damaged file message" $?

# a version 1 file takes its macros from the given profile
printf '\x01\x00\x00\x00\x00\x00' > "$dir/v1.mud"
printf '[Macros]\nF1=kill orc\n' > "$dir/p.ini"
out=$("$tarnctl" dump "$dir/v1.mud" --profile "$dir/p.ini" 2> "$dir/err")
check "version 1 loads" $?
echo "$out" | grep -q '"key":"F1","text":"kill orc"'
check "old macros come from the profile" $?
grep -qx "Upgrading your world list to new format with multiple macro / trigger setups." "$dir/err"
check "the upgrade is announced" $?

# fire
out=$(echo '{"triggers":[{"pattern":"* tells you *","response":"tell %1 I heard %2"},{"pattern":"x","response":"%0"},{"pattern":"nothing","response":"y"}],"text":"Bob tells you hello there x"}' | "$tarnctl" fire)
check "fire exits 0" $?
[ "$out" = '{"answers":[["tell Bob I heard hello"]],"sounds":[],"errors":["Invalid paramater (%) specified in trigger :x"]}' ]
check "fire answers, sounds and errors" $?
touch "$dir/ding.wav"
out=$(printf '{"triggers":[{"pattern":"hungry","response":"","soundFile":"%s"}],"text":"hungry\\nhungry"}' "$dir/ding.wav" | "$tarnctl" fire)
[ "$out" = "{\"answers\":[[]],\"sounds\":[\"$dir/ding.wav\"],\"errors\":[]}" ]
check "an empty response plays the sound once" $?
# Blocks as the world window gets them: a line cut by a read answers once,
# each match as a command of its own; curly quotes (UTF-8 bytes) separate
# words outside the 7-bit set.
blocks='"blocks":["You say, \u00e2\u0080\u009ctt-pi","ng\u00e2\u0080\u009d\r\nBob tells you hi\r\nAnn tells"," you yo\r\n"]'
triggers='"triggers":[{"pattern":"tt-ping","response":"say tt-pong"},{"pattern":"* tells you *","response":"tell %1 thanks"}]'
out=$(echo "{$triggers,\"charset\":\"auto\",$blocks}" | "$tarnctl" fire)
[ "$out" = '{"answers":[[],["say tt-pong","tell Bob thanks"],["tell Ann thanks"]],"sounds":[],"errors":[]}' ]
check "fire over blocks in the Automatic set" $?
out=$(echo "{$triggers,$blocks}" | "$tarnctl" fire)
[ "$out" = '{"answers":[[],["tell Bob thanks"],["tell Ann thanks"]],"sounds":[],"errors":[]}' ]
check "fire over blocks in the 7-bit set" $?
# What the window would show: a gagged line is absent, a substitution made, a
# highlight listed as a colour stretch; a line cut by a read takes its effects.
triggers='"triggers":[{"pattern":"spam","gag":true},{"pattern":"hungry","highlightForeground":11},{"pattern":"orc","substitute":true,"substitution":"ORC","response":"kill orc"}]'
out=$(echo "{$triggers,\"blocks\":[\"spam here\\r\\nYou are hun\",\"gry.\\r\\nan orc\\r\\n\"]}" | "$tarnctl" fire)
[ "$out" = '{"answers":[[],["kill orc"]],"sounds":[],"errors":[],"shown":[{"text":"You are hungry.","colours":[{"from":8,"to":14,"foreground":"#ffff00","background":"#000000"}]},{"text":"an ORC"}]}' ]
check "fire shows lines as the window would" $?
echo '{"triggers":[{"pattern":"x","highlightForeground":16}],"text":"x"}' | "$tarnctl" fire >/dev/null 2>&1
check "fire refuses a colour outside the palette" "$( [ $? -eq 1 ]; echo $? )"
echo '{"text":"a","blocks":["a"]}' | "$tarnctl" fire >/dev/null 2>&1
check "fire refuses a text and blocks together" "$( [ $? -eq 1 ]; echo $? )"

# command line
"$tarnctl" >/dev/null 2>&1
check "no command exits 2" "$( [ $? -eq 2 ]; echo $? )"
"$tarnctl" frobnicate >/dev/null 2>&1
check "unknown command exits 2" "$( [ $? -eq 2 ]; echo $? )"
"$tarnctl" dump a b >/dev/null 2>&1
check "extra arguments exit 2" "$( [ $? -eq 2 ]; echo $? )"
"$tarnctl" dump --help | grep -q "usage: tarnctl dump FILE"
check "command help" $?
"$tarnctl" --help | grep -q "fire"
check "overview lists the commands" $?

finish
