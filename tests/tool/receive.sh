#!/usr/bin/env bash
# tarnctl receive: socket reads into posted blocks with the escape hold-back.
source "$(dirname "$0")/common.bash" "$1"
expect() { expect_json receive "$@"; }

expect "a colour sequence cut by a read is completed by the next" \
  '{"reads":["abc\u001b[3","1mred\n"]}' \
  '{"blocks":["abc","\u001b[31mred\n"]}'
expect "a lone ESC and ESC [ with separators are held" \
  '{"reads":["a\u001b","[1;","31mb","c\u001b[","m"]}' \
  '{"blocks":["a","","\u001b[1;31mb","c","\u001b[m"]}'
expect "three digits or other forms pass unchanged" \
  '{"reads":["x\u001b[100","y\u001b(","z\u001b#"]}' \
  '{"blocks":["x\u001b[100","y\u001b(","z\u001b#"]}'
expect "a closed read posts nothing and drops the held piece" \
  '{"reads":["a\u001b[","","b"]}' \
  '{"blocks":["a","b"]}'
expect "8-bit bytes pass as Latin-1" \
  '{"reads":["\u00ff\u00fb\u0001caf\u00e9"]}' \
  '{"blocks":["\u00ff\u00fb\u0001caf\u00e9"]}'

python3 -c "import json; print(json.dumps({'reads': ['a' * 40000]}))" \
  | "$tarnctl" receive > "$dir/out.json"
python3 - "$dir/out.json" <<'PY'
import json, sys
blocks = json.load(open(sys.argv[1]))["blocks"]
assert [len(b) for b in blocks] == [32717, 40000 - 32717], [len(b) for b in blocks]
PY
check "a read takes at most 32717 bytes, the rest comes next" $?

printf '{"reads":"abc"}' | "$tarnctl" receive > "$dir/out" 2> "$dir/err"
check "reads not an array exits 1" "$( [ $? -eq 1 ]; echo $? )"
grep -q "reads must be an array" "$dir/err"
check "reads not an array is explained" $?
printf 'not json' | "$tarnctl" receive > /dev/null 2> "$dir/err"
check "malformed JSON exits 1" "$( [ $? -eq 1 ]; echo $? )"

expect "outside 7-bit any cut CSI and a cut UTF-8 character are held" \
  '{"charset":"auto","reads":["a\u001b[38;5;2","14mb\u00e4\u00bd","\u00a0c\u001b]0;ti","tle\u0007d"]}' \
  '{"blocks":["a","\u001b[38;5;214mb","\u00e4\u00bd\u00a0c","\u001b]0;title\u0007d"]}'
expect "windows-1252 holds no byte back" \
  '{"charset":"windows-1252","reads":["a\u00e4\u00bd","\u00a0"]}' \
  '{"blocks":["a\u00e4\u00bd","\u00a0"]}'

finish
