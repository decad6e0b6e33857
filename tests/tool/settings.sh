#!/usr/bin/env bash
# tarnctl and the settings file beside the world list: dump shows a world's
# settings, build writes them, a damaged file is reported and kept, and
# telnet reports what a server says about itself (MSSP).
source "$(dirname "$0")/common.bash" "$1"

# build then dump gives back the settings, unknown keys included
cat > "$dir/in.json" <<'JSON'
{"worlds":[{"name":"Dune","host":"dune.example","port":6790,
            "settings":{"tls":true,"trustedCertificate":"AB:CD","gmcp":false}},
           {"name":"Plain","host":"plain.example","port":23}]}
JSON
"$tarnctl" build "$dir/w.mud" < "$dir/in.json" 2> "$dir/err"
check "build with settings exits 0" $?
"$tarnctl" dump "$dir/w.mud" > "$dir/out.json" 2> "$dir/err"
check "dump exits 0" $?
python3 - "$dir/out.json" "$dir/w.mud.json" <<'PY'
import json, sys
d = json.load(open(sys.argv[1]))
dune, plain = d["worlds"]
# A trust written without its address holds for the world's own.
assert dune["settings"] == {"tls": True, "trustedCertificate": "AB:CD",
                            "trustedHost": "dune.example", "trustedPort": 6790,
                            "gmcp": False}, dune
assert "settings" not in plain, plain
side = json.load(open(sys.argv[2], encoding="utf-8"))
assert side == {"worlds": [{"name": "Dune", "tls": True, "trustedCertificate": "AB:CD",
                            "gmcp": False}]}, side
PY
check "the settings go beside the world list and come back" $?

# a world list without settings gets no settings file
echo '{"worlds":[{"name":"Plain","host":"p","port":23}]}' | "$tarnctl" build "$dir/plain.mud"
check "a list without settings builds" $?
[ ! -e "$dir/plain.mud.json" ]
check "a list without settings has no settings file" $?

# a setting of the wrong type is refused with its world and key
echo '{"worlds":[{"name":"Dune","settings":{"tls":"yes"}}]}' | "$tarnctl" build "$dir/bad.mud" 2> "$dir/err"
check "a wrong setting exits 1" "$( [ $? -eq 1 ]; echo $? )"
grep -q 'settings of world "Dune": "tls" must be true or false' "$dir/err"
check "the wrong setting is named" $?
[ ! -e "$dir/bad.mud" ]
check "a wrong setting writes nothing" $?

# a damaged settings file: the world list still dumps, the message names
# the file, and the file is left as it was
printf '{"worlds": [' > "$dir/w.mud.json"
"$tarnctl" dump "$dir/w.mud" > "$dir/out.json" 2> "$dir/err"
check "a damaged settings file still dumps" $?
grep -q "The world settings file $dir/w.mud.json cannot be read: it is not valid JSON" "$dir/err"
check "the damaged settings file is named" $?
python3 -c "import json,sys; d=json.load(open(sys.argv[1])); assert all(w['settings']['tlsUnknown'] and not w['settings']['tls'] for w in d['worlds'])" "$dir/out.json"
check "its worlds show their defaults, TLS as not known" $?
[ "$(cat "$dir/w.mud.json")" = '{"worlds": [' ]
check "the damaged file is left as it was" $?

# telnet: MSSP variables, several values, across reads
expect_json telnet "MSSP is agreed and its variables reported" \
  '{"reads":["\u00ff\u00fbF\u00ff\u00faF\u0001NAME\u0002Dune\u0001PORT","\u00026789\u00026790\u0001TLS\u00026791\u00ff\u00f0hi"]}' \
  '{"text":["","hi"],"replies":["\u00ff\u00fdF"],"prompts":[],"echoOff":false,"errors":[],"mssp":{"NAME":["Dune"],"PORT":["6789","6790"],"TLS":["6791"]}}'
expect_json telnet "faulty MSSP data is kept as far as it reads, and named among the diagnostics" \
  '{"reads":["\u00ff\u00fbF\u00ff\u00faFjunk\u0001NAME\u0002Dune\u00ff\u00f0"],"showNegotiation":true}' \
  '{"text":[""],"replies":["\u00ff\u00fdF"],"prompts":[],"echoOff":false,"errors":["%%% << IAC WILL MSSP\n","%%% >> IAC DO MSSP\n","%%% << IAC SB MSSP \"junk\" 1 \"NAME\" 2 \"Dune\" IAC SE\n","%%% The server'"'"'s MSSP data was malformed (data before the first variable); what could be read is kept.\n"],"mssp":{"NAME":["Dune"]}}'

finish
