#!/usr/bin/env bash
# tarnctl render: blocks of server text into stored lines.
source "$(dirname "$0")/common.bash" "$1"
expect() { expect_json render "$@"; }

expect "colour sequences stay, line ends end lines" \
  '{"blocks":["\u001b[1;31mhello\r\n","abc\n\r","x\r\n\r\n"]}' \
  '{"lines":["\u001b[1;31mhello","abc","x",""],"newestComplete":true}'
expect "a block without line end continues in the next" \
  '{"blocks":["You are hun","gry.\r\n","> "]}' \
  '{"lines":["You are hungry.","> "],"newestComplete":false}'
expect "tabs, bells, control and 8-bit bytes" \
  '{"blocks":["a\tb\u0007\u0001c\u00e9\u00ff\n"]}' \
  '{"lines":["a       bc"],"newestComplete":true}'
expect "cursor and erase sequences leave no trace" \
  '{"blocks":["\u001b[2J\u001b[10;5Hup\u001b[Ksame\n"]}' \
  '{"lines":["upsame"],"newestComplete":true}'
expect "a lone ESC shows as a character" \
  '{"blocks":["a\u001bQb\n"]}' \
  '{"lines":["a\u001bQb"],"newestComplete":true}'

long=$(python3 -c "print('x' * 100)")
expect "the 81st character starts the next line" \
  "{\"blocks\":[\"$long\"]}" \
  "{\"lines\":[\"$(python3 -c "print('x' * 80)")\",\"$(python3 -c "print('x' * 20)")\"],\"newestComplete\":false}"
expect "wrap at the window's columns when asked" \
  "{\"blocks\":[\"$long\"],\"columns\":60,\"wrapScreen\":1}" \
  "{\"lines\":[\"$(python3 -c "print('x' * 60)")\",\"$(python3 -c "print('x' * 40)")\"],\"newestComplete\":false}"
words=$(python3 -c "print(' '.join(['word'] * 30))")
expect "word wrap with indent" \
  "{\"blocks\":[\"$words\"],\"word\":1,\"indent\":1}" \
  "{\"lines\":[\"$(python3 -c "print(' '.join(['word'] * 16))")\",\"  $(python3 -c "print(' '.join(['word'] * 14))")\"],\"newestComplete\":false}"

python3 -c "import json; print(json.dumps({'blocks': ['line %d\n' % i for i in range(600)]}))" \
  | "$tarnctl" render > "$dir/out.json"
python3 - "$dir/out.json" <<'PY'
import json, sys
lines = json.load(open(sys.argv[1]))["lines"]
assert lines == ["line %d" % i for i in range(100, 600)], (len(lines), lines[:2])
PY
check "the store keeps the last 500 lines" $?

printf '{"blocks":["a"' | "$tarnctl" render > "$dir/out" 2> "$dir/err"
check "malformed JSON exits 1" "$( [ $? -eq 1 ]; echo $? )"
grep -q "not valid JSON" "$dir/err"
check "malformed JSON is explained" $?
printf '{"blocks":["a"],"columns":0,"wrapScreen":1}' | "$tarnctl" render > /dev/null 2> "$dir/err"
check "zero columns exits 1" "$( [ $? -eq 1 ]; echo $? )"
printf '{"blocks":[1]}' | "$tarnctl" render > /dev/null 2> "$dir/err"
check "a block that is not a string exits 1" "$( [ $? -eq 1 ]; echo $? )"

finish
