#!/usr/bin/env bash
# tarnctl send: the outgoing pipeline from the command line.
source "$(dirname "$0")/common.bash" "$1"
expect() { expect_json send "$@"; }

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
# An alias word in UTF-8 bytes (\u00c3\u0089 is \u00c9): outside 7-bit it
# folds and ends at a no-break space (\u00c2\u00a0).
alias='"aliases":[{"name":"\u00c3\u00a9lan","text":"charge"}],"localEcho":0'
expect "alias words by Unicode in the Automatic set" \
  "{\"commands\":[\"\u00c3\u0089LAN\u00c2\u00a0now\"],$alias,\"charset\":\"auto\"}" \
  '{"sent":"charge\u00c2\u00a0now\n","shown":""}'
expect "alias words by bytes in the 7-bit set" \
  "{\"commands\":[\"\u00c3\u0089LAN now\"],$alias}" \
  '{"sent":"\u00c3\u0089LAN now\n","shown":""}'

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

finish
