#!/usr/bin/env bash
# tarnctl telnet: server bytes through the telnet layer.
source "$(dirname "$0")/common.bash" "$1"
expect() { expect_json telnet "$@"; }

expect "text without commands passes unchanged, read for read" \
  '{"reads":["caf\u00e9 \u001b[31mred\r\n","more"]}' \
  '{"text":["caf\u00e9 \u001b[31mred\r\n","more"],"replies":[],"prompts":[],"echoOff":false,"errors":[]}'
expect "a command cut across reads is taken whole; IAC IAC is one 0xFF" \
  '{"reads":["a\u00ff","\u00fb","\u0001b\u00ff\u00ffc"]}' \
  '{"text":["a","","b\u00ffc"],"replies":["\u00ff\u00fd\u0001"],"prompts":[],"echoOff":true,"errors":[]}'
expect "window size and terminal types answer what the server asks" \
  '{"reads":["\u00ff\u00fd\u001f\u00ff\u00fd\u0018\u00ff\u00fa\u0018\u0001\u00ff\u00f0"],"columns":132,"rows":50}' \
  '{"text":[""],"replies":["\u00ff\u00fb\u001f","\u00ff\u00fa\u001f\u0000\u0084\u00002\u00ff\u00f0","\u00ff\u00fb\u0018","\u00ff\u00fa\u0018\u0000TARN32\u00ff\u00f0"],"prompts":[],"echoOff":false,"errors":[]}'
expect "prompt ends are placed in the text of their read" \
  '{"reads":["\u00ff\u00fb\u0019hp> \u00ff\u00efroom\r\n> \u00ff\u00f9"]}' \
  '{"text":["hp> room\r\n> "],"replies":["\u00ff\u00fd\u0019"],"prompts":[{"read":0,"at":4},{"read":0,"at":12}],"echoOff":false,"errors":[]}'
expect "echo off ends with WONT ECHO" \
  '{"reads":["\u00ff\u00fb\u0001","\u00ff\u00fc\u0001"]}' \
  '{"text":["",""],"replies":["\u00ff\u00fd\u0001","\u00ff\u00fe\u0001"],"prompts":[],"echoOff":false,"errors":[]}'
expect "damaged compressed text is an error and ends the stream" \
  '{"reads":["\u00ff\u00fbV\u00ff\u00faV\u00ff\u00f0\u0078\u009c\u00ff\u00ff junk","later"]}' \
  '{"text":["",""],"replies":["\u00ff\u00fdV"],"prompts":[],"echoOff":false,"errors":["%%% The server'"'"'s compressed text is damaged (invalid block type); the connection is closed.\n"]}'

# A compressed stream, built here, reads like the plain one.
python3 - > "$dir/in.json" <<'PY'
import json, zlib
inner = b"Welcome\r\n\xff\xfb\x01Password: "
wire = b"\xff\xfbV\xff\xfaV\xff\xf0" + zlib.compress(inner) + b"after"
print(json.dumps({"reads": [wire[:7].decode("latin-1"), wire[7:].decode("latin-1")]}))
PY
"$tarnctl" telnet < "$dir/in.json" > "$dir/out.json"
python3 - "$dir/out.json" <<'PY'
import json, sys
out = json.load(open(sys.argv[1]))
assert "".join(out["text"]) == "Welcome\r\nPassword: after", out
assert out["replies"] == ["\u00ff\u00fdV", "\u00ff\u00fd\u0001"], out
assert out["echoOff"] is True, out
PY
check "compressed text reads as plain, commands inside it answered" $?

printf '{"reads":[1]}' | "$tarnctl" telnet > /dev/null 2> "$dir/err"
check "a read that is not a string exits 1" "$( [ $? -eq 1 ]; echo $? )"
printf '{"reads":[],"utf8":"yes"}' | "$tarnctl" telnet > /dev/null 2> "$dir/err"
check "a capability that is not true or false exits 1" "$( [ $? -eq 1 ]; echo $? )"
grep -q "utf8 must be true or false" "$dir/err"
check "the bad capability is named" $?

finish
