#!/usr/bin/env python3
"""End-to-end throughput of the whole client over loopback.

A text server written for this benchmark listens on 127.0.0.1, the real
tarn32 (offscreen) connects to it from its command line, and the server pours
a realistic mix of MUD output into it: room text, combat lines, tells, prompts
without line ends, colour sequences, tabs and a few bytes of 0x80-0xFF. The
world's trigger set holds K triggers of the form `word word * word` answering
`ack %1`; 1 % of the lines match one of them, and the last line matches a
final trigger that answers `quit`. The clock runs from the first byte sent to
the arrival of that `quit`, so it covers the socket, the hold-back, the store,
painting and every trigger. Peak memory is the client's VmHWM.

Every match captures a word of its own (a name and the match's number), so
the answers must be exactly the matches sent, each on a line of its own: a
missing, doubled or joined answer fails the run (exit status 1), with
examples shown. (Within one block the client answers in trigger order, so
the order is not compared.)

With --mccp2 the server speaks telnet and sends the same text as one MCCP2
(zlib) stream; MB/s then counts the text after inflating.

With --utf8 the mix is UTF-8: a third of the lines carry non-ASCII text
(accents, Cyrillic, CJK, symbols) in 256-colour and 24-bit runs, and unless
the client reads 7-bit, half the matching lines set the watched words in
curly quotes with a no-break space before the last.

With --gmcp the server offers GMCP, waits for the client's agreement and
sends a Char.Vitals message after every 10th line of the mix, as games that
drive status bars do; MB/s counts every byte sent, messages included.

With --tls the server speaks TLS with a self-signed certificate made for the
run (the openssl command), which the world trusts by its fingerprint, as a
player who chose "Always Trust" would; MB/s counts the decrypted text.

A count in --triggers with an "r" after it (1000r) makes those triggers
regular expressions rather than word patterns, in a mix of the shapes
players write: anchored at the line's start, literal-heavy, alternations,
named groups, and one in twenty with `.*` runs. They match exactly the
lines the word triggers of the same count would, and answer the same.

usage: bench/loopback_bench.py [--mb 20] [--triggers 0,10,100,1000,1000r] [--mccp2] [--tls] [--a11y] [--gmcp]
                               [--utf8] [--charset auto|utf-8|windows-1252|7bit]
                               [--scrollback LINES] [--baseline-build DIR] [--rounds N]

--scrollback keeps that many lines per window (the store is full after the
first part of the pour). The window is not scrolled back here: the pour with
the split open is measured by build/bench/scrollback_run.

--baseline-build names the build folder of another version of the client
(for example one made from an older commit in a worktree of its own). Each
case then runs both clients in turn, --rounds times, the order swapped every
round so that a machine that speeds up or slows down during the run weighs on
both alike; both rows are printed, labelled, and after them the ratio of this
build to the baseline: of the median MB/s, of the median MB per CPU second
and of the peak memory. The answers of both must be exact.

--a11y runs each case twice on an X server of its own (Xvfb, openbox): once
plain, once with an accessibility bus, QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 and
a listener on the bus for the output's text events, as a screen reader
would listen (needs the Debian packages of scripts/setup.sh).
"""
import argparse
import json
import os
import random
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import zlib
from collections import Counter

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

ROOMS = [
    "You are standing in a dimly lit tavern. A fire crackles in the hearth and the smell of ale",
    "hangs in the air. Several patrons sit hunched over their drinks, muttering quietly.",
    "A narrow path winds between ancient oaks; moss covers the stones underfoot.",
    "Obvious exits: north, east, south and down.",
]
MOBS = ["orc", "goblin", "troll", "rat", "bandit", "wolf", "skeleton", "knight"]
NAMES = ["Bob", "Alice", "Zed", "Morgana", "Thrain", "Elric", "Nyx"]
COLOURS = ["\x1b[0m", "\x1b[1;31m", "\x1b[32m", "\x1b[1;33m", "\x1b[36m", "\x1b[0;37m"]


