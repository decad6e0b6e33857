#!/usr/bin/env bash
# tarnctl with what triggers do beyond the world list file: build writes it
# beside the list, dump shows it, fire reads regular expressions and "stop".
. "$(dirname "$0")/common.bash"

extras='"match":"regex","caseSensitive":true,"gag":true,"highlightForeground":"#FFD700","highlightBackground":4,"highlightWholeLine":true,"substitute":true,"substitution":"%1!","stop":true,"setVariable":"who","variableValue":"%{n}"'
list='{"triggerSets":[{"name":"Default","items":[{"pattern":"plain","response":"a","soundFile":""},{"pattern":"^(?<n>\\w+) waves","response":"wave %1","soundFile":"",'"$extras"'}]}]}'
printf '%s' "$list" | "$tarnctl" build "$dir/w.mud" 2> "$dir/err"
check "build with trigger settings exits 0" $?
test -f "$dir/w.mud.json"
check "build writes the settings file beside the list" $?
"$tarnctl" dump "$dir/w.mud" > "$dir/dump.json" 2> "$dir/err"
python3 - "$dir/dump.json" "$list" <<'PY'
import json, sys
got = json.load(open(sys.argv[1], encoding="utf-8"))["triggerSets"]
want = json.loads(sys.argv[2])["triggerSets"]
sys.exit(0 if got == want else 1)
PY
check "dump shows every trigger setting as build took it" $?

printf '%s' '{"triggerSets":[{"name":"Default","items":[{"pattern":"x","match":"glob"}]}]}' | "$tarnctl" build "$dir/bad.mud" 2> "$dir/err"
check "build refuses a wrong match kind" "$( [ $? -eq 1 ]; echo $? )"
grep -q '"match" must be' "$dir/err"
check "and names the key" $?
test ! -e "$dir/bad.mud"
check "and writes nothing" $?

expect_json fire "fire: regular expressions, groups, stop and set order" \
  '{"triggers":[{"pattern":"^(\\w+) tells you (?<what>.*)$","response":"reply %1 %{what}","match":"regex"},{"pattern":"spam","response":"","match":"regex","stop":true},{"pattern":"you","response":"w"},{"pattern":"(","response":"never","match":"regex"}],"blocks":["Bob tells you hi\r\nspam tells you"," more\r\n<5hp> "]}' \
  '{"answers":[["reply Bob hi","w"],["reply spam more"]],"sounds":[],"errors":[]}'

finish
