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

# GMCP and MSDP: hello on agreement, messages listed and merged, a message
# of our own sent once the server agrees; off with "gameData":false.
python3 - > "$dir/in.json" <<'PY'
import json
def sb(opt, payload):
    return b"\xff\xfa" + bytes([opt]) + payload + b"\xff\xf0"
wire = (b"\xff\xfb\xc9" + sb(201, b'Char.Vitals {"hp":"3","maxhp":"9"}') + b"hi\r\n" +
        sb(201, b'char.vitals {"hp":"4"}') + sb(201, b"Char.Vitals {bad") +
        b"\xff\xfbE" + sb(69, b"\x01ROOM_NAME\x02Hall\x01EXITS\x02\x05\x02n\x02s\x06"))
print(json.dumps({"reads": [wire[:20].decode("latin-1"), wire[20:].decode("latin-1")],
                  "showNegotiation": True,
                  "gmcpSend": ['Char.Skills.Get {"group":"x"}']}))
PY
"$tarnctl" telnet < "$dir/in.json" > "$dir/out.json"
python3 - "$dir/out.json" <<'PY'
import json, sys
out = json.load(open(sys.argv[1]))
assert "".join(out["text"]) == "hi\r\n", out
replies = out["replies"]
assert replies[0] == "\u00ff\u00fd\u00c9", replies
assert replies[1].startswith("\u00ff\u00fa\u00c9Core.Hello {"), replies
assert replies[2].startswith("\u00ff\u00fa\u00c9Core.Supports.Set ["), replies
assert replies[3] == '\u00ff\u00fa\u00c9Char.Skills.Get {"group":"x"}\u00ff\u00f0', replies
assert [m["name"] for m in out["gmcp"]] == ["Char.Vitals", "char.vitals"], out["gmcp"]
assert out["gmcp"][1]["data"] == {"hp": "4"}, out["gmcp"]
assert out["gameData"] == {"Char": {"Vitals": {"hp": "4", "maxhp": "9"}},
                           "MSDP": {"ROOM_NAME": "Hall", "EXITS": ["n", "s"]}}, out["gameData"]
assert any("Char.Vitals was not valid JSON" in e for e in out["errors"]), out["errors"]
PY
check "GMCP and MSDP are listed, merged and answered" $?

printf '{"reads":["\u00ff\u00fb\u00c9\u00ff\u00fa\u00c9A.B 1\u00ff\u00f0"],"gameData":false,"gmcpSend":["X.Y"]}' \
  | "$tarnctl" telnet > "$dir/out.json"
python3 - "$dir/out.json" <<'PY'
import json, sys
out = json.load(open(sys.argv[1]))
assert out["replies"] == ["\u00ff\u00fe\u00c9"], out
assert "gmcp" not in out and "gameData" not in out, out
assert out["errors"] == ["%%% The server never agreed to GMCP: gmcpSend was not sent.\n"], out
PY
check "without game data GMCP is refused and nothing is sent" $?

printf '{"reads":[1]}' | "$tarnctl" telnet > /dev/null 2> "$dir/err"
check "a read that is not a string exits 1" "$( [ $? -eq 1 ]; echo $? )"
printf '{"reads":[],"utf8":"yes"}' | "$tarnctl" telnet > /dev/null 2> "$dir/err"
check "a capability that is not true or false exits 1" "$( [ $? -eq 1 ]; echo $? )"
grep -q "utf8 must be true or false" "$dir/err"
check "the bad capability is named" $?

finish
