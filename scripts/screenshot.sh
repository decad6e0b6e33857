#!/usr/bin/env bash
# Takes pictures of the client as a user sees it, under a virtual X server:
# two world windows connected to the local sample server, both bars, the
# toolbar and the status bar (out.png); then the world list dialog
# (out-worldlist.png), the trigger editor (out-triggers.png) and the progress
# window of a trigger pack import half-way through its copy
# (out-pack-import.png).
#
#   scripts/screenshot.sh [out.png]       (default: tarn32-screenshot.png here)
#
# Needs xvfb-run, xdotool and ImageMagick's import (apt-get install xvfb
# xdotool imagemagick). Uses the client built in $TARN_BUILD_DIR or build/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TARN_BUILD_DIR:-$root/build}
out=$(realpath -m "${1:-tarn32-screenshot.png}")
stem=${out%.png}
client="$build/src/gui/tarn32"
[ -x "$client" ] || { echo "No client at $client; build it first." >&2; exit 1; }
for tool in xvfb-run xdotool import python3; do
  command -v "$tool" >/dev/null || { echo "Missing $tool." >&2; exit 1; }
done

work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
python3 "$root/scripts/sample_server.py" "$port" >"$work/server.log" 2>&1 &
server_pid=$!
for _ in $(seq 50); do grep -q "Sample server" "$work/server.log" && break; sleep 0.1; done

mkdir -p "$work/start" "$work/config"
# A world list with two worlds on the sample server and a few macros.
tarnctl="$build/src/tool/tarnctl"
if [ -x "$tarnctl" ]; then
  "$tarnctl" build "$work/start/WorldLis.mud" <<JSON
{"worlds":[
  {"name":"Sample Realm","host":"127.0.0.1","port":$port,"description":"The local sample server"},
  {"name":"Quiet Clearing","host":"127.0.0.1","port":$port,"description":"The same server again"}],
 "triggerSets":[{"name":"Default","items":[
  {"pattern":"You see * and a lamp","response":"get lamp","soundFile":""},
  {"pattern":"* says *","response":"say Hello %1","soundFile":""},
  {"pattern":"thunder","response":"hide","soundFile":"thunder.wav"}]}],
 "macroSets":[{"name":"Default","items":[
  {"key":"F1","text":"look"},{"key":"F2","text":"score"},{"key":"F3","text":"say Hello everyone"},
  {"key":"F4","text":"north"},{"key":"F5","text":"south"},{"key":"F6","text":"get lamp"},
  {"key":"F7","text":"inventory"},{"key":"F8","text":"who"},{"key":"F9","text":""},
  {"key":"F10","text":"quit"}]}]}
JSON
  world="Sample Realm"
  # A trigger pack whose sound is large enough that its copy takes a while
  # when the pack arrives slowly (see the feeder below).
  mkdir -p "$work/pack"
  head -c 3000000 /dev/urandom >"$work/pack/thunder.wav"
  "$tarnctl" build "$work/pack/WorldLis.mud" 2>/dev/null <<JSON
{"triggerSets":[{"name":"Default","items":[]},{"name":"Storm","items":[
  {"pattern":"thunder","response":"hide","soundFile":"$work/pack/thunder.wav"}]}]}
JSON
  "$tarnctl" pack export "$work/pack/WorldLis.mud" Storm "$work/storm.tpk" 2>/dev/null
  mkfifo "$work/slow.tpk"
else
  world="127.0.0.1 $port"
fi
cat >"$work/drive.sh" <<DRIVE
set -euo pipefail
cd "$work/start"
export XDG_CONFIG_HOME="$work/config"
"$client" -geometry 1280x800+0+0 $world &
app=\$!
key() { xdotool key --delay 120 "\$@"; sleep 0.6; }
type_line() { xdotool type --delay 40 "\$1"; xdotool key Return; sleep 0.6; }
sleep 2.5
xdotool mousemove 640 420 click 1   # dismisses the start-up screen
sleep 1
type_line "look"
# By the menus' own letters: their places on the bar move as menus are added.
menu() { key "alt+\$1"; key "\$2"; }
menu w n                             # Window > New Window
menu f c                             # File > Connect...
key Return                           # the world the list offers
sleep 1
type_line "say Hello from the second window"
menu w t                             # Window > Tile
xdotool mousemove 1000 300 click 1   # the first window (tiled to the right)
sleep 0.5
type_line "say Back in the first window"
sleep 0.5
import -window root "$out"
if [ -p "$work/slow.tpk" ]; then
  menu e w                           # Edit > Worlds...: the world list dialog
  sleep 1
  import -window root "$stem-worldlist.png"
  key Escape
  menu e t                           # Edit > Triggers...: the trigger editor
  sleep 1
  import -window root "$stem-triggers.png"
  key Escape
  # The pack comes through a pipe a piece at a time, as from a slow disk.
  python3 - "$work/storm.tpk" "$work/slow.tpk" <<'FEED' &
import errno, fcntl, os, sys, time
data = open(sys.argv[1], "rb").read()
# Gives up when the client never opens the pipe.
for _ in range(300):
    try:
        fd = os.open(sys.argv[2], os.O_WRONLY | os.O_NONBLOCK)
        break
    except OSError as e:
        if e.errno != errno.ENXIO:
            raise
        time.sleep(0.1)
else:
    sys.exit("the client never read the pack")
fcntl.fcntl(fd, fcntl.F_SETFL, fcntl.fcntl(fd, fcntl.F_GETFL) & ~os.O_NONBLOCK)
head = len(data) - 3000000
os.write(fd, data[:head])
for at in range(head, len(data), 64000):
    os.write(fd, data[at:at + 64000])
    time.sleep(0.08)
os.close(fd)
FEED
  feeder=\$!
  menu f i                           # File > Import Sound Pack
  sleep 1
  xdotool type --delay 20 "$work/slow.tpk"
  xdotool key Return
  sleep 2
  import -window root "$stem-pack-import.png"
  wait \$feeder || true
  sleep 1
  key Return                         # "Import completed successfully ..."
fi
kill \$app
wait \$app || true
DRIVE
xvfb-run -a -s "-screen 0 1280x800x24" bash "$work/drive.sh"
echo "Wrote $out"
for shot in worldlist triggers pack-import; do
  [ -f "$stem-$shot.png" ] && echo "Wrote $stem-$shot.png"
done
true