UTF8_TEXTS = [
    "Le caf\u00e9 na\u00efve de la for\u00eat \u2014 \u00e0 c\u00f4t\u00e9 du ch\u00e2teau.",
    "\u041f\u0440\u0438\u0432\u0435\u0442, \u0441\u0442\u0440\u0430\u043d\u043d\u0438\u043a! "
    "\u0414\u043e\u0440\u043e\u0433\u0430 \u0432\u0435\u0434\u0451\u0442 \u043d\u0430 \u0441\u0435\u0432\u0435\u0440.",
    "\u4f60\u597d\uff0c\u65c5\u884c\u8005\u3002\u5317\u8fb9\u6709\u4e00\u5ea7\u57ce\u5821\u3002",
    "\u2713 quest done \u2605\u2605\u2605 \u2192 reward: 30 \u20ac and a \u00absword\u00bb",
    "Gr\u00fc\u00dfe aus M\u00fcnchen \u2014 \u00c5ngstr\u00f6m e\u0301t\u00e9 \u00f1and\u00fa.",
]


def utf8_line(rng):
    text = rng.choice(UTF8_TEXTS)
    if rng.random() < 0.5:
        colour = f"\x1b[38;5;{rng.randrange(256)}m"
    else:
        colour = f"\x1b[38;2;{rng.randrange(256)};{rng.randrange(256)};{rng.randrange(256)}m"
    return f"{colour}{rng.choice(NAMES)} says '{text}'\x1b[0m\r\n"


def trigger_words(i):
    return f"kw{i}a", f"kw{i}b", f"kw{i}c"


def gmcp_vitals(rng):
    hp, mp, mv = rng.randint(1, 500), rng.randint(1, 300), rng.randint(1, 900)
    data = (f'{{"hp":"{hp}","maxhp":"500","mp":"{mp}","maxmp":"300",'
            f'"mv":"{mv}","maxmv":"900"}}')
    return bytes([255, 250, 201]) + b"Char.Vitals " + data.encode() + bytes([255, 240])


def make_corpus(size, k, rng, utf8=False, unicode_words=False, gmcp=False):
    """The stream and the answers it must get, in order."""
    parts = []
    total = 0
    answers = []
    line_no = 0
    while total < size:
        line_no += 1
        if gmcp and line_no % 10 == 0:
            parts.append(gmcp_vitals(rng))
            total += len(parts[-1])
        r = rng.random()
        if utf8 and rng.random() < 0.28 and not (k and r < 0.01):
            parts.append(utf8_line(rng).encode("utf-8"))
            total += len(parts[-1])
            continue
        if k and r < 0.01:
            a, b, c = trigger_words(rng.randrange(k))
            name = f"{rng.choice(NAMES)}{len(answers)}"
            if unicode_words and rng.random() < 0.5:
                line = f"\u201c{a} {b} {name}\u00a0{c}\u201d with a grin.\r\n"
            else:
                line = f"{a} {b} {name} {c} with a grin.\r\n"
            answers.append(f"ack {name}".encode())
        elif r < 0.35:
            line = rng.choice(ROOMS) + "\r\n"
        elif r < 0.65:
            mob = rng.choice(MOBS)
            line = (f"{rng.choice(COLOURS)}Your slash {rng.choice(['hits', 'misses', 'MAULS'])}"
                    f" the {mob}.\x1b[0m The {mob} is {rng.choice(['wounded', 'bleeding'])}.\r\n")
        elif r < 0.80:
            line = (f"\x1b[1;35m{rng.choice(NAMES)} tells you '\x1b[0mmeet me at the"
                    f"\tgate in {rng.randint(1, 60)} minutes'\r\n")
        elif r < 0.92:
            line = f"<{rng.randint(1, 500)}hp {rng.randint(1, 300)}m {rng.randint(1, 900)}mv> "
        else:
            line = f"The bard sings a song of caf\xe9s and na\xefve knights.\t\t(lvl {rng.randint(1, 50)})\r\n"
        b = line.encode("utf-8" if utf8 else "latin-1")
        parts.append(b)
        total += len(b)
    parts.append(b"\r\nThe benchmark zzqx is complete.\r\n")
    return b"".join(parts), answers


