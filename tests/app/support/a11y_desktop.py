"""A desktop of its own for whole-program checks with assistive technology:
an X server (Xvfb) on a free display, a window manager (openbox: without one
no window gets the keyboard focus), a D-Bus session bus, and the
accessibility bus with its registry. Start() also points this process at
them, so that pyatspi here talks to the same bus as the client.
"""
import os
import shutil
import subprocess
import time


class DesktopError(Exception):
    pass


class Desktop:
    """Xvfb, D-Bus session bus, the accessibility bus, openbox."""

    def __init__(self, work):
        self.work = work
        self.processes = []
        self.env = dict(os.environ)

    def start(self, timeout, accessibility=True):
        """Brings the desktop up; without `accessibility` there is no
        accessibility bus (for comparisons)."""
        for tool in ("Xvfb", "openbox", "dbus-daemon"):
            if not shutil.which(tool):
                raise DesktopError(f"{tool} is missing (scripts/setup.sh installs it)")
        launcher = next((p for p in ("/usr/libexec/at-spi-bus-launcher",
                                     "/usr/lib/at-spi2-core/at-spi-bus-launcher")
                         if os.path.exists(p)), None)
        if accessibility and not launcher:
            raise DesktopError("at-spi-bus-launcher is missing (at-spi2-core)")

        # The X server picks a free display and tells its number.
        read_fd, write_fd = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                                 "1280x1024x24", "-nolisten", "tcp", "-auth", "/dev/null"],
                                pass_fds=(write_fd,), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        self.processes.append(xvfb)
        os.close(write_fd)
        display = self._read_line(read_fd, timeout, "Xvfb's display number")
        os.close(read_fd)
        self.env["DISPLAY"] = f":{display}"

        read_fd, write_fd = os.pipe()
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork",
                                f"--print-address={write_fd}"], pass_fds=(write_fd,),
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               env=self.env)
        self.processes.append(bus)
        os.close(write_fd)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._read_line(read_fd, timeout,
                                                               "the session bus address")
        os.close(read_fd)
        for key in ("AT_SPI_BUS_ADDRESS", "XDG_SESSION_TYPE", "WAYLAND_DISPLAY"):
            self.env.pop(key, None)
        self.env["XDG_RUNTIME_DIR"] = self.work
        self.env["NO_AT_BRIDGE"] = "0"

        if accessibility:
            self.processes.append(subprocess.Popen(
                [launcher, "--launch-immediately"], env=self.env,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        self.processes.append(subprocess.Popen(
            ["openbox", "--sm-disable"], env=self.env,
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        # This process talks to the same buses as the client.
        os.environ.update({k: self.env[k] for k in
                           ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")})
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)

    @staticmethod
    def _read_line(fd, timeout, what):
        end = time.monotonic() + timeout
        data = b""
        os.set_blocking(fd, False)
        while time.monotonic() < end:
            try:
                chunk = os.read(fd, 4096)
            except BlockingIOError:
                chunk = None
            if chunk:
                data += chunk
                if b"\n" in data:
                    return data.split(b"\n")[0].decode().strip()
            elif chunk == b"":
                break
            time.sleep(0.02)
        raise DesktopError(f"no {what}")

    def stop(self):
        for p in reversed(self.processes):
            if p.poll() is None:
                p.terminate()
        for p in reversed(self.processes):
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait()


