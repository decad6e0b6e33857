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

# Character sets: bytes stay as they came; columns and widths are display columns.
# "你" is E4 BD A0 (two columns), "é" C3 A9, a combining acute CC 81 (none).
expect "auto: UTF-8 and Windows-1252 bytes, with widths" \
  '{"charset":"auto","blocks":["h\u00c3\u00a9llo \u00e4\u00bd\u00a0\r\ncaf\u00e9\r\n"]}' \
  '{"lines":["h\u00c3\u00a9llo \u00e4\u00bd\u00a0","caf\u00e9"],"newestComplete":true,"widths":[8,4]}'
expect "a wide character never splits at the wrap edge" \
  '{"charset":"utf-8","columns":5,"wrapScreen":1,"blocks":["abcd\u00e4\u00bd\u00a0e"]}' \
  '{"lines":["abcd","\u00e4\u00bd\u00a0e"],"newestComplete":false,"widths":[4,3]}'
expect "a combining mark stays on its line" \
  '{"charset":"utf-8","columns":3,"wrapScreen":1,"blocks":["abc\u00cc\u0081d"]}' \
  '{"lines":["abc\u00cc\u0081","d"],"newestComplete":false,"widths":[3,1]}'
expect "any CSI and OSC leave no trace outside 7-bit" \
  '{"charset":"windows-1252","blocks":["a\u001b[38;5;214mb\u001b[?25lc\u001b]0;t\u0007d\n"]}' \
  '{"lines":["a\u001b[38;5;214mbcd"],"newestComplete":true,"widths":[4]}'
expect "7-bit named is the original reading" \
  '{"charset":"7bit","blocks":["h\u00c3\u00a9llo\n"]}' \
  '{"lines":["hllo"],"newestComplete":true,"widths":[4]}'
printf '{"charset":"latin9","blocks":[]}' | "$tarnctl" render > /dev/null 2> "$dir/err"
check "an unknown charset exits 1 and names the choices" \
  "$( [ $? -eq 1 ] && grep -q 'windows-1252' "$dir/err"; echo $? )"

finish
