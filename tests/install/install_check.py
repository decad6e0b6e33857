#!/usr/bin/env python3
"""Installs the build into a temporary prefix and checks what a desktop and a
distribution see there: the programs, the menu entry, the icons, the
AppStream record and the manual pages, with the desktop's own validators,
and the installed programs' --help and --version without a display.

Last, the installed client is started the way the menu entry starts it, from
an unrelated folder: its world list and sounds folder must be in the XDG
data folder and nothing may land in the folder it was started from.

usage: install_check.py BUILD_DIR APP_ID VERSION
"""

import configparser
import os
import re
import shlex
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

TIMEOUT = 30
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)

problems = []


def check(ok, what):
    if not ok:
        problems.append(what)
    return ok


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, timeout=TIMEOUT, **kw)


def headless_env(**extra):
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    env.update(extra)
    return env


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def check_files(prefix, app_id):
    share = os.path.join(prefix, "share")
    for name in ("tarn32", "tarnctl"):
        path = os.path.join(prefix, "bin", name)
        check(os.path.isfile(path) and os.access(path, os.X_OK), f"bin/{name} missing or not executable")
    for page in ("tarn32.1", "tarnctl.1"):
        check(os.path.isfile(os.path.join(share, "man", "man1", page)), f"man page {page} missing")
    svg = os.path.join(share, "icons/hicolor/scalable/apps", app_id + ".svg")
    if check(os.path.isfile(svg), "scalable icon missing"):
        check(ET.parse(svg).getroot().tag.endswith("svg"), "scalable icon is not an SVG")
    for size in ICON_SIZES:
        png = os.path.join(share, f"icons/hicolor/{size}x{size}/apps", app_id + ".png")
        if check(os.path.isfile(png), f"{size}px icon missing"):
            check(png_size(png) == (size, size), f"{size}px icon is {png_size(png)}")


def check_desktop_entry(prefix, app_id):
    path = os.path.join(prefix, "share/applications", app_id + ".desktop")
    if not check(os.path.isfile(path), "desktop entry missing"):
        return None
    out = run(["desktop-file-validate", path])
    check(out.returncode == 0 and "error" not in out.stdout.lower(),
          f"desktop-file-validate: {out.stdout}{out.stderr}")
    entry = configparser.ConfigParser(interpolation=None, strict=True)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    d = entry["Desktop Entry"]
    check(d.get("Name") == "Tarn32", "desktop Name")
    check(d.get("GenericName") == "MUD Client", "desktop GenericName")
    check(d.get("Icon") == app_id, "desktop Icon is not the application id")
    categories = d.get("Categories", "").split(";")
    check("Game" in categories and "Network" in categories, "desktop Categories")
    check(d.get("Keywords", "").strip(";") != "", "desktop Keywords empty")
    exec_words = shlex.split(d.get("Exec", ""))
    check(exec_words[:1] == ["tarn32"], f"Exec does not start tarn32: {exec_words}")
    return exec_words


def check_metainfo(prefix, app_id):
    path = os.path.join(prefix, "share/metainfo", app_id + ".metainfo.xml")
    if not check(os.path.isfile(path), "metainfo missing"):
        return
    out = run(["appstreamcli", "validate", "--no-net", path])
    check(out.returncode == 0 and not re.search(r"^E:", out.stdout, re.M),
          f"appstreamcli validate: {out.stdout}{out.stderr}")
    root = ET.parse(path).getroot()
    check(root.findtext("id") == app_id, "metainfo id")
    check(root.findtext("launchable") == app_id + ".desktop", "metainfo launchable")
    for needed in ("description", "releases/release", "content_rating"):
        check(root.find(needed) is not None, f"metainfo lacks {needed}")
    # The project has no web address of its own; naming one would point
    # users at whoever holds it.
    with open(path, encoding="utf-8") as f:
        addresses = re.findall(r"\w+://[^\s<\"]+", f.read())
    check(addresses == [], f"metainfo names web addresses: {addresses}")


def check_man_pages(prefix, tarnctl_help):
    for page in ("tarn32.1", "tarnctl.1"):
        path = os.path.join(prefix, "share/man/man1", page)
        out = run(["groff", "-man", "-Tutf8", "-ww", "-z", path])
        check(out.returncode == 0 and out.stderr == "", f"{page} has groff warnings: {out.stderr}")
    # Every command tarnctl lists is described in its page.
    with open(os.path.join(prefix, "share/man/man1/tarnctl.1"), encoding="utf-8") as f:
        page = f.read()
    commands = re.findall(r"^  (\w+) ", tarnctl_help.split("commands:", 1)[-1], re.M)
    check(commands, "tarnctl --help lists no commands")
    for command in commands:
        check(re.search(r'^\.BI? "?' + command + r"\b", page, re.M),
              f"tarnctl.1 does not describe '{command}'")


