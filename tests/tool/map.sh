#!/usr/bin/env bash
# tarnctl map: a map's summary, its rooms found, paths between them.
source "$(dirname "$0")/common.bash" "$1"

cat > "$dir/map.json" <<'JSON'
{"format":"tarn32-map","version":1,"current":2,"rooms":[
 {"id":1,"name":"Gate","area":"Town","exits":[{"direction":"n","to":2},{"direction":"e","to":5}]},
 {"id":2,"name":"Square","area":"Town","exits":[{"direction":"s","to":1},{"direction":"north","to":3}]},
 {"id":3,"name":"Temple","area":"Town","exits":[{"direction":"s","to":2},{"direction":"enter altar","to":4}]},
 {"id":4,"name":"Crypt","area":"Below","exits":[{"direction":"u","to":3}]},
 {"id":5,"name":"Square garden","area":"Town","playerName":"Garden","exits":[]},
 {"id":6,"name":"Island","area":"Sea","exits":[]}]}
JSON

run() { "$tarnctl" map "$@" > "$dir/out" 2> "$dir/err"; echo $? > "$dir/rc"; }
has() { # name, expected exit code, text the output must hold (a line of it)
  local rc; rc=$(cat "$dir/rc")
  check "$1" "$( [ "$rc" -eq "$2" ] && grep -qxF -- "$3" "$dir/out" "$dir/err"; echo $? )"
}

run "$dir/map.json" summary
has "summary counts rooms" 0 "Rooms: 6"
has "summary counts exits, one-way ones apart" 0 "Exits: 7 (1 one-way, 0 to rooms not yet mapped)"
has "summary names the current room" 0 "Current room: 2 Square"
has "summary lists areas with their rooms" 0 "  Town: 4"

run "$dir/map.json" find square
has "find by name, any case" 0 "2	Square	Town"
check "find holds each match once" "$( [ "$(wc -l < "$dir/out")" -eq 1 ]; echo $? )"
run "$dir/map.json" find garden
has "find by the player's name" 0 "5	Garden	Town"
run "$dir/map.json" find 4
has "find by number" 0 "4	Crypt	Below"
run "$dir/map.json" find nowhere
has "find without a match fails" 1 "tarnctl map: no room is nowhere"

run "$dir/map.json" path 1 4
has "path as directions" 0 "Directions: n, north, enter altar"
has "path as a speedwalk" 0 "Speedwalk: /w2N, enter altar"
run "$dir/map.json" path Crypt Gate --prefix '#'
has "path by names with a prefix" 0 "Speedwalk: #U2S"
run "$dir/map.json" path 1 6
has "no way there" 1 "tarnctl map: no known way leads from 1 to 6"
run "$dir/map.json" path 1 99
has "no such room" 1 "tarnctl map: no room is 99"

run "$dir/map.json" fly
check "unknown action is a usage error" "$( [ "$(cat "$dir/rc")" -eq 2 ]; echo $? )"
run "$dir/missing.json" summary
has "a missing file" 1 "tarnctl map: no map file $dir/missing.json"
printf '{"format":"tarn32-map","version":1,"rooms":[' > "$dir/broken.json"
run "$dir/broken.json" summary
check "a damaged file says so" "$( [ "$(cat "$dir/rc")" -eq 1 ] && grep -q "not valid JSON" "$dir/err"; echo $? )"
printf 'not a database and not JSON either' > "$dir/junk.map"
run "$dir/junk.map" summary
check "a damaged database says so" "$( [ "$(cat "$dir/rc")" -eq 1 ] && grep -q "could not" "$dir/err"; echo $? )"
finish
