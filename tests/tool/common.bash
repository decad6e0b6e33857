# Shared by the tarnctl shell tests: a scratch folder, a pass/fail counter,
# and a JSON comparison of a command's output.
set -u
tarnctl=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0
check() { # name, condition result
  if [ "$2" -eq 0 ]; then echo "ok   $1"; else echo "FAIL $1"; failures=$((failures + 1)); fi
}
# expect_json COMMAND NAME INPUT EXPECTED-JSON: runs `tarnctl COMMAND` on INPUT
# and compares the parsed output with the expected JSON.
expect_json() {
  printf '%s' "$3" | "$tarnctl" "$1" > "$dir/out.json" 2> "$dir/err"
  local rc=$?
  python3 - "$dir/out.json" "$4" <<'PY'
import json, sys
got = json.load(open(sys.argv[1], encoding="utf-8"))
want = json.loads(sys.argv[2])
if got != want:
    print("  got: ", json.dumps(got))
    print("  want:", json.dumps(want))
    sys.exit(1)
PY
  local same=$?
  check "$2" "$( [ $rc -eq 0 ] && [ $same -eq 0 ]; echo $? )"
}
finish() {
  echo "$failures failed"
  [ "$failures" -eq 0 ]
}