def check_command_lines(prefix, version):
    tarn32 = os.path.join(prefix, "bin/tarn32")
    tarnctl = os.path.join(prefix, "bin/tarnctl")
    env = headless_env()
    cases = [
        # program, arguments, status, text on stdout, text on stderr
        (tarn32, ["--help"], 0, "Usage: tarn32 [OPTION...] [WORLD]", None),
        (tarn32, ["-h"], 0, "--world-list-dir DIR", None),
        (tarn32, ["--version"], 0, f"tarn32 {version}\n", None),
        (tarn32, ["Castle", "--version"], 0, f"tarn32 {version}\n", None),
        (tarn32, ["--no-such-option"], 2, None, "tarn32: unknown option '--no-such-option'"),
        (tarn32, ["--world-list-dir"], 2, None, "needs a folder"),
        (tarnctl, ["--help"], 0, "usage: tarnctl COMMAND", None),
        (tarnctl, ["--version"], 0, f"tarnctl {version}\n", None),
    ]
    tarnctl_help = ""
    for program, args, status, stdout, stderr in cases:
        what = f"{os.path.basename(program)} {' '.join(args)}"
        out = run([program] + args, env=env)
        check(out.returncode == status, f"{what}: status {out.returncode}, stderr {out.stderr!r}")
        if stdout is not None:
            check(stdout in out.stdout, f"{what}: stdout {out.stdout!r}")
            check(out.stderr == "", f"{what}: stderr {out.stderr!r}")
        if stderr is not None:
            check(stderr in out.stderr, f"{what}: stderr {out.stderr!r}")
            check(out.stdout == "", f"{what}: stdout {out.stdout!r}")
        if program == tarnctl and args == ["--help"]:
            tarnctl_help = out.stdout
    return tarnctl_help


def check_menu_start(prefix, exec_words, work):
    """Starts the installed client with the menu entry's arguments and a
    world name, from a folder of its own; the world list there lives in the
    XDG data folder, the world points at a server started here."""
    tarn32 = os.path.join(prefix, "bin/tarn32")
    tarnctl = os.path.join(prefix, "bin/tarnctl")
    data_home = os.path.join(work, "data")
    list_dir = os.path.join(data_home, "tarn32")
    start_dir = os.path.join(work, "started-here")
    config = os.path.join(work, "config")
    os.makedirs(list_dir)
    os.makedirs(start_dir)

    srv = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    srv.bind(("127.0.0.1", 0))
    srv.listen(1)
    srv.settimeout(TIMEOUT)
    port = srv.getsockname()[1]
    world_list = os.path.join(list_dir, "WorldLis.mud")
    built = run([tarnctl, "build", world_list],
                input=f'{{"worlds":[{{"name":"Menu","host":"127.0.0.1","port":{port}}}]}}')
    if not check(built.returncode == 0, f"tarnctl build: {built.stderr}"):
        return
    before = os.stat(world_list).st_ino

    env = headless_env(QT_QPA_PLATFORM="offscreen", XDG_DATA_HOME=data_home,
                       XDG_CONFIG_HOME=config, HOMEPATH="")
    args = [a for a in exec_words[1:] if not a.startswith("%")]
    process = subprocess.Popen([tarn32] + args + ["Menu"], cwd=start_dir, env=env,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    try:
        try:
            conn, _ = srv.accept()
            conn.close()
        except socket.timeout:
            check(False, "the menu start did not connect the world from the XDG folder")
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(TIMEOUT)
        except subprocess.TimeoutExpired:
            check(False, "the client did not end after SIGTERM")
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        srv.close()
    check(process.returncode == 0, f"menu start ended with status {process.returncode}")
    check(os.stat(world_list).st_ino != before, "the world list in the XDG folder was not saved")
    check(os.path.isdir(os.path.join(list_dir, "Sounds")), "no Sounds folder in the XDG folder")
    check(os.listdir(start_dir) == [], f"files in the start folder: {os.listdir(start_dir)}")
    ini = os.path.join(config, "tarn32.INI")
    if check(os.path.isfile(ini), "no settings file"):
        with open(ini, encoding="latin-1") as f:
            check(f"directory={list_dir}/Sounds" in f.read(), "sounds folder not in the profile")


def main():
    build, app_id, version = sys.argv[1:4]
    work = tempfile.mkdtemp(prefix="tarn_install_")
    try:
        prefix = os.path.join(work, "prefix")
        out = run(["cmake", "--install", build, "--prefix", prefix])
        if not check(out.returncode == 0, f"cmake --install failed: {out.stdout}{out.stderr}"):
            return report()
        check_files(prefix, app_id)
        exec_words = check_desktop_entry(prefix, app_id)
        check_metainfo(prefix, app_id)
        tarnctl_help = check_command_lines(prefix, version)
        check_man_pages(prefix, tarnctl_help)
        if exec_words:
            check("--xdg" in exec_words, f"the menu entry does not use the XDG folder: {exec_words}")
            check_menu_start(prefix, exec_words, work)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return report()


def report():
    for p in problems:
        print("FAIL:", p)
    print("install check:", "ok" if not problems else f"{len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
