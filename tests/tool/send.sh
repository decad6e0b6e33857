#!/usr/bin/env bash
# tarnctl send: the outgoing pipeline from the command line.
set -u
tarnctl=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
check() { # name, condition result
  if [ "$2" -eq 0 ]; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}
# expect NAME INPUT EXPECTED-JSON: runs send and compares the parsed output
expect() {
  printf '%s' "$2" | "$tarnctl" send > "$dir/out.json" 2> "$dir/err"
  local rc=$?
  python3 - "$dir/out.json" "$3" <<'PY'
import json, sys
got = json.load(open(sys.argv[1], encoding="utf-8"))
want = json.loads(sys.argv[2])
if got != want:
    print("  got: ", json.dumps(got))
    print("  want:", json.dumps(want))
    sys.exit(1)
PY
  local same=$?
  check "$1" "$( [ $rc -eq 0 ] && [ $same -eq 0 ]; echo $? )"
}

walks='"stackingEnabled":1,"stackingChar":";","speedWalkEnabled":1,"speedWalkPrefix":"#",
       "speedWalks":[{"key":"n","text":"north"},{"key":"s","text":"south"}]'
report="%%% Invalid char in speedwalk string: "

expect "stacking splits into lines" \
  "{\"commands\":[\"look;say hi\"],$walks}" \
  '{"sent":"look\nsay hi\n","shown":"look\nsay hi\n"}'
expect "speedwalk ends with an empty command" \
  "{\"commands\":[\"#2ns\"],$walks}" \
  '{"sent":"north\nnorth\nsouth\n\n","shown":"north\nnorth\nsouth\n\n"}'
expect "invalid direction is reported before the echo" \
  "{\"commands\":[\"#2nx\"],$walks}" \
  "{\"sent\":\"north\\nnorth\\n\\n\",\"shown\":\"${report}'x'\\nnorth\\nnorth\\n\\n\"}"
expect "a count without direction cuts the report at its quote" \
  "{\"commands\":[\"#3\"],$walks}" \
  "{\"sent\":\"\\n\",\"shown\":\"${report}'\\n\"}"
expect "missing speedwalk set reports every direction" \
  '{"commands":["#n"],"speedWalkEnabled":1,"speedWalkPrefix":"#","speedWalks":null}' \
  "{\"sent\":\"\\n\",\"shown\":\"${report}'n'\\n\\n\"}"
expect "aliases apply once, first match only" \
  '{"commands":["k orc","kill orc"],"aliases":[{"name":"k","text":"kill"},{"name":"kill","text":"slay"}]}' \
  '{"sent":"kill orc\nslay orc\n","shown":"kill orc\nslay orc\n"}'
expect "no world: no alias, no speedwalk" \
  "{\"commands\":[\"#n\",\"k\"],\"world\":false,\"aliases\":[{\"name\":\"k\",\"text\":\"kill\"}],$walks}" \
  '{"sent":"#n\nk\n","shown":"#n\nk\n"}'
expect "not connected: echoed, not sent" \
  '{"commands":["say hi"],"connected":false}' \
  '{"sent":"","shown":"say hi\n"}'
expect "echo off" \
  '{"commands":["say hi"],"localEcho":0}' \
  '{"sent":"say hi\n","shown":""}'
expect "8-bit bytes pass as Latin-1" \
  '{"commands":["say caf\u00e9 \u00ff"]}' \
  '{"sent":"say caf\u00e9 \u00ff\n","shown":"say caf\u00e9 \u00ff\n"}'

printf '{"commands":[' | "$tarnctl" send > "$dir/out" 2> "$dir/err"
check "malformed JSON exits 1" "$( [ $? -eq 1 ]; echo $? )"
grep -q "not valid JSON" "$dir/err"
check "malformed JSON is explained" $?
check "malformed JSON prints nothing on stdout" "$( [ ! -s "$dir/out" ]; echo $? )"
printf '{"commands":["\\u0100"]}' | "$tarnctl" send > /dev/null 2> "$dir/err"
check "a character above U+00FF exits 1" "$( [ $? -eq 1 ]; echo $? )"
printf '{"commands":"look"}' | "$tarnctl" send > /dev/null 2> "$dir/err"
check "commands not an array exits 1" "$( [ $? -eq 1 ]; echo $? )"
"$tarnctl" send extra < /dev/null > /dev/null 2>&1
check "extra arguments exit 2" "$( [ $? -eq 2 ]; echo $? )"

echo "$failures failed"
[ "$failures" -eq 0 ]