def regex_trigger(i):
    """Trigger i as a regular expression: it matches the lines the word
    pattern `a b * c` matches (also in curly quotes, with a no-break space
    before c), capturing the name."""
    a, b, c = trigger_words(i)
    if i % 20 == 19:
        return {"pattern": rf"^.*\b{a} {b} (\w+).*\b{c}\b.*$", "response": "ack %1"}
    shape = i % 10
    if shape < 3:
        # Prompts without a line end may stand before the line.
        pattern = rf"^(?:<[^>]*> )*\W?{a} {b} (\w+)\s{c}\b"
    elif shape < 6:
        pattern = rf"\b{a} {b} (\w+)\s{c}\W{{0,2}} with a grin"
    elif shape < 8:
        pattern = rf"\b(?:{a}|{a}x) (?:{b}|{b}y) (\w+)\s(?:{c}|{c}z)\b"
    else:
        return {"pattern": rf"\b{a} {b} (?<who>\w+)\s+{c}\b", "response": "ack %{who}",
                "match": "regex"}
    return {"pattern": pattern, "response": "ack %1", "match": "regex"}


def world_list(port, k, settings=None, regex=False):
    if regex:
        items = [dict(regex_trigger(i), match="regex") for i in range(k)]
    else:
        items = [{"pattern": "{} {} * {}".format(*trigger_words(i)), "response": "ack %1"}
                 for i in range(k)]
    items.append({"pattern": "benchmark zzqx", "response": "quit"})
    world = {"name": "Bench", "host": "127.0.0.1", "port": port}
    if settings:
        world["settings"] = settings
    return {
        "worlds": [world],
        "triggerSets": [{"name": "Default", "items": items}],
        "macroSets": [{"name": "Default",
                       "items": [{"key": f"F{i}", "text": ""} for i in range(1, 11)]}],
        "aliasSets": [{"name": "Default", "items": []}],
        "speedWalkSets": [{"name": "Default", "items": []}],
    }


def vm_hwm_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def quit_in(received):
    return b"quit\n" in received or b"quit\r\n" in received


def answer_lines(received):
    """The lines the client sent before its quit, without line ends."""
    lines = [line.rstrip(b"\r") for line in received.split(b"\n")]
    return lines[:lines.index(b"quit")] if b"quit" in lines else lines


def answers_differ(got, expected):
    """None when the answers are exactly the expected ones, each once;
    otherwise what differs, in words."""
    got_count, expected_count = Counter(got), Counter(expected)
    if got_count == expected_count:
        return None
    missing = list((expected_count - got_count).elements())
    extra = got_count - expected_count
    joined = [line for line in extra if line.count(b"ack ") > 1]
    doubled = [line for line in extra if line in expected_count]
    other = [line for line in extra if line not in expected_count and line not in joined]
    return (f"{len(got)} lines for {len(expected)} matches: {len(missing)} missing "
            f"{missing[:3]}, {len(doubled)} doubled {doubled[:3]}, {len(joined)} joined "
            f"{joined[:3]}, {len(other)} other {other[:3]}")


def start_gmcp(conn):
    """Offers GMCP and waits for the client's IAC DO GMCP."""
    conn.sendall(bytes([255, 251, 201]))
    answer = b""
    while bytes([255, 253, 201]) not in answer:
        chunk = conn.recv(4096)
        if not chunk:
            raise OSError("the client closed before agreeing to GMCP")
        answer += chunk


def start_mccp2(conn, corpus):
    """Offers compression, waits for the client's IAC DO MCCP2, and returns
    the start of compression with the corpus deflated behind it."""
    conn.sendall(bytes([255, 251, 86]))
    answer = b""
    while bytes([255, 253, 86]) not in answer:
        chunk = conn.recv(4096)
        if not chunk:
            raise OSError("the client closed before agreeing to compression")
        answer += chunk
    return bytes([255, 250, 86, 255, 240]) + zlib.compress(corpus, 6)


CHARSETS = {"auto": 0, "utf-8": 1, "windows-1252": 2, "7bit": 3}


