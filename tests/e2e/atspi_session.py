"""A private desktop session in which a screen reader could listen to a program:
an X server (Xvfb), a D-Bus session bus, the AT-SPI accessibility bus behind it,
and the program started with its accessibility bridge on. xdotool gives it real
X input. Every process started here dies with this one, however it ends."""

import ctypes
import os
import shutil
import signal
import subprocess
import tempfile
import time

TOOLS = ["Xvfb", "xdotool", "dbus-daemon", "/usr/libexec/at-spi-bus-launcher", "/usr/libexec/at-spi2-registryd"]


def missing_tools():
    return [t for t in TOOLS if not (os.access(t, os.X_OK) if t.startswith("/") else shutil.which(t))]


def _die_with_parent():
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def _read_line(fd, what, timeout=10.0):
    """A line that a starting server writes on the pipe `fd` (its display or address)."""
    deadline = time.monotonic() + timeout
    data = b""
    os.set_blocking(fd, False)
    while b"\n" not in data:
        if time.monotonic() > deadline:
            raise RuntimeError(f"{what} said nothing within {timeout:.0f} s")
        try:
            chunk = os.read(fd, 256)
            if not chunk:
                raise RuntimeError(f"{what} ended before it said where it listens")
            data += chunk
        except BlockingIOError:
            time.sleep(0.05)
    os.close(fd)
    return data.decode().strip()


class Session:
    def __init__(self, screen=(1280, 1024)):
        self.screen = screen
        self.processes = []
        self.runtime = tempfile.TemporaryDirectory(prefix="ondrel-atspi-")
        self.env = None
        self.program = None
        # The servers' chatter goes here, and is shown only when they fail to start.
        self.log = open(os.path.join(self.runtime.name, "session.log"), "w+b")

    def __enter__(self):
        self.start()
        return self

    def __exit__(self, *exc):
        self.stop()

    def _spawn(self, args, env=None, pass_fds=(), quiet=True):
        output = self.log if quiet else None
        process = subprocess.Popen(args, env=env, pass_fds=pass_fds, preexec_fn=_die_with_parent,
                                   stdin=subprocess.DEVNULL, stdout=output, stderr=output)
        self.processes.append(process)
        return process

    def start(self):
        try:
            self._start()
        except Exception as error:
            self.log.flush()
            self.log.seek(0)
            said = self.log.read().decode(errors="replace")
            self.stop()
            raise RuntimeError(f"{error}\n{said}") from error

    def _start(self):
        env = dict(os.environ)
        # -displayfd lets the server pick a free display and tell which one it took.
        read_end, write_end = os.pipe()
        self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "%dx%dx24" % self.screen,
                     "-nolisten", "tcp"], pass_fds=(write_end,))
        os.close(write_end)
        env["DISPLAY"] = ":" + _read_line(read_end, "Xvfb")

        # The buses' sockets and the program's runtime files stay in this session's folder.
        env["XDG_RUNTIME_DIR"] = self.runtime.name
        # So do its kept sessions: never in the user's own state folder.
        env["XDG_STATE_HOME"] = os.path.join(self.runtime.name, "state")
        env.pop("AT_SPI_BUS_ADDRESS", None)
        read_end, write_end = os.pipe()
        self._spawn(["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={write_end}"],
                    env=env, pass_fds=(write_end,))
        os.close(write_end)
        env["DBUS_SESSION_BUS_ADDRESS"] = _read_line(read_end, "dbus-daemon")
        self.env = env
        # This process's own libatspi reads the same variables when it starts.
        os.environ.update({k: env[k] for k in ("DISPLAY", "XDG_RUNTIME_DIR", "DBUS_SESSION_BUS_ADDRESS")})
        os.environ.pop("AT_SPI_BUS_ADDRESS", None)
        self._start_accessibility_bus()

    def _start_accessibility_bus(self):
        """Asks the session bus for the accessibility bus, which starts it (with the
        registry), as a desktop does at log-in: a program started after this finds
        it through the session bus, the way it would on a user's desktop."""
        from gi.repository import Gio, GLib

        bus = Gio.DBusConnection.new_for_address_sync(
            self.env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        reply = bus.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                              GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 10000, None)
        self.accessibility_bus = reply.unpack()[0]
        bus.close_sync(None)

    def launch(self, program, args=()):
        env = dict(self.env)
        env["QT_QPA_PLATFORM"] = "xcb"
        # Qt's bridge to AT-SPI starts only when a screen reader asks for it, or always with these.
        env["QT_LINUX_ACCESSIBILITY_ALWAYS_ON"] = "1"
        env["QT_ACCESSIBILITY"] = "1"
        for name in ("QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR",
                     "QT_ENABLE_HIGHDPI_SCALING", "QT_FONT_DPI", "XAUTHORITY"):
            env.pop(name, None)
        self.program = self._spawn([program, *args], env=env, quiet=False)
        return self.program

    def stop(self):
        # The program first, the servers after it: the program must not see its bus go away.
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(3)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait(3)
        self.processes.clear()
        self.log.close()
        self.runtime.cleanup()

    # X input and windows, through xdotool.

    def xdotool(self, *args, timeout=5.0):
        result = subprocess.run(["xdotool", *map(str, args)], env=self.env, capture_output=True, text=True,
                                timeout=timeout)
        return result.stdout if result.returncode == 0 else None

    def find_window(self, title):
        out = self.xdotool("search", "--onlyvisible", "--name", f"^{title}$")
        return int(out.split()[0]) if out and out.split() else None

    def wait_for_window(self, title, timeout=15.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            window = self.find_window(title)
            if window:
                return window
            time.sleep(0.1)
        return None

    def wait_until_gone(self, title, timeout=5.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if not self.find_window(title):
                return True
            time.sleep(0.1)
        return False

    def origin(self, window):
        """The top-left screen pixel of the window's client area."""
        out = self.xdotool("getwindowgeometry", "--shell", window) or ""
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(values["X"]), int(values["Y"])

    def focus(self, window):
        # With no window manager nothing gives a newly shown window the focus.
        return self.xdotool("windowfocus", "--sync", window) is not None

    def click(self, window, x, y, button=1):
        """A click at pixel (x, y) of the window's client area."""
        ox, oy = self.origin(window)
        return self.xdotool("mousemove", ox + x, oy + y, "click", button) is not None

    def move(self, window, x, y):
        ox, oy = self.origin(window)
        return self.xdotool("mousemove", ox + x, oy + y) is not None

    def key(self, keysym):
        return self.xdotool("key", keysym) is not None