class TlsCertificate:
    """A self-signed certificate for 127.0.0.1, made for one run, and the
    SHA-256 fingerprint the world trusts it by."""

    def __init__(self, folder):
        self.cert = os.path.join(folder, "bench.pem")
        self.key = os.path.join(folder, "bench.key")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt",
                        "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", self.key,
                        "-out", self.cert, "-days", "2", "-subj", "/CN=127.0.0.1",
                        "-addext", "subjectAltName=IP:127.0.0.1"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        out = subprocess.run(["openssl", "x509", "-in", self.cert, "-noout", "-fingerprint",
                              "-sha256"], check=True, capture_output=True, text=True).stdout
        self.fingerprint = out.strip().split("=", 1)[1]

    def server_context(self):
        import ssl
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.minimum_version = ssl.TLSVersion.TLSv1_2
        context.load_cert_chain(self.cert, self.key)
        return context


def cpu_seconds(pid):
    """User and system time the process has used so far: on a shared,
    loaded machine, bytes per CPU second say more than bytes per second.
    The scheduler's nanosecond count of each thread where the kernel keeps
    it; the clock ticks of /proc/PID/stat (10 ms) blur a short run."""
    try:
        total = 0
        for task in os.listdir(f"/proc/{pid}/task"):
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        return total / 1e9
    except (OSError, IndexError, ValueError):
        pass
    try:
        with open(f"/proc/{pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    except (OSError, IndexError, ValueError):
        return 0.0


def run_one(k, corpus, expected, tarn32, tarnctl, timeout, mccp2=False, extra_env=None,
            charset=None, tls=None, scrollback=None, gmcp=False, regex=False):
    work = tempfile.mkdtemp(prefix="tarn_bench_")
    profile = ""
    if charset is not None:
        profile += f"[Text]\nCharacterSet={CHARSETS[charset]}\n"
    if scrollback is not None:
        profile += f"[Scrollback]\nLines={scrollback}\n"
    if profile:
        with open(os.path.join(work, "tarn32.INI"), "w") as f:
            f.write(profile)
    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(1)
    srv.settimeout(timeout)
    port = srv.getsockname()[1]
    settings = {"tls": True, "trustedCertificate": tls.fingerprint} if tls else None
    subprocess.run([tarnctl, "build", os.path.join(work, "WorldLis.mud")],
                   input=json.dumps(world_list(port, k, settings, regex)).encode(), check=True,
                   stderr=subprocess.DEVNULL)
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen", XDG_CONFIG_HOME=work,
               HOMEPATH="", TARN32_NO_SPLASH="1")
    env.update(extra_env or {})
    started = time.monotonic()
    client = subprocess.Popen([tarn32, "Bench"], cwd=work, env=env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        conn, _ = srv.accept()
        conn.settimeout(timeout)
        if tls:
            # The handshake is part of connecting, not of the text's time.
            conn = tls.server_context().wrap_socket(conn, server_side=True)
        connected = time.monotonic() - started
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        if gmcp:
            start_gmcp(conn)
        wire = start_mccp2(conn, corpus) if mccp2 else corpus
        t0 = time.monotonic()
        cpu0 = cpu_seconds(client.pid)
        # Send from a thread-free loop: the client's answers are small, so
        # the kernel buffers them until the corpus is out.
        conn.sendall(wire)
        received = b""
        # A client that speaks telnet ends its lines in CR LF.
        while not quit_in(received):
            chunk = conn.recv(65536)
            if not chunk:
                break
            received += chunk
        t1 = time.monotonic()
        hwm = vm_hwm_kb(client.pid)
        cpu = cpu_seconds(client.pid) - cpu0
        got = answer_lines(received)
        conn.close()
        ok = quit_in(received)
        return {"k": k, "mbps": len(corpus) / (t1 - t0) / 1e6 if ok else 0.0,
                "seconds": t1 - t0, "peak_mb": hwm / 1024,
                "cpu_mbps": len(corpus) / cpu / 1e6 if ok and cpu > 0 else 0.0,
                "acks": len(got), "expected_acks": len(expected),
                "difference": answers_differ(got, expected) if ok else None,
                "connect_s": connected, "ok": ok}
    finally:
        client.send_signal(signal.SIGTERM)
        try:
            client.wait(10)
        except subprocess.TimeoutExpired:
            client.kill()
        srv.close()
        shutil.rmtree(work, ignore_errors=True)


# Listens for the text a screen reader would be told, and counts it; runs in
# the system's Python, which has the bus bindings.
LISTENER = r"""
import signal, sys
import pyatspi
from gi.repository import GLib
count = [0, 0]
def on_insert(event):
    count[0] += 1
    count[1] += len(str(event.any_data))
pyatspi.Registry.registerEventListener(on_insert, "object:text-changed:insert")
loop = GLib.MainLoop()
GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGTERM, loop.quit)
print("listening", flush=True)
loop.run()
print(count[0], count[1], flush=True)
"""


def run_desktop(k, corpus, expected, tarn32, tarnctl, timeout, accessibility):
    """One run under an X server of its own, with or without the
    accessibility bus, its bridge in the client and a listener."""
    sys.path.insert(0, os.path.join(ROOT, "tests", "app", "support"))
    from a11y_desktop import Desktop
    work = tempfile.mkdtemp(prefix="tarn_bench_desktop_")
    desktop = Desktop(work)
    listener = None
    try:
        desktop.start(timeout, accessibility)
        extra = {k2: desktop.env[k2] for k2 in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                                                  "XDG_RUNTIME_DIR")}
        extra["QT_QPA_PLATFORM"] = "xcb"
        if accessibility:
            extra["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
            listener = subprocess.Popen(["/usr/bin/python3", "-c", LISTENER], env=desktop.env,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
            listener.stdout.readline()
        r = run_one(k, corpus, expected, tarn32, tarnctl, timeout, extra_env=extra)
        if listener:
            # Events still on their way arrive before the count is taken.
            time.sleep(1.0)
            listener.send_signal(signal.SIGTERM)
            out, _ = listener.communicate(timeout=10)
            fields = out.split()
            r["events"] = int(fields[0]) if fields else 0
            r["event_chars"] = int(fields[1]) if len(fields) > 1 else 0
        return r
    finally:
        if listener and listener.poll() is None:
            listener.kill()
        desktop.stop()
        shutil.rmtree(work, ignore_errors=True)


def client_paths(build):
    """The client and the tool of a build folder, or an exit with the reason."""
    tarn32 = os.path.join(build, "src/gui/tarn32")
    tarnctl = os.path.join(build, "src/tool/tarnctl")
    for p in (tarn32, tarnctl):
        if not os.access(p, os.X_OK):
            sys.exit(f"{p} is not built; run scripts/build.sh first")
    return tarn32, tarnctl


def median(values):
    ordered = sorted(values)
    middle = len(ordered) // 2
    return ordered[middle] if len(ordered) % 2 else (ordered[middle - 1] + ordered[middle]) / 2


def interleaved(builds, rounds, run):
    """Runs `run(label, tarn32, tarnctl)` for every build, `rounds` times,
    the order reversed every other round; returns the results by label.
    Benchmarks that compare two builds of the client share this."""
    results = {label: [] for label, _, _ in builds}
    for n in range(rounds):
        order = builds if n % 2 == 0 else list(reversed(builds))
        for label, tarn32, tarnctl in order:
            results[label].append(run(label, tarn32, tarnctl))
    return results


def ratio_line(results, label, baseline_label):
    """The ratio of one build's medians to the baseline's, as a line."""
    def ratio(key):
        ours = median([r[key] for r in results[label]])
        theirs = median([r[key] for r in results[baseline_label]])
        return ours / theirs if theirs > 0 else float("nan")
    return (f"{'ratio':>8} {ratio('mbps'):>8.2f}x {ratio('cpu_mbps'):>8.2f}x {'':>8}"
            f" {ratio('peak_mb'):>7.2f}x  ({label} / {baseline_label}, medians of"
            f" {len(results[label])})")


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--mb", type=float, default=20)
    ap.add_argument("--triggers", default="0,10,100,1000")
    ap.add_argument("--build", default=os.path.join(ROOT, "build"))
    ap.add_argument("--baseline-build", metavar="DIR",
                    help="the build folder of a second client, run interleaved with this "
                         "one; the ratio of the two is printed")
    ap.add_argument("--rounds", type=int, default=1,
                    help="runs of each case (of each build, with --baseline-build)")
    ap.add_argument("--timeout", type=float, default=300)
    ap.add_argument("--mccp2", action="store_true",
                    help="send the text compressed (MCCP2); MB/s of the inflated text")
    ap.add_argument("--tls", action="store_true",
                    help="serve over TLS (a certificate made for the run); MB/s of the "
                         "decrypted text")
    ap.add_argument("--a11y", action="store_true",
                    help="compare runs on an X server with and without an accessibility bus")
    ap.add_argument("--utf8", action="store_true",
                    help="UTF-8 mix: a third of the lines non-ASCII, in 256-colour runs")
    ap.add_argument("--gmcp", action="store_true",
                    help="agree GMCP and send a Char.Vitals message every 10 lines")
    ap.add_argument("--charset", choices=sorted(CHARSETS),
                    help="the client's character set (default: the profile's, Automatic)")
    ap.add_argument("--scrollback", type=int,
                    help="lines each window keeps (default: the profile's, 500); the pour "
                         "fills them early in the run")
    args = ap.parse_args()
    if args.rounds < 1:
        ap.error("--rounds must be at least 1")
    if args.baseline_build and args.a11y:
        ap.error("--baseline-build does not combine with --a11y")
    tarn32, tarnctl = client_paths(args.build)
    builds = [("this", tarn32, tarnctl)]
    if args.baseline_build:
        if os.path.realpath(args.baseline_build) == os.path.realpath(args.build):
            ap.error("--baseline-build names the same folder as --build")
        builds.append(("baseline", *client_paths(args.baseline_build)))
    labelled = len(builds) > 1
    print(f"{'triggers':>8} {'MB/s':>9} {'MB/cpu-s':>9} {'seconds':>8} {'peak MB':>8} {'acks':>11}"
          f" {'connect':>8}" + ("  build" if labelled else ""))
    failed = False
    tls_folder = tempfile.mkdtemp(prefix="tarn_bench_tls_") if args.tls else None
    tls = TlsCertificate(tls_folder) if args.tls else None
    if args.a11y:
        for k in [int(x) for x in args.triggers.split(",")]:
            corpus, expected = make_corpus(int(args.mb * 1e6), k, random.Random(k + 1))
            for accessibility in (False, True):
                r = run_desktop(k, corpus, expected, tarn32, tarnctl, args.timeout, accessibility)
                acks = f"{r['acks']}/{r['expected_acks']}"
                told = (f"  a11y: {r['events']} text events, {r['event_chars']} chars"
                        if accessibility else "  xcb, no bus")
                print(f"{k:>8} {r['mbps']:>9.1f} {r['seconds']:>8.2f} {r['peak_mb']:>8.1f}"
                      f" {acks:>11} {r['connect_s'] * 1000:>6.0f}ms" + told +
                      ("" if r["ok"] else "  (no quit received)"), flush=True)
                if r["difference"]:
                    print(f"         answers differ: {r['difference']}", flush=True)
                failed |= not r["ok"] or r["difference"] is not None
        sys.exit(1 if failed else 0)
    for case in args.triggers.split(","):
        regex = case.endswith("r")
        k = int(case[:-1] if regex else case)
        corpus, expected = make_corpus(int(args.mb * 1e6), k, random.Random(k + 1), args.utf8,
                                       args.utf8 and args.charset != "7bit", args.gmcp)

        def run(label, client, tool):
            nonlocal failed
            r = run_one(k, corpus, expected, client, tool, args.timeout, args.mccp2,
                        charset=args.charset, tls=tls, scrollback=args.scrollback,
                        gmcp=args.gmcp, regex=regex)
            acks = f"{r['acks']}/{r['expected_acks']}"
            print(f"{case:>8} {r['mbps']:>9.1f} {r['cpu_mbps']:>9.1f} {r['seconds']:>8.2f}"
                  f" {r['peak_mb']:>8.1f} {acks:>11} {r['connect_s'] * 1000:>6.0f}ms"
                  + (f"  {label}" if labelled else "")
                  + ("" if r["ok"] else "  (no quit received)"), flush=True)
            if r["difference"]:
                print(f"         answers differ: {r['difference']}", flush=True)
            failed |= not r["ok"] or r["difference"] is not None
            return r

        results = interleaved(builds, args.rounds, run)
        if labelled:
            print(ratio_line(results, "this", "baseline"), flush=True)
    if tls_folder:
        shutil.rmtree(tls_folder, ignore_errors=True)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
